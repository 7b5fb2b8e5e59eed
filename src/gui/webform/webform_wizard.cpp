#include "gui/webform/webform_wizard.h"

#include "gui/webform/webform_pages.h"
#include "texts/tavo_texts.h"

#include <QIcon>

namespace calvetta::gui {

WebformWizard::WebformWizard(AppState& state, WebformState& form, const storage::CListRecord& list,
                             QWidget* parent)
    : QWizard(parent)
{
    setObjectName(QStringLiteral("webformWizard"));
    setWindowTitle(kProductName);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("text-html")));
    setWizardStyle(QWizard::ModernStyle);
    setPixmap(QWizard::LogoPixmap, QIcon::fromTheme(QStringLiteral("text-html")).pixmap(48, 48));
    // The summary follows the files written: it offers Finish alone.
    setOptions(QWizard::NoBackButtonOnStartPage | QWizard::NoBackButtonOnLastPage |
               QWizard::NoCancelButtonOnLastPage | QWizard::HaveHelpButton);
    setButtonText(QWizard::BackButton, state.texts[Text::WizardBack]);
    setButtonText(QWizard::NextButton, state.texts[Text::WizardNext]);
    setButtonText(QWizard::FinishButton, state.texts[Text::WizardFinish]);
    setButtonText(QWizard::CancelButton, state.texts[Text::WizardCancel]);
    setButtonText(QWizard::HelpButton, state.texts[Text::WebformHelp]);
    setMinimumSize(660, 560);

    setPage(IntroPage, new Webform1(state, form));
    setPage(TypePage, new Webform2(state, form));
    setPage(FieldsPage, new Webform4(state, form, list));
    setPage(FilesPage, new Webform3(state, form, QStringLiteral("tavo%1.php").arg(list.main.identifier)));
    setPage(OptionsPage, new Webform5(state, form, list));
    setPage(SummaryPage, new Webform6(state, form));
    setStartId(IntroPage);

    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        if (auto* shown = qobject_cast<WebformPage*>(page(id)))
            shown->Activate();
    });
    connect(this, &QWizard::helpRequested, this,
            [&state] { state.OpenWithDesktop(state.texts[Text::WebformHelpPage]); });
}

} // namespace calvetta::gui
