// The menus of the main window as data: which popup holds each command, its text, and its theme icon.
#pragma once

#include "gui/shell/commands.h"
#include "texts/tavo_texts.h"

#include <span>

namespace calvetta::gui {

struct MenuEntry
{
    int popup; // 0 to 8, the popups of the menu bar in order; their texts are texts 0 to 8
    Command command;
    Text text;
    const char* icon;      // a theme icon name, or empty
    bool tracking = false; // in the e-mail tracking submenu of the popup
    bool separatorBefore = false;
};

inline constexpr int kMenuPopups = 9;

std::span<const MenuEntry> MenuTable();

} // namespace calvetta::gui
