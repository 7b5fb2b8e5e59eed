// "Link clicked": the target of a link clicked in the preview, which opens it only when asked.
#pragma once

#include "editor/window/editor_context.h"

#include <QDialog>

class QWidget;

namespace calvetta::editor {

void ShowLinkInfo(EditorContext& context, const QString& url, QWidget* owner);

// The dialog itself: the address in a read-only field, Open (hands it to the desktop) and Cancel, the
// default, so that Enter never opens a link by accident.
class LinkInfoDialog : public QDialog
{
    Q_OBJECT
public:
    LinkInfoDialog(EditorContext& context, const QString& url, QWidget* owner);

private:
    void OpenLink();

    EditorContext& m_context;
    QString m_url;
};

} // namespace calvetta::editor
