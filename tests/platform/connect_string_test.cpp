// Connect strings: the values that the back ends are chosen by, and the password masked in every form.
#include "platform/database/connect_string.h"

#include <gtest/gtest.h>

namespace calvetta::db {
namespace {

TEST(ConnectString, FindsValuesInAnyCaseAndWrapping)
{
    const ConnectString parsed =
        ConnectString::Parse(QStringLiteral("driver={sqlite3}; DSN=''; DBQ={/data/a;b}}c.accdb};Extra"));
    EXPECT_TRUE(parsed.IsEmbedded());
    EXPECT_EQ(parsed.DatabaseFile(), QStringLiteral("/data/a;b}c.accdb"));
    EXPECT_EQ(parsed.Value(QStringLiteral("dsn")), QString());
    EXPECT_FALSE(parsed.Value(QStringLiteral("Extra")).has_value());
    EXPECT_FALSE(ConnectString::Parse(QStringLiteral("DRIVER={PostgreSQL ANSI};DBQ=x")).IsEmbedded());

    // Whatever a data folder is called, its database file reads back whole.
    for (const char* file : {"/data/tavo.accdb", "/data/a;b/tavo.accdb", "/data/{x}}/tavo.accdb",
                             " /data/blank at the ends.accdb ", "'/data/quoted'"}) {
        const QString path = QString::fromUtf8(file);
        const ConnectString embedded = ConnectString::Parse(EmbeddedConnectString(path));
        EXPECT_TRUE(embedded.IsEmbedded()) << file;
        EXPECT_EQ(embedded.DatabaseFile(), path) << file;
    }
    EXPECT_EQ(EmbeddedConnectString(QStringLiteral("/data/tavo.accdb")),
              QLatin1String("DRIVER={SQLite3};DSN='';DBQ=/data/tavo.accdb"));
}

TEST(ConnectString, MasksEveryPassword)
{
    const struct
    {
        const char* text;
        const char* masked;
    } cases[] = {
        {"DRIVER={x};UID=ann;PWD=secret;PORT=5432", "DRIVER={x};UID=ann;PWD=***;PORT=5432"},
        {"password = secret", "password = ***"},
        {"PWD={se;cr}}et};UID=ann", "PWD=***;UID=ann"},
        {"junk;Pwd=secret", "junk;Pwd=***"},
        {"DSN=a;PWD=one;Password=two", "DSN=a;PWD=***;Password=***"},
        {"DSN=a;UID=ann", "DSN=a;UID=ann"},
        // A semicolon typed into a password without braces hides the rest of it too.
        {"UID=ann;PWD=se;cr et;PORT=5432", "UID=ann;PWD=***;PORT=5432"},
        {"PWD=secret;", "PWD=***;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskPassword(QLatin1String(c.text)), QLatin1String(c.masked)) << c.text;
}

} // namespace
} // namespace calvetta::db
