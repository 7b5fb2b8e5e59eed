// The wizard's frame: its buttons in the program's language, the help button on the pages after the
// first, and the call that lets a page show its choices each time it appears.
#include "gui/setup/setup_wizard.h"

#include "gui/setup/setup_pages.h"
#include "texts/tavo_texts.h"

#include <QButtonGroup>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace calvetta::gui::setup {

SetupPage::SetupPage(AppState& state, SetupChoices& choices, const char* name, gui::Text title,
                     gui::Text subTitle)
    : m_state(state), m_choices(choices), m_layout(new QVBoxLayout(this))
{
    setObjectName(QLatin1String(name));
    setTitle(T(title));
    setSubTitle(T(subTitle));
}

QRadioButton* SetupPage::AddChoice(QButtonGroup* group, int id, gui::Text text, const char* name, bool major)
{
    auto* choice = new QRadioButton(T(text), this);
    choice->setObjectName(QLatin1String(name));
    if (major) {
        QFont font = choice->font();
        font.setBold(true);
        choice->setFont(font);
    }
    group->addButton(choice, id);
    m_layout->addSpacing(major ? 8 : 4);
    m_layout->addWidget(choice);
    return choice;
}

QLabel* SetupPage::AddNote(gui::Text text, int indent)
{
    auto* note = new QLabel(T(text), this);
    note->setWordWrap(true);
    note->setContentsMargins(indent * 24, 0, 0, 0);
    m_layout->addWidget(note);
    return note;
}

SetupWizard::SetupWizard(AppState& state, SetupChoices& choices, QWidget* parent) : QWizard(parent)
{
    setObjectName(QStringLiteral("setupWizard"));
    setWindowTitle(kProductName);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("mail-send")));
    setWizardStyle(QWizard::ModernStyle);
    setOption(QWizard::NoBackButtonOnStartPage);
    setPixmap(QWizard::LogoPixmap, QIcon::fromTheme(QStringLiteral("mail-send")).pixmap(48, 48));
    setButtonText(QWizard::BackButton, state.texts[Text::WizardBack]);
    setButtonText(QWizard::NextButton, state.texts[Text::WizardNext]);
    setButtonText(QWizard::FinishButton, state.texts[Text::WizardFinish]);
    setButtonText(QWizard::CancelButton, state.texts[Text::WizardCancel]);
    setButtonText(QWizard::HelpButton, state.texts[Text::SetupHelp]);
    setMinimumSize(640, 480);

    setPage(KindPage, new SetupKindPage(state, choices));
    setPage(DataFolderPage, new setup::DataFolderPage(state, choices));
    setPage(DatabasePage, new setup::DatabasePage(state, choices));
    setPage(ServiceStartPage, new setup::ServiceStartPage(state, choices));
    setPage(AccountPage, new setup::AccountPage(state, choices));
    setStartId(KindPage);

    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        setOption(QWizard::HaveHelpButton, id != KindPage);
        if (auto* shown = qobject_cast<SetupPage*>(page(id)))
            shown->Activate();
    });
    connect(this, &QWizard::helpRequested, this,
            [&state] { state.OpenWithDesktop(state.texts[Text::SetupHelpPage]); });
}

} // namespace calvetta::gui::setup
