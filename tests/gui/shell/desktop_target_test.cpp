// What the help buttons and links hand to the desktop: an address with a scheme goes as an address,
// whatever its scheme, and only a path is looked for in the program folder.
#include "widgets/desktop_open.h"

#include <gtest/gtest.h>

namespace calvetta::testing {

TEST(DesktopTarget, AddressesGoAsTheyStandAndPathsAsFiles)
{
    const QString folder = QStringLiteral("/opt/calvetta/");
    const struct
    {
        const char* target;
        const char* url;
    } cases[] = {
        {"https://example.org/a?b=c", "https://example.org/a?b=c"},
        {"mailto:x@y.example", "mailto:x@y.example"},
        {"tel:+4930123456", "tel:+4930123456"},
        {"news:comp.lang.c++", "news:comp.lang.c++"},
        {"manual/editor_test.html", "file:///opt/calvetta/manual/editor_test.html"},
        {"/var/lib/calvetta/log/day.txt", "file:///var/lib/calvetta/log/day.txt"},
        {"C:/help.html", "file:///opt/calvetta/C:/help.html"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(widgets::DesktopTarget(QString::fromUtf8(entry.target), folder).toString(),
                  QString::fromUtf8(entry.url))
            << entry.target;
}

} // namespace calvetta::testing
