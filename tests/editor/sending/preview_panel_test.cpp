// The personalised preview in a bare window, on a list whose members the test stores: it steps through
// the members in address order with their values, shows the text part as text, follows no link but
// names its target, and runs no script of the message.
#include "editor/sending/link_info_dialog.h"
#include "editor/sending/preview_panel.h"
#include "editor/sending/sending_world.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "texts/editor_texts.h"

#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace calvetta::editor {
namespace {

using testing::EditorMember;
using testing::Language;
using testing::SendingWorld;

const std::vector<EditorMember> kMembers = {
    {QStringLiteral("bea@example.org"), QStringLiteral("Bea"), QStringLiteral("Oslo")},
    {QStringLiteral("ann@example.org"), QStringLiteral("Ann"), QStringLiteral("Bern"),
     storage::MemberStatus::Removed},
};

const QString kHtml =
    QStringLiteral("<!DOCTYPE html><html><head><title>Autumn</title></head><body>"
                   "<p>Dear [First] of [City], [EMAIL] ##LISTNAME##</p>"
                   "<p><a id=\"link\" href=\"https://example.org/autumn?who=[EMAIL]\">Read more</a></p>"
                   "<script>document.title = 'ran'; document.body.append('SCRIPT RAN');</script>"
                   "</body></html>");

// Runs the event loop until `done` holds, at most 20 seconds; the engine answers on the loop.
bool Await(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 20000) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

class PreviewPanelTest : public ::testing::TestWithParam<Language>
{
protected:
    PreviewPanelTest()
    {
        list = world.StoreList(kMembers);
        workspace.message.m_strSubject = QStringLiteral("Autumn for [First]");
        workspace.message.m_strToForm = QStringLiteral("\"[First]\" <[EMAIL]>");
        workspace.message.m_strHtml = kHtml;
        workspace.message.m_strText = QStringLiteral("Hello [First]!\n<b>not bold</b>");
        panel.chosenList = [this]() -> const storage::CListRecord* { return chosen ? &list : nullptr; };
        panel.resize(760, 560);
        panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
        panel.activateWindow();
    }

    // Does `act` and waits until the preview it makes has loaded.
    void Shown(const std::function<void()>& act)
    {
        bool loaded = false;
        const auto connection = QObject::connect(&panel, &PreviewPanel::shown, [&] { loaded = true; });
        act();
        EXPECT_TRUE(Await([&] { return loaded; }));
        QObject::disconnect(connection);
    }

    void Click(const char* button)
    {
        Shown(
            [&] { QTest::mouseClick(panel.findChild<QToolButton*>(QLatin1String(button)), Qt::LeftButton); });
    }

    QString PageText()
    {
        std::optional<QString> text;
        panel.view()->page()->toPlainText([&](const QString& plain) { text = plain; });
        EXPECT_TRUE(Await([&] { return text.has_value(); }));
        return text.value_or(QString());
    }

    QString Line(const char* name) const { return panel.findChild<QLineEdit*>(QLatin1String(name))->text(); }
    QString Counter() const { return panel.findChild<QLabel*>(QStringLiteral("counterLabel"))->text(); }

    SendingWorld world{GetParam()};
    storage::CListRecord list;
    bool chosen = true;
    EditorWorkspace workspace{world.context};
    PreviewPanel panel{workspace};
};

INSTANTIATE_TEST_SUITE_P(Languages, PreviewPanelTest, ::testing::Values(Language::English, Language::German));

TEST_P(PreviewPanelTest, StepsThroughTheMembersInAddressOrderWithTheirValues)
{
    Shown([&] { panel.Enter(PreviewPanel::Mode::Html); });
    EXPECT_EQ(Counter(), QStringLiteral("1"));
    // Members of every status take part: the preview shows what the first row holds.
    EXPECT_EQ(Line("toLine"), QStringLiteral("To: \"Ann\" <ann@example.org>"));
    EXPECT_EQ(Line("subjectLine"), QStringLiteral("Subject: Autumn for Ann"));
    EXPECT_TRUE(PageText().contains(QStringLiteral("Dear Ann of Bern, ann@example.org Jazz")));
    world.Shoot(panel, QStringLiteral("html-preview"));

    Click("nextButton");
    EXPECT_EQ(Counter(), QStringLiteral("2"));
    EXPECT_TRUE(PageText().contains(QStringLiteral("Dear Bea of Oslo, bea@example.org Jazz")));
    // Past the last member the message shows as written, and back below the first it stays at 0.
    Click("nextButton");
    EXPECT_EQ(Counter(), QStringLiteral("3"));
    EXPECT_TRUE(PageText().contains(QStringLiteral("Dear [First] of [City], [EMAIL] ##LISTNAME##")));
    for (int i = 0; i < 4; ++i)
        Click("previousButton");
    EXPECT_EQ(Counter(), QStringLiteral("0"));
    EXPECT_EQ(Line("subjectLine"), QStringLiteral("Subject: Autumn for [First]"));

    // Another list chosen while the preview shows: the message unfilled at 0, the first member one step on.
    Click("nextButton");
    Click("nextButton");
    EXPECT_EQ(Counter(), QStringLiteral("2"));
    Shown([&] { panel.ListChanged(); });
    EXPECT_EQ(Counter(), QStringLiteral("0"));
    EXPECT_EQ(Line("subjectLine"), QStringLiteral("Subject: Autumn for [First]"));
    Click("nextButton");
    EXPECT_EQ(Line("subjectLine"), QStringLiteral("Subject: Autumn for Ann"));
}

// Pictures on the web show as the member's mail program would show them, here from a web server on
// loopback.
TEST_P(PreviewPanelTest, ImagesOnTheWebShow)
{
    testing::TempFolder site;
    QImage picture(52, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(picture.save(site.Path(QStringLiteral("banner.png"))));
    const quint16 port = testing::FreeLoopbackPorts(1).front();
    const QString python = testing::FindProgram(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty()) << "the web server needs python3";
    testing::ChildProcess server({python, QStringLiteral("-m"), QStringLiteral("http.server"),
                                  QString::number(port), QStringLiteral("--bind"),
                                  QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                                  site.Path(QString())},
                                 site.Path(QStringLiteral("server.log")));
    ASSERT_TRUE(server.WaitUntilListening({port}, std::chrono::seconds(20)));
    workspace.message.m_strHtml =
        QStringLiteral("<html><body><img id=\"banner\" src=\"http://127.0.0.1:%1/banner.png\"></body></html>")
            .arg(port);
    Shown([&] { panel.Enter(PreviewPanel::Mode::Html); });
    std::optional<QVariant> width;
    ASSERT_TRUE(Await([&] {
        width.reset();
        panel.view()->page()->runJavaScript(
            QStringLiteral("document.getElementById('banner').complete ? "
                           "document.getElementById('banner').naturalWidth : -1"),
            QWebEngineScript::ApplicationWorld, [&](const QVariant& result) { width = result; });
        return Await([&] { return width.has_value(); }) && width->toInt() >= 0;
    }));
    EXPECT_EQ(width->toInt(), 52);
}

// An embedded image is shown from the file it was embedded from, whatever the case of its path.
TEST_P(PreviewPanelTest, EmbeddedImagesShowFromTheirFiles)
{
    const QString image = world.DataFolder(QStringLiteral("Images/Logo Big.png"));
    QDir().mkpath(world.DataFolder(QStringLiteral("Images")));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(image));
    workspace.message.m_arrCidPath << image;
    workspace.message.m_arrCidId << QStringLiteral("20261229101500.001");
    workspace.message.m_strHtml =
        QStringLiteral("<html><body><img id=\"logo\" src=\"cid:20261229101500.001\"></body></html>");
    Shown([&] { panel.Enter(PreviewPanel::Mode::Html); });
    std::optional<QVariant> width;
    panel.view()->page()->runJavaScript(QStringLiteral("document.getElementById('logo').naturalWidth"),
                                        QWebEngineScript::ApplicationWorld,
                                        [&](const QVariant& result) { width = result; });
    ASSERT_TRUE(Await([&] { return width.has_value(); }));
    EXPECT_EQ(width->toInt(), 40);
}

TEST_P(PreviewPanelTest, NoScriptOfTheMessageRuns)
{
    Shown([&] { panel.Enter(PreviewPanel::Mode::Html); });
    EXPECT_FALSE(PageText().contains(QStringLiteral("SCRIPT RAN")));
    EXPECT_EQ(panel.view()->title(), QStringLiteral("Autumn"));
}

TEST_P(PreviewPanelTest, AClickedLinkIsNamedAndNotFollowed)
{
    Shown([&] { panel.Enter(PreviewPanel::Mode::Html); });
    std::optional<QVariant> centre;
    panel.view()->page()->runJavaScript(
        QStringLiteral("(function() { const r = document.getElementById('link').getBoundingClientRect();"
                       " return [r.left + r.width / 2, r.top + r.height / 2]; })()"),
        QWebEngineScript::ApplicationWorld, [&](const QVariant& result) { centre = result; });
    ASSERT_TRUE(Await([&] { return centre.has_value(); }));
    const QVariantList point = centre->toList();
    ASSERT_EQ(point.size(), 2);

    QString shownAddress;
    testing::WhenModalShows<LinkInfoDialog>([&](LinkInfoDialog& dialog) {
        shownAddress = dialog.findChild<QLineEdit*>(QStringLiteral("linkAddressEdit"))->text();
        world.Shoot(dialog, QStringLiteral("link-info"));
        dialog.reject();
    });
    QTest::mouseClick(panel.view()->focusProxy(), Qt::LeftButton, {},
                      QPoint(qRound(point[0].toDouble()), qRound(point[1].toDouble())));
    ASSERT_TRUE(Await([&] { return !shownAddress.isEmpty(); }));
    EXPECT_EQ(shownAddress, QStringLiteral("https://example.org/autumn?who=ann@example.org"));
    EXPECT_TRUE(panel.view()->url().isLocalFile());
    EXPECT_TRUE(PageText().contains(QStringLiteral("Dear Ann of Bern")));
}

TEST_P(PreviewPanelTest, TheTextPartShowsAsTextAndNoListShowsWhy)
{
    Shown([&] { panel.Enter(PreviewPanel::Mode::Text); });
    const QString text = PageText();
    EXPECT_TRUE(text.contains(QStringLiteral("Hello Ann!"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<b>not bold</b>"))) << text.toStdString();
    world.Shoot(panel, QStringLiteral("text-preview"));

    chosen = false;
    Shown([&] { panel.ListChanged(); });
    EXPECT_EQ(Counter(), QStringLiteral("0"));
    EXPECT_EQ(PageText().trimmed(), world.texts[Text::PreviewNoList]);
    EXPECT_TRUE(Line("toLine").isEmpty());
}

} // namespace
} // namespace calvetta::editor
