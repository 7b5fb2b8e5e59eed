#include "editor/sending/link_info_dialog.h"

#include "texts/editor_texts.h"
#include "widgets/fonts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetta::editor {

void ShowLinkInfo(EditorContext& context, const QString& url, QWidget* owner)
{
    LinkInfoDialog dialog(context, url, owner);
    dialog.exec();
}

LinkInfoDialog::LinkInfoDialog(EditorContext& context, const QString& url, QWidget* owner)
    : QDialog(owner), m_context(context), m_url(url)
{
    setObjectName(QStringLiteral("linkInfoDialog"));
    setWindowTitle(context.texts[Text::LinkInfoCaption]);
    auto* label = new QLabel(context.texts[Text::LinkInfoLabel], this);
    label->setWordWrap(true);
    auto* address = new QLineEdit(url, this);
    address->setObjectName(QStringLiteral("linkAddressEdit"));
    address->setReadOnly(true);
    address->setCursorPosition(0);
    label->setBuddy(address);

    auto* buttons = new QDialogButtonBox(this);
    auto* open = buttons->addButton(context.texts[Text::LinkInfoOpen], QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("openLinkButton"));
    open->setAutoDefault(false);
    auto* cancel = buttons->addButton(context.texts[Text::LinkInfoCancel], QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setDefault(true);
    connect(open, &QPushButton::clicked, this, &LinkInfoDialog::OpenLink);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget* control : std::initializer_list<QWidget*>{label, address, open, cancel})
        control->setFont(context.fonts.dialog);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(address);
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 72);
}

void LinkInfoDialog::OpenLink()
{
    m_context.OpenAddress(m_url, this);
    accept();
}

} // namespace calvetta::editor
