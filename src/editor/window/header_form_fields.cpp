// The header form's head: the list with its From line and fields, the recipient's name and its rules,
// and the insertion of a field placeholder where the user asks for it.
#include "editor/design/design_panel.h"
#include "editor/design/html_source_tab.h"
#include "editor/sending/preview_panel.h"
#include "editor/window/header_form.h"
#include "editor/window/text_panel.h"
#include "texts/editor_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace calvetta::editor {

namespace {

const QString kEmailField = QStringLiteral("[EMAIL]");

} // namespace

QStringList FieldPlaceholders(const storage::CListRecord& list)
{
    QStringList fields;
    const bool ownTable = list.ext.kind == 0;
    if (ownTable)
        fields << kEmailField;
    for (const QString& name : list.ext.fieldNames)
        fields << (!ownTable && name == list.ext.emailColumn ? kEmailField
                                                             : QLatin1Char('[') + name + QLatin1Char(']'));
    fields.sort(Qt::CaseInsensitive);
    return fields;
}

QString CleanToName(const QString& typed)
{
    QString name = typed;
    name.remove(kEmailField);
    for (const QChar unwanted : {u'<', u'>', u'@', u'"'})
        name.remove(unwanted);
    return name;
}

QString ToFormOf(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("<[EMAIL]>");
    return (QLatin1Char('"') + name + QLatin1String("\" <[EMAIL]>")).trimmed();
}

int HeaderForm::listIndex() const
{
    return m_list->currentIndex();
}

const storage::CListRecord* HeaderForm::selectedList() const
{
    const int index = listIndex();
    const auto& lists = m_context.lists.records();
    if (index < 0 || index >= static_cast<int>(lists.size()))
        return nullptr;
    return &lists[index];
}

void HeaderForm::ShowHead(const QString& subject, const QString& description, const QString& toForm)
{
    m_subject->setText(subject);
    m_description->setText(description);
    m_toForm->setText(toForm);
    QString name = toForm;
    name.remove(QLatin1String("<[EMAIL]>")).remove(kEmailField).remove(QLatin1Char('"'));
    m_toName->setText(name.trimmed());
    OnToChanged(m_toName->text()); // also when the name did not change
}

QString HeaderForm::subject() const
{
    return m_subject->text();
}

QString HeaderForm::description() const
{
    return m_description->text();
}

QString HeaderForm::toForm() const
{
    return m_toForm->text();
}

int HeaderForm::ChooseListOf(const QString& listId)
{
    int found = -1;
    const auto& lists = m_context.lists.records();
    for (int index = 0; index < static_cast<int>(lists.size()); ++index) {
        if (lists[index].main.identifier == listId)
            found = index; // the last match wins
    }
    m_list->setCurrentIndex(found);
    if (found >= 0)
        ShowListFields(lists[found]);
    const int email = m_fields->findText(kEmailField);
    if (email >= 0)
        m_fields->setCurrentIndex(email);
    return found;
}

void HeaderForm::ShowListFields(const storage::CListRecord& list)
{
    m_senderName->setText(list.main.friendlyName);
    m_fromLine->setText(QStringLiteral("\"%1\" <%2>").arg(list.main.friendlyName, list.main.address));
    m_fields->clear();
    m_fields->addItems(FieldPlaceholders(list));
    m_fields->setCurrentIndex(m_fields->findText(kEmailField));
}

void HeaderForm::OnListChanged(int)
{
    m_context.MarkModified();
    const storage::CListRecord* list = selectedList();
    if (!list)
        return;
    ShowListFields(*list);
    // A name typed for the old list's members goes with it.
    m_toName->clear();
    OnToChanged({});
    if (m_current == EditorTab::TextPreview || m_current == EditorTab::HtmlPreview) {
        PutHeadIntoMessage();
        m_workspace.preview->ListChanged();
    }
}

void HeaderForm::PutHeadIntoMessage()
{
    m_workspace.message.m_strSubject = m_subject->text();
    m_workspace.message.m_strToForm = m_toForm->text();
}

void HeaderForm::OnToChanged(const QString& typed)
{
    m_context.MarkModified();
    const QString name = CleanToName(typed);
    m_toForm->setText(ToFormOf(name));
    if (name == typed)
        return;
    {
        const QSignalBlocker quiet(m_toName);
        m_toName->setText(name);
        m_toName->end(false);
    }
    m_context.dialogs.ShowInfo(this, m_context.texts[Text::ToNameCaption],
                               m_context.texts[Text::ToNameCleaned]);
}

void HeaderForm::InsertField(Field target)
{
    m_context.MarkModified();
    const QString placeholder = m_fields->currentText();
    switch (target) {
    case Field::Subject:
        m_subject->insert(placeholder);
        break;
    case Field::To:
        m_toName->insert(placeholder); // its change runs the name's rules
        break;
    case Field::Content:
        InsertFieldInContent(placeholder);
        break;
    }
}

// Through the clipboard, as a paste would put it there: the user can paste the field again elsewhere.
void HeaderForm::InsertFieldInContent(const QString& placeholder)
{
    switch (m_current) {
    case EditorTab::Text:
        QApplication::clipboard()->setText(placeholder);
        m_workspace.text->PasteText(placeholder);
        break;
    case EditorTab::Design:
        QApplication::clipboard()->setText(placeholder);
        m_workspace.design->PasteText(placeholder);
        break;
    case EditorTab::Source: {
        QApplication::clipboard()->setText(placeholder);
        m_workspace.source->FocusSource();
        QWidget* focused = QApplication::focusWidget();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(focused))
            plain->insertPlainText(placeholder);
        else if (auto* rich = qobject_cast<QTextEdit*>(focused))
            rich->insertPlainText(placeholder);
        break;
    }
    default:
        break; // the previews and the attachments take no text
    }
}

} // namespace calvetta::editor
