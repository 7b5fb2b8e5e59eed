// HTML of received mail as text: the phrases that the returned-mail checks look for must come out
// whole, on the lines a reader would see them.
#include "mail/kit/html_to_text.h"
#include "support/qt_print.h"

#include <gtest/gtest.h>

namespace calvetta::mail {
namespace {

QString ToText(const QString& html, int width = 4096)
{
    KitHtmlToText converter;
    converter.SetLineWidth(width);
    const auto text = converter.ToText(html);
    EXPECT_TRUE(text.has_value());
    return text.value_or(QString());
}

TEST(KitHtmlToText, TurnsMarkupIntoReadableLines)
{
    const struct
    {
        const char* html;
        const char* text;
    } cases[] = {
        {"Delivery<br>failed<br/>twice", "Delivery\nfailed\ntwice"},
        {"<p>First   paragraph\n spread</p><p>Second</p>", "First paragraph spread\n\nSecond"},
        {"<div>one</div><div>two</div><div></div><div>three</div>", "one\ntwo\nthree"},
        {"<ul><li>a</li><li>b</li></ul>after", "a\nb\n\nafter"},
        {"Caf&eacute; &amp; &lt;tea&gt;&nbsp;&#8364;&#x41;", "Café & <tea> €A"},
        {"<html><head><title>T</title><style>p{color:red}</style></head>"
         "<body><script>alert('x')</script>Body <b>bold</b> text</body></html>",
         "Body bold text"},
        {"<pre>  keep\n    this</pre>", "keep\n    this"},
        {"<pre></pre><p>User   unknown\n here</p>", "User unknown here"}, // an empty pre ends too
        {"<table><tr><td>User</td><td>unknown</td></tr><tr><td>2</td></tr></table>", "User unknown\n2"},
        {"<p>unclosed <b>tags <i>everywhere", "unclosed tags everywhere"},
        {"plain text, no tags", "plain text, no tags"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

TEST(KitHtmlToText, WrapsOnlyLinesLongerThanTheWidth)
{
    const QString line = QString(QStringLiteral("word ")).repeated(800).trimmed(); // 3,999 characters
    EXPECT_EQ(ToText(line), line);

    EXPECT_EQ(ToText(QStringLiteral("aaa bbb ccc ddd"), 8), QStringLiteral("aaa bbb\nccc ddd"));
    EXPECT_EQ(ToText(QStringLiteral("abcdefghij"), 4), QStringLiteral("abcd\nefgh\nij"));
    EXPECT_EQ(ToText(QStringLiteral("short<br>lines stay"), 12), QStringLiteral("short\nlines stay"));
}

TEST(KitHtmlToText, SurvivesHostileNesting)
{
    const QString deep = QStringLiteral("<div><b>").repeated(50000) + QStringLiteral("deep");
    const auto text = KitHtmlToText().ToText(QStringLiteral("start") + deep);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->startsWith(QStringLiteral("start")));

    const QString broken = QStringLiteral("<<<>>><a href=\"\"\"><!-- <p>&#xFFFFFFFF;&bogus;\x01</td></tr>");
    EXPECT_TRUE(KitHtmlToText().ToText(broken).has_value());
}

} // namespace
} // namespace calvetta::mail
