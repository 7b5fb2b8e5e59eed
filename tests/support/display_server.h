// A private X display for the tests that drive real windows: Xvfb on a display number of its own, with
// openbox as its window manager, so that windows are placed, raised and activated as on a desktop.
// Started once per test program, before the application object, and stopped when the program ends.
#pragma once

#include <QString>

namespace calvetta::testing {

class DisplayServer
{
public:
    // Starts the display and sets DISPLAY for this process and the programs it starts. Throws when Xvfb or
    // openbox is missing or does not come up.
    static void StartForThisProcess();
    static QString Display();
};

} // namespace calvetta::testing
