// The font roles of the desktop programs. Each role is the desktop's own font scaled by a factor, so that
// the look follows the user's font choice and holds at any display scaling.
#pragma once

#include <QFont>

namespace calvetta::widgets {

enum class FontRole
{
    Header,    // the heading of a dialog or page
    SubHeader, // a heading inside a page
    Text,      // body text of dialogs and pages
    Link,      // link captions
    Button,    // the captions of the main view's buttons
    List,      // the tabs' lists
    Field,     // small edit fields
    Log,       // the application log: fixed pitch
};

QFont RoleFont(FontRole role);

} // namespace calvetta::widgets
