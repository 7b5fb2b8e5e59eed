// The two small dialogs of the design panel's strip: the address of a link, and the source of an
// image (a file of this machine, which is embedded when the message is sent, or an address on the web).
#pragma once

#include "editor/window/editor_context.h"

#include <optional>

#include <QString>

class QWidget;

namespace calvetta::editor {

// "Insert Link": the address, prefilled with "http://"; OK is possible once the address was edited
// and is not empty. Nothing when cancelled.
std::optional<QString> AskLinkAddress(EditorContext& context, QWidget* owner);

// "Insert Image": an image file (a local path; network shares are refused) or an address of at least
// 15 characters. Nothing when cancelled.
std::optional<QString> AskImageSource(EditorContext& context, QWidget* owner);

// Whether `path` names a network share, whose images the message cannot carry.
bool IsNetworkSharePath(const QString& path);

} // namespace calvetta::editor
