// Every page of the list sheet in both languages: a text that the language file lacks shows as an empty
// control, a caption wider than its control is cut off, and every control is reached by an access key
// of its own. With CALVETTA_SHOTS naming a folder, each
// page is saved there as a picture, for looking at the layout.
#include "gui/access_keys.h"
#include "gui/settings/list_sheet_fixture.h"

#include <QAbstractButton>
#include <QLabel>

namespace calvetta::testing {
namespace {

class ListSheetPages : public ::testing::TestWithParam<Language>
{};

TEST_P(ListSheetPages, AreWordedWithAccessKeysAndNothingIsCutOff)
{
    SheetWorld world(GetParam());
    world.AddLists(true);
    // The linked list reads an IMAP mailbox, so its pages show the other states.
    world.Set(QStringLiteral("L2"), QStringLiteral("POPAUTH"), 2);
    world.Reload();
    const QString language = GetParam() == Language::English ? QStringLiteral("en") : QStringLiteral("de");
    const QString shots = qEnvironmentVariable("CALVETTA_SHOTS");
    for (const QString& listId : {QStringLiteral("L1"), QStringLiteral("L2")}) {
        world.Select(listId);
        ASSERT_TRUE(world.RunSheet(
            [&](gui::PropertySheet& sheet) {
                for (int index = 0; index < sheet.tabs()->count(); ++index) {
                    sheet.tabs()->setCurrentIndex(index);
                    // The page lays itself out again once what it hides or shows is settled.
                    QCoreApplication::processEvents();
                    QWidget& page = *sheet.tabs()->widget(index);
                    const std::string name = page.objectName().toStdString();
                    EXPECT_FALSE(sheet.tabs()->tabText(index).isEmpty()) << name;
                    for (const QLabel* label : page.findChildren<QLabel*>()) {
                        if (!label->isVisibleTo(&page))
                            continue;
                        EXPECT_FALSE(label->text().isEmpty()) << name;
                        if (!label->wordWrap()) {
                            EXPECT_GE(label->width(), label->sizeHint().width())
                                << name << ": " << label->text().toStdString();
                        }
                    }
                    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
                        EXPECT_FALSE(button->text().isEmpty()) << button->objectName().toStdString();
                        EXPECT_GE(button->width(), button->sizeHint().width())
                            << button->text().toStdString();
                    }
                    ExpectAccessKeysOfItsOwn(page, true);
                    if (!shots.isEmpty())
                        sheet.grab().save(QStringLiteral("%1/list-%2-%3-%4.png")
                                              .arg(shots, language, listId, page.objectName()));
                }
            },
            false));
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ListSheetPages,
                         ::testing::Values(Language::English, Language::German));

} // namespace
} // namespace calvetta::testing
