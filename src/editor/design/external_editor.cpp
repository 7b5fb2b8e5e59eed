// The external editor gets a file of its own in the data folder's temp folder and the user's word that
// it is saved; what comes back goes through the same preparation as an import. Whatever goes wrong on
// the way leaves the message's HTML as it was, and the file is never left behind.
#include "editor/design/external_editor.h"

#include "editor/design/html_source_tab.h"
#include "html/file_helpers.h"
#include "html/html_cleaning.h"
#include "html/page_reader.h"
#include "mail/compose/mail_text.h"
#include "platform/profile.h"
#include "texts/editor_texts.h"

#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetta::editor {

namespace {

const QString kEditorSection = QStringLiteral("EDITOR");
const QString kEditorKey = QStringLiteral("EXTEDITOR");

QLabel* WrappedLabel(const QString& text, const QFont& font)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

// A new name for every edit, so that a file some editor still holds open never meets a later one.
QString TemporaryFilePath(const QString& dataFolder)
{
    const QString folder = dataFolder + QStringLiteral("temp/");
    QDir().mkpath(folder);
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    QString path;
    do
        path = folder + QString::number(stamp++, 16).toUpper() + QStringLiteral(".htm");
    while (QFile::exists(path));
    return path;
}

// "Update now!" or "Discard Changes", once the user has saved in the other program.
bool WaitForSavedFile(EditorContext& context, QWidget* owner)
{
    const storage::LanguageTexts& texts = context.texts;
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("externalWaitDialog"));
    dialog.setWindowTitle(texts[Text::ExternalWaitTitle]);
    dialog.setFont(context.fonts.dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(texts[Text::ExternalWaitOk]);
    buttons->button(QDialogButtonBox::Cancel)->setText(texts[Text::ExternalWaitDiscard]);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(WrappedLabel(texts[Text::ExternalWaitSave], context.fonts.dialog));
    layout->addWidget(WrappedLabel(texts[Text::ExternalWaitUpdate], context.fonts.dialog));
    layout->addWidget(buttons);
    dialog.resize(440, dialog.sizeHint().height());
    return dialog.exec() == QDialog::Accepted;
}

// The edited page as an import takes it; nothing when it cannot be read or holds no page.
std::optional<QString> ReadBack(EditorWorkspace& workspace, const QString& path, QWidget* owner)
{
    EditorContext& context = workspace.context;
    const std::optional<QString> page = html::ReadHtmlPage(path);
    if (!page || page->isEmpty()) {
        context.dialogs.ShowInfo(owner, context.texts[Text::ImportCaption],
                                 context.texts[Text::ImportUnreadable]);
        return std::nullopt;
    }
    const QString cleaned = html::CleanHtml(*page, context.htmlSourceMode);
    if (!workspace.source)
        return cleaned;
    // Images next to the file resolve against it, as they do for an imported page.
    workspace.source->SetBaseFile(path);
    return workspace.source->EmbedImages(cleaned);
}

} // namespace

bool RunSelectExternalEditor(EditorContext& context, const QString& current, QWidget* owner)
{
    const storage::LanguageTexts& texts = context.texts;
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("selectEditorDialog"));
    dialog.setWindowTitle(texts[Text::SelectEditorTitle]);
    dialog.setFont(context.fonts.dialog);
    auto* path = new QLineEdit(current);
    path->setObjectName(QStringLiteral("editorPathEdit"));
    path->setReadOnly(true);
    auto* browse = new QPushButton(texts[Text::SelectEditorBrowse]);
    browse->setObjectName(QStringLiteral("browseButton"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(texts[Text::SelectEditorOk]);
    buttons->button(QDialogButtonBox::Cancel)->setText(texts[Text::SelectEditorCancel]);
    QPushButton* help = buttons->addButton(texts[Text::ExternalEditorHelp], QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("helpButton"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, &dialog,
                     [&] { context.OpenAddress(texts[Text::ExternalEditorHelpPage], &dialog); });
    // The choice is stored at once: it holds whichever button closes the dialog.
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        const QString chosen =
            context.files.OpenFile(&dialog, texts[Text::ChooseEditorCaption],
                                   texts[Text::FilterPrograms] + QStringLiteral(" (*);;") +
                                       texts[Text::FilterAllFiles] + QStringLiteral(" (*)"),
                                   {});
        if (chosen.isEmpty())
            return;
        path->setText(chosen);
        Profile(context.localSettingsPath).Write(kEditorSection, kEditorKey, chosen);
    });

    auto* grid = new QGridLayout;
    grid->addWidget(WrappedLabel(texts[Text::SelectEditorIntro], context.fonts.dialog), 0, 0, 1, 2);
    grid->addWidget(path, 1, 0);
    grid->addWidget(browse, 1, 1);
    grid->addWidget(WrappedLabel(texts[Text::SelectEditorNote], context.fonts.dialog), 2, 0, 1, 2);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    dialog.resize(500, dialog.sizeHint().height());
    return dialog.exec() == QDialog::Accepted && !path->text().trimmed().isEmpty();
}

std::optional<QString> EditInExternalEditor(EditorWorkspace& workspace, const QString& html, QWidget* owner)
{
    EditorContext& context = workspace.context;
    const storage::LanguageTexts& texts = context.texts;
    if (context.dataFolder.isEmpty()) {
        context.dialogs.ShowInfo(owner, texts[Text::ExternalWaitTitle], texts[Text::ExternalNoDataFolder]);
        return std::nullopt;
    }
    QString editor = Profile(context.localSettingsPath).ReadString(kEditorSection, kEditorKey);
    if (editor.isEmpty()) {
        // Cancel ends the command, even after a program was browsed (and stored) in the dialog.
        if (!RunSelectExternalEditor(context, {}, owner))
            return std::nullopt;
        editor = Profile(context.localSettingsPath).ReadString(kEditorSection, kEditorKey);
        if (editor.isEmpty())
            return std::nullopt;
    }

    const QString path = TemporaryFilePath(context.dataFolder);
    if (!html::WriteNarrowFile(mail::HtmlToUtf8(html), path)) {
        context.dialogs.ShowError(owner, texts[Text::ExternalWaitTitle],
                                  texts.Format(Text::ExternalFileNotWritten, {path}));
        QFile::remove(path);
        return std::nullopt;
    }
    std::optional<QString> edited;
    if (context.StartProcess(editor, {path}, owner, QFileInfo(path).absolutePath()) &&
        WaitForSavedFile(context, owner))
        edited = ReadBack(workspace, path, owner);
    QFile::remove(path);
    return edited;
}

} // namespace calvetta::editor
