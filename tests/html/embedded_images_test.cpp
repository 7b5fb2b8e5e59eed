// Local images of a page becoming the message's embedded images.
#include "html/embedded_images.h"
#include "html/image_references.h"
#include "platform/clock.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>

namespace calvetta::html {
namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(ResolveImagePath, NamesFilesOfThisMachine)
{
    const QString base = S("/web/Pages/x.htm");
    const struct
    {
        const char* reference;
        const char* path;
    } cases[] = {
        {"/Pics/A.gif", "/Pics/A.gif"},
        {"file:///Pics/A%20b.gif", "/Pics/A b.gif"},
        {"FILE://localhost/p/a.gif", "/p/a.gif"},
        {"file://server/share/a.gif", ""},
        {"img/a.gif", "/web/Pages/img/a.gif"},
        {"./img\\a.gif", "/web/Pages/img/a.gif"},
        {"../../Img/a.gif", "/Img/a.gif"},
        {"  img/a.gif ", "/web/Pages/img/a.gif"},
        {"http://example.org/a.gif", ""},
        {"HTTPS://example.org/a.gif", ""},
        {"cid:20260101120000.001", ""},
        {"data:image/gif;base64,R0lG", ""},
        // Character references stand for what the page means; a stray '&' is kept.
        {"img/Tom&amp;Jerry.gif", "/web/Pages/img/Tom&Jerry.gif"},
        {"&#47;p/a&#x26;b&quot;.gif", "/p/a&b\".gif"},
        {"img/a&b.gif", "/web/Pages/img/a&b.gif"},
        {"img/a&bogus;.gif", "/web/Pages/img/a&bogus;.gif"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveImagePath(S(c.reference), base), S(c.path)) << c.reference;
    EXPECT_EQ(ResolveImagePath(S("img/a.gif"), QString()), QString()) << "relative without a page";
    EXPECT_EQ(ResolveImagePath(QStringLiteral("/") + QString(2083, u'a'), base), QString()) << "too long";
}

TEST(FindImageReferences, ReadsEveryKindOfReference)
{
    const QString html =
        S("<IMG alt=\"src=x.gif\" SRC='a.gif'><body background=b.gif>< td BackGround=\"c d.gif\">"
          "<p style=\"background: url( 'e.gif' )\">div{background:url (f.gif)}<img data-src=g.gif>"
          "<table><img src=>");
    QStringList texts;
    for (const auto& reference : FindImageReferences(html)) {
        texts << reference.text;
        EXPECT_EQ(html.mid(reference.position, reference.text.size()), reference.text);
    }
    EXPECT_EQ(texts, QStringList({S("a.gif"), S("b.gif"), S("c d.gif"), S("e.gif"), S("f.gif")}));
    EXPECT_TRUE(FindImageReferences(S("<img src=a.gif")).empty()) << "an unclosed tag";
}

TEST(ImageTypeOf, KnowsImagesByTheirLastExtension)
{
    EXPECT_EQ(ImageTypeOf(S("/a/b.JPG")), S("image/jpeg"));
    EXPECT_EQ(ImageTypeOf(S("/a/b.gif.png")), S("image/png"));
    EXPECT_EQ(ImageTypeOf(S("/a/page.gif.html")), QString());
    EXPECT_EQ(ImageTypeOf(S("/a.gif/readme")), QString());
}

class EmbeddedImages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(folder.Path(S("Img")));
        for (const char* name : {"Img/a.gif", "Img/banner_a.gif", "Img/page.html"})
            testing::WriteBytes(folder.Path(S(name)), "GIF89a");
        testing::WriteBytes(folder.Path(S("Img/empty.png")), "");
    }

    testing::TempFolder folder;
    QString page = folder.Path(S("news.htm"));
    storage::CTmsgMessage message;
    Clock::Override clock{QDateTime(QDate(2026, 12, 29), QTime(15, 0, 0))};
};

TEST_F(EmbeddedImages, EmbedsOnlyImageFilesAndReplacesWholeReferences)
{
    const QString html = S("<img src='Img/a.gif'><img src=\"Img/banner_a.gif\"><td background=Img/a.gif>"
                           "<img src=Img/page.html><img src=Img/empty.png><img src=Img/missing.gif>"
                           "<img src=http://example.org/x.gif>");
    ASSERT_TRUE(EmbedLocalImages(html, message, page));
    const QString result = ApplyEmbeddedImages(html, message, page);

    EXPECT_EQ(message.m_arrCidPath,
              QStringList({folder.Path(S("Img/a.gif")), folder.Path(S("Img/banner_a.gif"))}));
    EXPECT_EQ(message.m_arrCidId, QStringList({S("20261229150000.001"), S("20261229150000.002")}));
    EXPECT_EQ(message.m_arrCidType, QStringList({S("image/gif"), S("image/gif")}));
    EXPECT_EQ(message.m_arrCidSize, QStringList({S("6"), S("6")}));
    EXPECT_EQ(result, S("<img src='cid:20261229150000.001'><img src=\"cid:20261229150000.002\">"
                        "<td background=cid:20261229150000.001><img src=Img/page.html><img src=Img/empty.png>"
                        "<img src=Img/missing.gif><img src=http://example.org/x.gif>"));
}

TEST_F(EmbeddedImages, KeepsContentIdsUniqueWhenAnImageIsDeleted)
{
    const QString first =
        ApplyEmbeddedImages(S("<img src=Img/a.gif><img src=Img/banner_a.gif>"), message, page);
    ASSERT_EQ(message.m_arrCidId.size(), 2);
    // The user deletes the first image and adds another one in the same second.
    QString edited = first;
    edited.replace(S("<img src=cid:20261229150000.001>"), S("<img src=/x>"));
    testing::WriteBytes(folder.Path(S("Img/b.gif")), "GIF89a");
    edited += S("<img src=Img/b.gif>");
    const QString second = ApplyEmbeddedImages(edited, message, page);
    EXPECT_EQ(message.m_arrCidId, QStringList({S("20261229150000.002"), S("20261229150000.003")}));
    EXPECT_EQ(second, S("<img src=/x><img src=cid:20261229150000.002><img src=cid:20261229150000.003>"));
}

TEST_F(EmbeddedImages, AllRemoteOrNoneLeavesNoImages)
{
    EXPECT_FALSE(EmbedLocalImages(S("<img src=http://example.org/a.gif>"), message, page));
    EXPECT_TRUE(message.m_arrCidId.isEmpty());
}

TEST_F(EmbeddedImages, RewritesABigPageWhole)
{
    // Many references to two images, a long line and no closing bracket at the end.
    QString html;
    QString expected;
    for (int i = 0; i < 20000; ++i) {
        html += S("<td background=\"Img/a.gif\"><img src=Img/banner_a.gif style=\"x:url(Img/a.gif)\">\n");
        expected += S("<td background=\"cid:20261229150000.001\"><img src=cid:20261229150000.002 "
                      "style=\"x:url(cid:20261229150000.001)\">\n");
    }
    html += QString(5000, u'u') + S("<img src=");
    expected += QString(5000, u'u') + S("<img src=");
    EmbedLocalImages(html, message, page);
    EXPECT_EQ(ApplyEmbeddedImages(html, message, page), expected);
    EXPECT_EQ(message.m_arrCidId.size(), 2);
}

} // namespace
} // namespace calvetta::html
