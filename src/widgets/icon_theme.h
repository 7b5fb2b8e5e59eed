// The icons of the desktop programs come from the desktop's icon theme; where the desktop names none, or
// its theme lacks an icon, from Breeze, which has every mail, list and format icon that the programs use.
#pragma once

namespace calvetta::widgets {

inline constexpr char kFallbackIconTheme[] = "breeze";

// Call once, after the application object exists.
void UseIconTheme();

} // namespace calvetta::widgets
