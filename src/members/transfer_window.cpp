#include "members/transfer_window.h"

#include "members/member_pages.h"
#include "texts/members_texts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetta::members {

namespace {

// Sizes to aim for, in pixels: the import has the list of lines passed over below its progress.
constexpr QSize kImportSize{620, 440};
constexpr QSize kExportSize{620, 260};
// The progress bar counts in percent.
constexpr int kPercent = 100;

QString Number(qint64 number)
{
    return QString::number(number);
}

} // namespace

TransferWindow::TransferWindow(MemberSession& session, const storage::CListRecord& list,
                               TransferDirection direction, widgets::FileDialogs& files,
                               db::Connection* outside, QWidget* parent)
    : QDialog(parent), m_session(session), m_list(list), m_direction(direction), m_files(files),
      m_outside(outside)
{
    const storage::LanguageTexts& texts = session.texts;
    const bool import = direction == TransferDirection::Import;
    setObjectName(import ? QStringLiteral("importWindow") : QStringLiteral("exportWindow"));
    setWindowTitle(texts.Format(import ? Text::ImportTitle : Text::ExportTitle, {list.main.name}));
    setSizeGripEnabled(true);
    resize(import ? kImportSize : kExportSize);

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(texts[import ? Text::ImportIntro : Text::ExportIntro]);
    intro->setObjectName(QStringLiteral("introLabel"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(texts[Text::FileLabel]));
    m_file = new QLineEdit;
    m_file->setObjectName(QStringLiteral("fileEdit"));
    fileRow->addWidget(m_file, 1);
    auto* browse = new QPushButton(texts[Text::BrowseButton]);
    browse->setObjectName(QStringLiteral("browseButton"));
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &TransferWindow::Browse);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setRange(0, kPercent);
    m_progress->setValue(0);
    layout->addWidget(m_progress);

    m_result = new QLabel;
    m_result->setObjectName(QStringLiteral("resultLabel"));
    m_result->setWordWrap(true);
    m_result->setTextFormat(Qt::PlainText);
    layout->addWidget(m_result);

    m_passedOverHeading = new QLabel(texts[Text::PassedOverHeading]);
    m_passedOver = new QListWidget;
    m_passedOver->setObjectName(QStringLiteral("passedOverList"));
    layout->addWidget(m_passedOverHeading);
    layout->addWidget(m_passedOver, 1);
    m_passedOverHeading->setVisible(import);
    m_passedOver->setVisible(import);
    if (!import)
        layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(texts[Text::HelpButton]);
    help->setObjectName(QStringLiteral("helpButton"));
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] { m_session.OpenHelp(this); });
    buttons->addWidget(help);
    buttons->addStretch(1);
    m_start = new QPushButton(texts[import ? Text::ImportButton : Text::ExportButton]);
    m_start->setObjectName(QStringLiteral("startButton"));
    m_start->setDefault(true);
    connect(m_start, &QPushButton::clicked, this, &TransferWindow::Start);
    buttons->addWidget(m_start);
    auto* close = new QPushButton(texts[Text::CloseButton]);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

void TransferWindow::Browse()
{
    const storage::LanguageTexts& texts = m_session.texts;
    const QString chosen =
        m_direction == TransferDirection::Import
            ? m_files.OpenFile(this, texts[Text::ChooseImportFile], texts[Text::CsvFilter], QDir::homePath())
            : m_files.SaveFile(this, texts[Text::ChooseExportFile], texts[Text::CsvFilter],
                               m_list.main.name + QStringLiteral(".csv"), QStringLiteral("csv"));
    if (!chosen.isEmpty())
        m_file->setText(chosen);
}

void TransferWindow::Start()
{
    if (m_file->text().trimmed().isEmpty())
        Browse();
    const QString path = m_file->text().trimmed();
    if (path.isEmpty()) {
        // The chooser was cancelled: no box for that, but the window says why nothing ran.
        m_result->setText(m_session.texts[Text::NoFileChosen]);
        return;
    }
    m_start->setEnabled(false);
    m_passedOver->clear();
    m_progress->setValue(0);
    m_result->setText(m_session.texts[Text::TransferRunning]);
    if (m_direction == TransferDirection::Import)
        RunImport(path);
    else
        RunExport(path);
    m_start->setEnabled(true);
}

void TransferWindow::ShowProgress(qint64 done, qint64 total)
{
    if (total <= 0) {
        m_progress->setRange(0, 0);
    } else {
        m_progress->setRange(0, kPercent);
        m_progress->setValue(static_cast<int>(done * kPercent / total));
    }
    // The work runs on this thread: the bar is painted between its steps.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TransferWindow::FaultText(const storage::LanguageTexts& texts, const ImportReport& report)
{
    const QString line = Number(report.line);
    switch (report.fault) {
    case ImportFault::None:
        return {};
    case ImportFault::FileNotRead:
        return texts.Format(Text::FaultFileNotRead, {report.detail});
    case ImportFault::NotUtf8:
        return texts.Format(Text::FaultNotUtf8, {line});
    case ImportFault::Malformed:
        return texts.Format(Text::FaultMalformed, {line});
    case ImportFault::Empty:
        return texts[Text::FaultEmpty];
    case ImportFault::NoEmailHeading:
        return texts[Text::FaultNoEmailHeading];
    case ImportFault::UnknownHeading:
        return texts.Format(Text::FaultUnknownHeading, {report.detail});
    case ImportFault::DuplicateHeading:
        return texts.Format(Text::FaultDuplicateHeading, {report.detail});
    case ImportFault::LinkedList:
        return texts[Text::FaultLinkedList];
    case ImportFault::Refused:
        return texts.Format(Text::FaultRefused, {report.detail});
    }
    return {};
}

QString TransferWindow::SkippedText(const storage::LanguageTexts& texts, const SkippedLine& line, int columns)
{
    const QString number = Number(line.line);
    switch (line.reason) {
    case SkipReason::BadAddress:
        return texts.Format(Text::SkipBadAddress, {number, line.detail});
    case SkipReason::Duplicate:
        return texts.Format(Text::SkipDuplicate, {number, line.detail});
    case SkipReason::ColumnCount:
        return texts.Format(Text::SkipColumnCount, {number, line.detail, Number(columns)});
    case SkipReason::TooLong:
        return texts.Format(Text::SkipTooLong, {number, line.detail});
    }
    return number;
}

void TransferWindow::RunImport(const QString& path)
{
    const storage::LanguageTexts& texts = m_session.texts;
    const ImportReport report = ImportMembersFromFile(
        *m_session.database, m_list, path, [this](qint64 done, qint64 total) { ShowProgress(done, total); });
    m_progress->setRange(0, kPercent);
    if (report.fault != ImportFault::None) {
        m_progress->setValue(0);
        m_result->setText(texts.Format(Text::ImportFailed, {FaultText(texts, report)}));
        return;
    }
    m_progress->setValue(kPercent);
    m_result->setText(texts.Format(Text::ImportDone, {Number(report.added), Number(report.updated),
                                                      Number(static_cast<qint64>(report.skipped.size()))}));
    for (const SkippedLine& line : report.skipped)
        m_passedOver->addItem(SkippedText(texts, line, report.columns));
    if (report.added + report.updated > 0)
        m_session.TellMainProgram();
}

void TransferWindow::RunExport(const QString& path)
{
    const storage::LanguageTexts& texts = m_session.texts;
    const ExportReport report =
        ExportMembers(*m_session.database, m_outside, m_list, path,
                      [this](qint64 done, qint64 total) { ShowProgress(done, total); });
    m_progress->setRange(0, kPercent);
    m_progress->setValue(report.written ? kPercent : 0);
    m_result->setText(
        report.written ? texts.Format(Text::ExportDone, {Number(report.members), QFileInfo(path).fileName()})
                       : texts.Format(Text::ExportFailed, {report.detail}));
}

} // namespace calvetta::members
