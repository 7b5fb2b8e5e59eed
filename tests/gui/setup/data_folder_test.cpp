// The data folder as the setup stores it: every program must find it from wherever it runs.
#include "gui/setup/data_folder.h"

#include <gtest/gtest.h>

#include <QDir>

namespace calvetta::testing {

TEST(DataFolder, IsStoredAbsoluteWithOneTrailingSlash)
{
    const QString home = QDir::homePath();
    const struct
    {
        QString entered;
        QString stored;
    } cases[] = {
        {QStringLiteral("  /srv/lists  "), QStringLiteral("/srv/lists/")},
        {QStringLiteral("/srv//lists/"), QStringLiteral("/srv/lists/")},
        {QStringLiteral("data"), home + QStringLiteral("/data/")},
        {QStringLiteral("~/Mailing Lists"), home + QStringLiteral("/Mailing Lists/")},
        {QStringLiteral("~"), home + QStringLiteral("/")},
        {QStringLiteral("   "), QString()},
    };
    for (const auto& [entered, stored] : cases)
        EXPECT_EQ(gui::setup::NormalisedDataFolder(entered), stored) << entered.toStdString();
}

} // namespace calvetta::testing
