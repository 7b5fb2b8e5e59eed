#include "gui/shell/about_dialog.h"

#include "platform/profile.h"
#include "texts/tavo_texts.h"
#include "widgets/fonts.h"
#include "widgets/static_header.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace calvetta::gui {

AboutDialog::AboutDialog(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(state.Text(Text::AboutCaption));

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("aboutLogo"));
    logo->setPixmap(windowIcon().pixmap(64, 64));
    logo->setAlignment(Qt::AlignTop);
    auto* header = new widgets::StaticHeader(state.texts.Format(Text::AboutTitle, {kVersionText}), this);
    header->setObjectName(QStringLiteral("aboutTitle"));
    auto* info = new QLabel(state.Text(Text::AboutInfo), this);
    info->setWordWrap(true);
    auto* link = new QLabel(
        QStringLiteral("<a href=\"manual\">%1</a>").arg(state.Text(Text::AboutLink).toHtmlEscaped()), this);
    link->setObjectName(QStringLiteral("manualLink"));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this,
            [this] { m_state.OpenWithDesktop(m_state.Text(Text::AboutLinkAddress)); });
    auto* prompt = new QLabel(state.Text(Text::AboutLanguagePrompt), this);
    m_language = new QComboBox(this);
    m_language->setObjectName(QStringLiteral("languageBox"));
    m_language->addItems(Languages());
    prompt->setBuddy(m_language);
    auto* close = new QPushButton(state.Text(Text::AboutClose), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    for (QWidget* control : std::initializer_list<QWidget*>{info, link, prompt, m_language, close})
        control->setFont(widgets::RoleFont(widgets::FontRole::Text));

    auto* layout = new QGridLayout(this);
    layout->addWidget(logo, 0, 0, 4, 1);
    layout->addWidget(header, 0, 1, 1, 2);
    layout->addWidget(info, 1, 1, 1, 2);
    layout->addWidget(link, 2, 1, 1, 2);
    layout->addWidget(prompt, 3, 1);
    layout->addWidget(m_language, 3, 2);
    layout->addWidget(close, 4, 2, Qt::AlignRight);
    layout->setColumnStretch(2, 1);
    layout->setHorizontalSpacing(16);
    setMinimumWidth(fontMetrics().averageCharWidth() * 64);

    SelectCurrentLanguage();
    connect(m_language, &QComboBox::currentIndexChanged, this, &AboutDialog::OnLanguageChange);
}

const QStringList& AboutDialog::Languages()
{
    // Sorted, as the box has always shown them.
    static const QStringList languages{QStringLiteral("Deutsch"), QStringLiteral("English")};
    return languages;
}

void AboutDialog::SelectCurrentLanguage()
{
    // The first entry that begins with the file's name, whatever its case; none leaves the box empty.
    const QString current =
        QString(m_state.settings.language).remove(QStringLiteral(".txt"), Qt::CaseInsensitive);
    m_language->setCurrentIndex(-1);
    if (current.isEmpty())
        return;
    for (int i = 0; i < m_language->count(); ++i) {
        if (m_language->itemText(i).startsWith(current, Qt::CaseInsensitive)) {
            m_language->setCurrentIndex(i);
            return;
        }
    }
}

void AboutDialog::OnLanguageChange(int index)
{
    if (index < 0)
        return;
    const QString language = m_language->itemText(index) + QStringLiteral(".txt");
    // The next start reads the language from the file, so a choice that was not stored is no choice.
    if (!Profile(m_state.settings.localSettingsPath)
             .Write(QStringLiteral("TAVO"), QStringLiteral("LANG"), language)) {
        m_state.dialogs.ShowError(
            this, kProductName,
            m_state.texts.Format(Text::LanguageNotSaved, {m_state.settings.localSettingsPath}));
        const QSignalBlocker quiet(m_language);
        SelectCurrentLanguage();
        return;
    }
    m_state.settings.language = language;
    m_state.dialogs.ShowInfo(this, kProductName, m_state.Text(Text::LanguageAfterRestart));
}

} // namespace calvetta::gui
