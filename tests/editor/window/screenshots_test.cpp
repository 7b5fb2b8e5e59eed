// Pictures of the main window on each of its pages and of the drafts list, in English and German, for a
// person to look at: they are written to /tmp/calvetta-editor-shots/.
#include "editor/window/drafts_list.h"
#include "editor/window/header_form.h"
#include "editor_window_world.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

namespace calvetta::testing {
namespace {

const QString kShots = QStringLiteral("/tmp/calvetta-editor-shots/");

class EditorScreenshots : public EditorWindowTest, public ::testing::WithParamInterface<Language>
{};

TEST_P(EditorScreenshots, EachPageAndTheDraftsList)
{
    QDir().mkpath(kShots);
    world.StoreList({{QStringLiteral("ann@example.org"), QStringLiteral("Ann"), QStringLiteral("Köln")},
                     {QStringLiteral("bob@example.org"), QStringLiteral("Bob"), QStringLiteral("Graz")}});
    UseLanguage(GetParam());
    storage::CTmsgMessage draft;
    draft.m_strListId = kListId;
    draft.m_strListName = QStringLiteral("Jazz");
    draft.m_strSubject = QStringLiteral("Autumn concerts in the park");
    draft.m_strDescription = QStringLiteral("for the members in town");
    draft.m_strToForm = QStringLiteral("\"[First]\" <[EMAIL]>");
    draft.m_strText = QStringLiteral("Dear [First],\n\nthe autumn concerts start on 4 October.");
    draft.m_strHtml = QStringLiteral(
        "<html><body style=\"font-family:sans-serif\"><h1 style=\"color:#2a5d8f\">Autumn concerts</h1>"
        "<p>Dear [First],</p><p>the autumn concerts in the park start on <b>4 "
        "October</b>.</p></body></html>");
    draft.AddAttachment(QStringLiteral("/home/user/Programme 2026.pdf"), QStringLiteral("Programme 2026.pdf"),
                        QStringLiteral("48213"));
    ASSERT_TRUE(draft.Save(world.DataFolder("msg/autumn.msg9")));
    editor::MainWindow& window = Start({world.DataFolder("msg/autumn.msg9")});
    window.resize(1168, 760);
    const QString language = LanguageCode(GetParam());
    for (int tab = 0; tab < 6; ++tab) {
        workspace().form->ShowTab(static_cast<editor::EditorTab>(tab));
        QTest::qWait(tab >= 1 && tab <= 3 ? 600
                                          : 50); // the previews and the design view render in a web view
        EXPECT_TRUE(window.grab().save(kShots + QStringLiteral("main_%1_tab%2.png").arg(language).arg(tab)));
    }
    // The smallest window still shows the whole head and a usable page.
    window.resize(window.minimumSize());
    workspace().form->ShowTab(editor::EditorTab::Text);
    QTest::qWait(50);
    EXPECT_TRUE(window.grab().save(kShots + QStringLiteral("main_%1_smallest.png").arg(language)));
    editor::DraftsList drafts(context(), &window);
    drafts.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&drafts));
    EXPECT_TRUE(drafts.grab().save(kShots + QStringLiteral("drafts_%1.png").arg(language)));
}

INSTANTIATE_TEST_SUITE_P(Languages, EditorScreenshots,
                         ::testing::Values(Language::English, Language::German));

} // namespace
} // namespace calvetta::testing
