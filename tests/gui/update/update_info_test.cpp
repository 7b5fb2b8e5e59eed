// The plain code behind the update check: the reading of the host's reply and of the update
// information's tags, and the guess of the country that a first start's notice carries.
#include "gui/update/https_get.h"
#include "gui/update/update_info.h"

#include <gtest/gtest.h>

namespace calvetta::testing {
namespace {

TEST(UpdateInformation, TagsAreReadOrTheWholeTextCountsForNothing)
{
    const struct
    {
        const char* name;
        QByteArray text;
        std::optional<gui::UpdateNumbers> numbers;
    } cases[] = {
        {"one per line", "<V>13</V>\r\n<M>5</M>\r\n<B>1</B>\r\n<R>7</R>\r\n<Y>2023</Y>\r\n",
         gui::UpdateNumbers{13, 5, 1, 7, 2023}},
        {"other text and tags around", "<html><T>x</T>V=<V>14</V><M>0</M>b<B>0</B><R>0</R><Y>0</Y>",
         gui::UpdateNumbers{14, 0, 0, 0, 0}},
        {"blanks, signs and trailing letters", "<V> +13</V><M>\t5beta</M><B>-2</B><R>x</R><Y> </Y>",
         gui::UpdateNumbers{13, 5, -2, 0, 0}},
        {"a -1 in the file is read as it stands", "<V>-1</V><M>5</M><B>1</B><R>0</R><Y>0</Y>",
         gui::UpdateNumbers{-1, 5, 1, 0, 0}},
        {"a number past an int stops at its limit", "<V>99999999999</V><M>0</M><B>0</B><R>0</R><Y>0</Y>",
         gui::UpdateNumbers{2147483647, 0, 0, 0, 0}},
        {"the first pair counts", "<V>13</V><V>99</V><M>5</M><B>1</B><R>0</R><Y>0</Y>",
         gui::UpdateNumbers{13, 5, 1, 0, 0}},
        {"no Y", "<V>13</V><M>5</M><B>1</B><R>0</R>", std::nullopt},
        {"empty value", "<V>13</V><M></M><B>1</B><R>0</R><Y>0</Y>", std::nullopt},
        {"closing tag before opening", "</B><V>13</V><M>5</M><B>1</B><R>0</R><Y>0</Y>", std::nullopt},
        {"tags in another case", "<v>13</v><m>5</m><b>1</b><r>0</r><y>0</y>", std::nullopt},
        {"an error page", "<html><body><h1>404 Not Found</h1></body></html>", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(gui::ParseUpdateInformation(entry.text), entry.numbers) << entry.name;

    // A body of several kilobytes, with Y far behind the others, is read as one text.
    const QByteArray longBody = "<V>13</V><M>5</M><B>1</B><R>0</R>" + QByteArray(5000, '.') + "<Y>1</Y>";
    EXPECT_EQ(gui::ParseUpdateInformation(longBody), (gui::UpdateNumbers{13, 5, 1, 0, 1}));
}

TEST(HttpReply, BodyRunsToTheEndOrItsLengthAndAnythingElseFails)
{
    const struct
    {
        const char* name;
        QByteArray reply;
        std::optional<int> status; // nullopt: no reply
        QByteArray body;
    } cases[] = {
        {"to the end", "HTTP/1.0 200 ok\r\nContent-type: text/plain\r\n\r\n<V>13</V>\n", 200, "<V>13</V>\n"},
        {"cut by its length", "HTTP/1.1 200 OK\r\ncontent-LENGTH: 4\r\n\r\nbodyjunk", 200, "body"},
        {"an error page", "HTTP/1.1 404 Not Found\r\n\r\n<h1>Not Found</h1>", 404, "<h1>Not Found</h1>"},
        {"empty body", "HTTP/1.0 204 No Content\r\n\r\n", 204, ""},
        {"shorter than its length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nbody", std::nullopt, ""},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nbody\r\n0\r\n\r\n",
         std::nullopt, ""},
        {"no end of the header", "HTTP/1.0 200 ok\r\nContent-type: text/plain\r\n", std::nullopt, ""},
        {"no status", "HTTP/1.0 ok\r\n\r\nbody", std::nullopt, ""},
        {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", std::nullopt, ""},
        {"a body beyond the bound", "HTTP/1.0 200 ok\r\n\r\n" + QByteArray(gui::kReplyBodyLimit + 1, 'x'),
         std::nullopt, ""},
    };
    for (const auto& entry : cases) {
        const std::optional<gui::HttpReply> reply = gui::ParseHttpReply(entry.reply);
        ASSERT_EQ(reply.has_value(), entry.status.has_value()) << entry.name;
        if (reply) {
            EXPECT_EQ(reply->status, *entry.status) << entry.name;
            EXPECT_EQ(reply->body, entry.body) << entry.name;
        }
    }
}

TEST(UpdateInformation, OnlyAllFiveKnownMakeAVersion)
{
    gui::UpdateInfo info;
    EXPECT_EQ(info.NewestVersion(), -1);
    info.V = 14, info.M = 0, info.B = 0, info.R = 0, info.Y = 0;
    EXPECT_EQ(info.NewestVersion(), 140000);
    info.Y = -1;
    EXPECT_EQ(info.NewestVersion(), -1) << "a -1 from the file counts as missing";
}

TEST(CountryGuess, FirstRuleThatHoldsGivesTheCode)
{
    const struct
    {
        const char* language;
        const char* country;
        const char* zone;
        const char* code;
    } cases[] = {
        {"de", "CH", "central european standard time +0100", "DE"},
        {"en", "US", "eastern standard time -0500", "US"},
        {"en", "US", "central european standard time +0100", "EN"},
        {"en", "CA", "eastern standard time -0500", "EN"},
        {"es", "MX", "central standard time -0600", "SA"},
        {"es", "ES", "central european standard time +0100", "ES"},
        {"pt", "BR", "brasilia standard time -0300", "BR"},
        {"pt", "PT", "western european standard time +0000", "PT"},
        {"cs", "SK", "central european standard time +0100", "CZ"},
        {"de", "DE", "china standard time +0800", "CN"},
        {"fr", "FR", "india standard time +0530", "IN"},
        {"zh", "TW", "中国标准时间 +0800", "CN"},
        {"en", "GB", "greenwich mean time +0000", "GB"},
        {"en", "IE", "irish standard time +0100", "GB"},
        {"en", "NZ", "new zealand standard time +1200", "AU"},
        {"ro", "RO", "eastern european standard time +0200", "EW"},
        {"ar", "KW", "arabian standard time +0300", "AR"},
        {"en", "IN", "coordinated universal time +0000", "IN"},
        {"", "", "", "EN"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(gui::UpdateInfo::GuessCountryCode({QString::fromUtf8(entry.language),
                                                     QString::fromUtf8(entry.country),
                                                     QString::fromUtf8(entry.zone)}),
                  QString::fromUtf8(entry.code))
            << entry.language << "_" << entry.country << " " << entry.zone;
    // The user's own clues give one of the codes, whatever they are.
    EXPECT_EQ(gui::UpdateInfo::GuessCountryCode().size(), 2);
}

} // namespace
} // namespace calvetta::testing
