// The words of the program options and the client account sheet in both languages: no control without
// its text, and no access key used twice on one page, so that Alt and a letter always reach one control.
#include "gui/settings/options_fixture.h"
#include "gui/tabs/clients_tab.h"

#include <QLabel>
#include <QRegularExpression>

namespace calvetta::testing {

namespace {

class SheetWords : public ::testing::TestWithParam<Language>
{};

// The letter after a single "&", lower case; none when the caption has no access key.
QChar AccessKey(const QString& caption)
{
    static const QRegularExpression key(QStringLiteral("(?<!&)&([^&\\s])"));
    const QRegularExpressionMatch found = key.match(caption);
    return found.hasMatch() ? found.captured(1).at(0).toLower() : QChar();
}

void ExpectWordedPages(gui::PropertySheet& sheet)
{
    for (int index = 0; index < sheet.tabs()->count(); ++index) {
        sheet.tabs()->setCurrentIndex(index);
        QWidget& page = *sheet.tabs()->currentWidget();
        const std::string where = page.objectName().toStdString();
        EXPECT_FALSE(sheet.tabs()->tabText(index).isEmpty()) << where;
        QStringList captions;
        for (const QLabel* label : page.findChildren<QLabel*>())
            captions << label->text();
        for (const QAbstractButton* button : page.findChildren<QAbstractButton*>())
            captions << button->text();
        QString keys;
        for (const QString& caption : captions) {
            EXPECT_FALSE(caption.isEmpty()) << where;
            if (const QChar key = AccessKey(caption); !key.isNull()) {
                EXPECT_FALSE(keys.contains(key)) << where << ": " << caption.toStdString();
                keys += key;
            }
        }
    }
}

} // namespace

TEST_P(SheetWords, EveryPageIsWordedWithAccessKeysOfItsOwn)
{
    OptionsWorld world(GetParam());
    world.AddClient(QStringLiteral("U1"), QStringLiteral("L1"), QStringLiteral("Ann"));
    world.RunOptions([&](gui::PropertySheet& sheet) {
        ExpectWordedPages(sheet);
        PressCancel(sheet);
    });

    gui::ClientsTab clients(*world.state, nullptr);
    clients.Refresh();
    clients.mainList()->SelectKey(QStringLiteral("U1"));
    WhenShown<gui::PropertySheet>([&](gui::PropertySheet& sheet) {
        ExpectWordedPages(sheet);
        PressCancel(sheet);
    });
    world.commands->Run(gui::Command::AccountSettings);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, SheetWords, ::testing::Values(Language::English, Language::German));

} // namespace calvetta::testing
