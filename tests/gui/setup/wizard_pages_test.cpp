// Every page of the wizard in both languages: a text that the language file lacks shows as an empty
// control, and a cancelled wizard leaves the program unconfigured. With CALVETTA_SHOTS naming a folder,
// each page is saved there as a picture, for looking at the layout.
#include "gui/setup/setup_wizard.h"
#include "gui/setup/setup_world.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

namespace calvetta::testing {
namespace {

void CheckAndShoot(QWizard& wizard, const QString& language)
{
    QWizardPage& page = *wizard.currentPage();
    EXPECT_FALSE(page.title().isEmpty()) << page.objectName().toStdString();
    for (const QLabel* label : page.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().isEmpty()) << page.objectName().toStdString();
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>())
        EXPECT_FALSE(button->text().isEmpty()) << button->objectName().toStdString();
    const QString shots = qEnvironmentVariable("CALVETTA_SHOTS");
    if (!shots.isEmpty())
        wizard.grab().save(QStringLiteral("%1/setup-%2-%3-%4.png")
                               .arg(shots, language)
                               .arg(wizard.currentId())
                               .arg(page.objectName()));
}

class WizardPages : public ::testing::TestWithParam<Language>
{};

TEST_P(WizardPages, AreWordedAndACancelLeavesTheProgramUnconfigured)
{
    SetupWorld world(GetParam());
    const QString language = GetParam() == Language::English ? QStringLiteral("en") : QStringLiteral("de");
    const auto walk = [&](QWizard& wizard) {
        wizard.resize(wizard.sizeHint());
        CheckAndShoot(wizard, language);
        Button(wizard, "customRadio").click();
        for (int page = 0; page < 4; ++page) {
            Next(wizard);
            CheckAndShoot(wizard, language);
        }
        EXPECT_EQ(wizard.currentId(), gui::setup::SetupWizard::AccountPage);
        wizard.reject();
    };
    EXPECT_FALSE(world.RunSetup({walk}));
    EXPECT_EQ(world.wizardShown, 1);
    EXPECT_TRUE(world.Local("DBLINK").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, WizardPages, ::testing::Values(Language::English, Language::German));

} // namespace
} // namespace calvetta::testing
