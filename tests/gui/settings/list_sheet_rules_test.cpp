// The rules of the list sheet that need no window: how stored switches come back after OK, and a list's
// own message when there is no default to copy.
#include "gui/settings/list_own_message.h"
#include "gui/settings/list_sheet_values.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace calvetta::testing {

TEST(ListSheetRules, StoredSwitchesComeBackAsTheServiceReadsThem)
{
    struct Case
    {
        int linked;
        std::int32_t welcome, confirmation;
        std::int32_t storedWelcome, storedConfirmation;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {0, 1, 1, 1, 1},
        {0, 2, 0, 2, 0},
        // A value that no box stands for: the response is the default one, the confirmation the list's.
        {0, 7, 5, 1, 1},
        // A linked list never answers a subscription.
        {1, 2, 0, 0, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.linked << " " << test.welcome << " " << test.confirmation);
        storage::CListRecord record;
        record.ext.kind = test.linked;
        record.welcome = test.welcome;
        record.ownConfirmation = test.confirmation;
        gui::StoreSheetValues(gui::SheetValuesOf(record, {}), record);
        EXPECT_EQ(record.welcome, test.storedWelcome);
        EXPECT_EQ(record.ownConfirmation, test.storedConfirmation);
    }
}

TEST(ListSheetRules, WithoutADefaultMessageNoOwnMessageIsMade)
{
    TempFolder folder;
    const QString data = folder.Path(QStringLiteral("data/"));
    QDir().mkpath(data + QStringLiteral("response"));
    const QString own = gui::ProvideOwnMessage(data, QStringLiteral("L9"), gui::ListMessage::Error);
    EXPECT_EQ(own, data + QStringLiteral("response/L9.error.msg9"));
    EXPECT_FALSE(QFile::exists(own));
}

} // namespace calvetta::testing
