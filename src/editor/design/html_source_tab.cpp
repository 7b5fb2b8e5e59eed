// Placeholder that lets the program link until this piece is built.
#include "editor/design/html_source_tab.h"

namespace calvetta::editor {

HtmlSourceTab::HtmlSourceTab(EditorWorkspace&, QWidget* parent) : QWidget(parent)
{}
QString HtmlSourceTab::source() const
{
    return {};
}
void HtmlSourceTab::SetSource(const QString&)
{}
QString HtmlSourceTab::baseFile() const
{
    return {};
}
void HtmlSourceTab::SetBaseFile(const QString&)
{}
void HtmlSourceTab::SetSourceModeCheck(bool)
{}
QString HtmlSourceTab::EmbedImages(const QString& html)
{
    return html;
}
void HtmlSourceTab::OnImportHtml()
{}
void HtmlSourceTab::FocusSource()
{}
void HtmlSourceTab::DisableEditing()
{}

} // namespace calvetta::editor
