// The words of the program options and the client account sheet in both languages: no control without
// its text, and no access key used twice on one page, so that Alt and a letter always reach one control.
#include "gui/access_keys.h"
#include "gui/settings/options_fixture.h"
#include "gui/tabs/clients_tab.h"

namespace calvetta::testing {

namespace {

class SheetWords : public ::testing::TestWithParam<Language>
{};

// With CALVETTA_SHOTS naming a folder, each page is saved there as a picture, for looking at the layout.
void ExpectWordedPages(gui::PropertySheet& sheet, Language language)
{
    const QString shots = qEnvironmentVariable("CALVETTA_SHOTS");
    for (int index = 0; index < sheet.tabs()->count(); ++index) {
        sheet.tabs()->setCurrentIndex(index);
        EXPECT_FALSE(sheet.tabs()->tabText(index).isEmpty()) << index;
        QWidget& page = *sheet.tabs()->currentWidget();
        ExpectAccessKeysOfItsOwn(page, false);
        if (!shots.isEmpty())
            sheet.grab().save(
                QStringLiteral("%1/%2-%3.png")
                    .arg(shots, language == Language::English ? QStringLiteral("en") : QStringLiteral("de"),
                         page.objectName()));
    }
}

} // namespace

TEST_P(SheetWords, EveryPageIsWordedWithAccessKeysOfItsOwn)
{
    OptionsWorld world(GetParam());
    world.AddClient(QStringLiteral("U1"), QStringLiteral("L1"), QStringLiteral("Ann"));
    world.RunOptions([&](gui::PropertySheet& sheet) {
        ExpectWordedPages(sheet, GetParam());
        PressCancel(sheet);
    });

    gui::ClientsTab clients(*world.state, nullptr);
    clients.Refresh();
    clients.mainList()->SelectKey(QStringLiteral("U1"));
    WhenShown<gui::PropertySheet>([&](gui::PropertySheet& sheet) {
        ExpectWordedPages(sheet, GetParam());
        PressCancel(sheet);
    });
    world.commands->Run(gui::Command::AccountSettings);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, SheetWords, ::testing::Values(Language::English, Language::German));

} // namespace calvetta::testing
