#include "editor/window/attachments_panel.h"

#include "editor/window/panel_strip.h"
#include "html/file_helpers.h"
#include "texts/editor_texts.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvetta::editor {

namespace {

// Column 1 of an attachment's row; an image's row shows its content id there.
const QString kAttachment = QStringLiteral("Attachment");

struct FileType
{
    const char* extension;
    const char* type;
};

const FileType kFileTypes[] = {
    {"txt", "text/plain"},
    {"asc", "text/plain"},
    {"html", "text/html"},
    {"htm", "text/html"},
    {"stm", "text/html"},
    {"shtml", "text/html"},
    {"xml", "text/xml"},
    {"css", "text/css"},
    {"gif", "image/gif"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"jpe", "image/jpeg"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"png", "image/png"},
    {"ief", "image/ief"},
    {"xbm", "image/x-xbitmap"},
    {"wbmp", "image/vnd.wap.wbmp"},
    {"vcf", "text/directory"},
    {"mpg", "video/mpeg"},
    {"mpe", "video/mpeg"},
    {"mpeg", "video/mpeg"},
    {"mov", "video/quicktime"},
    {"qt", "video/quicktime"},
    {"avi", "video/x-msvideo"},
    {"movie", "video/x-sgi-movie"},
    {"au", "audio/basic"},
    {"snd", "audio/basic"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/x-wav"},
    {"aif", "audio/x-aiff"},
    {"aifc", "audio/x-aiff"},
    {"aiff", "audio/x-aiff"},
    {"ps", "application/postscript"},
    {"pdf", "application/pdf"},
    {"sdp", "application/sdp"},
    {"dvi", "application/x-dvi"},
    {"bin", "application/octet-stream"},
    {"exe", "application/octet-stream"},
    {"wrl", "model/vrml"},
    {"vrml", "model/vrml"},
    {"wml", "text/vnd.wap.wml"},
    {"wmlc", "application/vnd.wap.wmlc"},
    {"wmls", "text/vnd.wap.wmlscript"},
    {"wmlsc", "application/vnd.wap.wmlscriptc"},
};

QString SizeText(const QString& bytes)
{
    return bytes + QLatin1String(" Bytes");
}

// `name`, or the first of "<stem>_2.<ext>", "<stem>_3.<ext>", ... that no image of `taken` uses.
QString FreeContentId(const QString& name, const QStringList& taken)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    QString id = name;
    for (int counter = 2; taken.contains(id, Qt::CaseInsensitive); ++counter)
        id = stem + QLatin1Char('_') + QString::number(counter) + extension;
    return id;
}

} // namespace

QString AddedFileType(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString extension = name.mid(dot + 1).toLower();
    for (const FileType& each : kFileTypes) {
        if (extension == QLatin1String(each.extension))
            return QLatin1String(each.type);
    }
    return {};
}

AttachmentsPanel::AttachmentsPanel(EditorWorkspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_context(workspace.context)
{
    setObjectName(QStringLiteral("attachmentsPanel"));
    const storage::LanguageTexts& texts = m_context.texts;
    QVBoxLayout* layout = LayOutBelowButtonStrip(
        this,
        {
            {"addFileButton", "mail-attachment", texts[Text::TipAddAttachment], [this] { OnAddFile(); }},
            {"addImageButton", "insert-image", texts[Text::TipAddImage], [this] { OnAddImage(); }},
            {"removeFileButton", "list-remove", texts[Text::TipRemoveAttachment], [this] { OnRemoveFile(); }},
            {"attachmentsHelpButton", "help-contents", texts[Text::TipAttachmentsHelp],
             [this] { m_context.OpenAddress(m_context.texts[Text::AttachmentsHelpAddress], this); }, false,
             true},
        },
        m_buttons);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("attachmentsList"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFont(m_context.fonts.list);
    m_list->setHeaderLabels({texts[Text::ColumnFile], texts[Text::ColumnContentId], texts[Text::ColumnType],
                             texts[Text::ColumnSize]});
    m_list->header()->setSectionsClickable(false);
    const int widths[] = {400, 150, 150, 100};
    for (int column = 0; column < 4; ++column)
        m_list->setColumnWidth(column, widths[column]);
    layout->addWidget(m_list, 1);
}

void AttachmentsPanel::RefillRows()
{
    const storage::CTmsgMessage& message = m_workspace.message;
    m_list->clear();
    for (qsizetype i = 0; i < message.m_arrFilePath.size(); ++i)
        m_list->addTopLevelItem(new QTreeWidgetItem(
            {message.m_arrFilePath[i], kAttachment, kAttachment, SizeText(message.m_arrFileSize[i])}));
    for (qsizetype i = 0; i < message.m_arrCidPath.size(); ++i)
        m_list->addTopLevelItem(
            new QTreeWidgetItem({message.m_arrCidPath[i], message.m_arrCidId[i], message.m_arrCidType[i],
                                 SizeText(message.m_arrCidSize[i])}));
}

void AttachmentsPanel::OnAddFile()
{
    m_context.MarkModified();
    const QString path = m_context.files.OpenFile(this, m_context.texts[Text::TipAddAttachment],
                                                  QStringLiteral("All Files (*)"), {});
    if (path.isEmpty())
        return;
    const QString size = QString::number(html::FileSizeOf(path));
    m_workspace.message.AddAttachment(path, QFileInfo(path).fileName(), size);
    m_list->insertTopLevelItem(0, new QTreeWidgetItem({path, kAttachment, kAttachment, SizeText(size)}));
}

// The path keeps its case, as the file is found by it. The content id is the lower-case name, made
// unique among the message's images ("logo_2.png") when the same name is already embedded.
void AttachmentsPanel::OnAddImage()
{
    m_context.MarkModified();
    const QString path =
        m_context.files.OpenFile(this, m_context.texts[Text::TipAddImage],
                                 QStringLiteral("Image Files (*.gif *.jpg *.jpeg *.png);;All Files (*)"), {});
    if (path.isEmpty())
        return;
    const QString size = QString::number(html::FileSizeOf(path));
    const QString contentId =
        FreeContentId(QFileInfo(path).fileName().toLower(), m_workspace.message.m_arrCidId);
    const QString type = AddedFileType(path);
    m_workspace.message.AddImage(path, contentId, type, size, path);
    m_list->addTopLevelItem(new QTreeWidgetItem({path, contentId, type, SizeText(size)}));
}

void AttachmentsPanel::OnRemoveFile()
{
    m_context.MarkModified();
    const QList<QTreeWidgetItem*> chosen = m_list->selectedItems();
    if (chosen.isEmpty())
        return;
    QTreeWidgetItem* row = chosen.first();
    storage::CTmsgMessage& message = m_workspace.message;
    if (row->text(1) == kAttachment) {
        const qsizetype index = message.m_arrFilePath.indexOf(row->text(0));
        if (index < 0)
            return;
        message.RemoveAttachment(index);
    } else {
        const qsizetype index = message.m_arrCidPath.indexOf(row->text(0));
        if (index < 0)
            return;
        message.RemoveImage(index);
    }
    delete row;
}

void AttachmentsPanel::DisableEditing()
{
    for (QToolButton* button : m_buttons)
        button->setEnabled(button->objectName() == QLatin1String("attachmentsHelpButton"));
}

} // namespace calvetta::editor
