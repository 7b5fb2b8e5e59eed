// "Link clicked": the target of a link clicked in the preview, which opens it only when asked.
#pragma once

#include "editor/window/editor_context.h"

class QWidget;

namespace calvetta::editor {

void ShowLinkInfo(EditorContext& context, const QString& url, QWidget* owner);

} // namespace calvetta::editor
