// The command line's choice of mode and file, and the rules for the window's rectangle: both plain
// tables, no window needed.
#include "editor/window/editor_start.h"
#include "editor/window/window_rect.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace calvetta::editor {
namespace {

TEST(EditorStartMode, SwitchDecidesModeAndTheRestOfTheLineIsTheFile)
{
    struct Case
    {
        QStringList arguments;
        StartMode mode;
        QString argument;
    } cases[] = {
        {{}, StartMode::Draft, {}},
        {{u"/data/msg/1A2B.msg9"_s}, StartMode::Draft, u"/data/msg/1A2B.msg9"_s},
        {{u"-send"_s, u"x.msg9"_s}, StartMode::Schedule, u"x.msg9"_s}, // any case; six characters taken
        {{u"-SEND"_s, u"a.ms"_s}, StartMode::Schedule, {}},            // fewer than six: no file
        {{u"-MSG"_s, u"/data/default/My"_s, u"Reply.msg9"_s},
         StartMode::NoList,
         u"/data/default/My Reply.msg9"_s},
        {{u"\"-MSG\""_s, u"\"/data/a b.msg9\""_s},
         StartMode::NoList,
         u"/data/a b.msg9"_s}, // quotes are dropped
        {{u"-VIEW"_s, u"/data/msg/v.msg9"_s}, StartMode::View, u"/data/msg/v.msg9"_s},
        {{u"-TEMPLATES"_s, u"whatever.html"_s}, StartMode::TemplateGallery, {}},
        {{u"-Template"_s}, StartMode::TemplateGallery, {}},
        {{u"-HTML"_s, u"/home/u/News Letter.html"_s}, StartMode::HtmlFile, u"/home/u/News Letter.html"_s},
        // A switch counts only as the first word: later on the line it is part of a file name.
        {{u"draft.msg9"_s, u"-SEND"_s}, StartMode::Draft, u"draft.msg9 -SEND"_s},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.arguments.join(QLatin1Char(' ')).toStdString());
        const StartRequest request = ChooseStartMode(each.arguments);
        EXPECT_EQ(request.mode, each.mode);
        EXPECT_EQ(request.argument, each.argument);
    }
}

TEST(EditorWindowRect, UnusableStoredEdgesGiveTheFirstStartRectangle)
{
    const QSize desktop(1920, 1080);
    const QRect first(10, 10, 1168, 903);
    EXPECT_EQ(FirstStartRect(desktop), first);
    struct Case
    {
        int left, top, right, bottom;
        QRect shown;
    } cases[] = {
        {100, 50, 1200, 700, QRect(100, 50, 1100, 650)},
        {100, 50, 1080, 600, QRect(100, 50, 980, 550)}, // exactly the minimum
        {100, 50, 1000, 700, first},                    // 900 wide
        {100, 50, 1200, 599, first},                    // 549 high
        {-8, 50, 1200, 700, first},
        {2000, 50, 3200, 700, first}, // beyond the virtual screen
        {0, 0, 0, 0, first},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(testing::Message()
                     << each.left << "," << each.top << "," << each.right << "," << each.bottom);
        EXPECT_EQ(EditorWindowRect(each.left, each.top, each.right, each.bottom, desktop, desktop),
                  each.shown);
    }
    // A small desktop still gets the minimum width; the height keeps clear of the edge.
    EXPECT_EQ(FirstStartRect(QSize(1000, 600)), QRect(10, 10, 980, 523));
}

} // namespace
} // namespace calvetta::editor
