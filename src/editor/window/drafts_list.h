// "Drafts": the saved messages of the data folder's msg folder whose head is complete, with subject,
// list and description, to choose one to open; or, by its second button, the wish to open an HTML file
// instead.
#pragma once

#include "editor/window/editor_context.h"

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTreeWidget;

namespace calvetta::editor {

class DraftsList : public QDialog
{
    Q_OBJECT
public:
    DraftsList(EditorContext& context, QWidget* parent = nullptr);

    // The chosen draft's full path, after the dialog was accepted.
    QString chosenPath() const { return m_chosen; }
    // Whether the dialog was ended by the button that asks for an HTML file.
    bool alternativeChosen() const { return m_alternative; }

    QTreeWidget* list() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void LoadRow(int row);
    void LoadSelectedRow();

    EditorContext& m_context;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_load = nullptr;
    QStringList m_paths; // entry i belongs to row i
    QString m_chosen;
    bool m_alternative = false;
};

} // namespace calvetta::editor
