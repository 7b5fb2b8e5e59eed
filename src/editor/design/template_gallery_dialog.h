// The gallery of design templates: the list of the program folder's templates with the preview of the
// one selected, the colour legend of the "-Clean" templates, the three options, and "Import Custom" for
// any HTML page of the user's own.
#pragma once

#include "editor/design/template_catalogue.h"
#include "editor/design/template_gallery.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace calvetta::editor {

class TemplateGallery : public QDialog
{
    Q_OBJECT
public:
    // Lists the templates of `templatesFolder`; the source-mode box starts as `sourceMode`, the
    // unsubscribe box checked and the info box clear. Nothing is selected yet.
    TemplateGallery(EditorContext& context, const QString& templatesFolder, bool sourceMode,
                    QWidget* parent = nullptr);

    // What the dialog returns after OK, a double click or Import Custom: the file (empty when nothing
    // was chosen) and the three boxes.
    TemplateChoice choice() const;
    const std::vector<TemplateEntry>& templates() const { return m_templates; }

    void accept() override;

private:
    void BuildControls();
    void SetTexts();
    void FillList();
    void OnSelectionChanged();
    void OnDoubleClicked();
    void OnImportCustom();
    void ShowLegend(bool shown);

    EditorContext& m_context;
    std::vector<TemplateEntry> m_templates;
    TemplateChoice m_choice;

    QLabel* m_header = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_intro = nullptr;
    QLabel* m_kinds = nullptr;
    QPushButton* m_importButton = nullptr;
    QCheckBox* m_sourceModeCheck = nullptr;
    QList<QWidget*> m_legend; // the three swatches and their labels
    QList<QLabel*> m_legendLabels;
    QTreeWidget* m_list = nullptr;
    QLabel* m_preview = nullptr;
    QCheckBox* m_infoCheck = nullptr;
    QCheckBox* m_unsubscribeCheck = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace calvetta::editor
