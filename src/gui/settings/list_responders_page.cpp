#include "gui/settings/list_responders_page.h"

#include "gui/shell/app_state.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace calvetta::gui {

namespace {

struct ResponderTexts
{
    Text heading, enable, useDefault, useOwn, edit;
    ListMessage message;
    const char* name;
};
// In the order of Responder.
constexpr ResponderTexts kResponders[kResponderCount] = {
    {Text::SubscribeResponderHeader, Text::SubscribeResponderBox, Text::SubscribeDefaultBox,
     Text::SubscribeOwnBox, Text::EditSubscribeMessage, ListMessage::Subscribe, "subscribe"},
    {Text::RemoveResponderHeader, Text::RemoveResponderBox, Text::RemoveDefaultBox, Text::RemoveOwnBox,
     Text::EditRemoveMessage, ListMessage::Remove, "remove"},
    {Text::ErrorResponderHeader, Text::ErrorResponderBox, Text::ErrorDefaultBox, Text::ErrorOwnBox,
     Text::EditErrorMessage, ListMessage::Error, "error"},
};

} // namespace

void EditOwnMessage(AppState& state, const QString& listId, ListMessage message)
{
    // Without a default message to copy, the editor still opens on the own path and saves a new one there.
    const QString own = ProvideOwnMessage(state.dataFolder(), listId, message);
    state.RunOwnProgram(QStringLiteral("tavoeditor"), {QStringLiteral("-MSG"), own});
}

ListProp5::ListProp5(AppState& state, ListSheetValues& values, QWidget* parent)
    : ListSheetPage(state, values, "listRespondersPage", parent)
{
    for (int responder = 0; responder < kResponderCount; ++responder) {
        const ResponderTexts& texts = kResponders[responder];
        Group& group = m_groups[responder];
        const QByteArray name(texts.name);
        group.enabled = MakeCheckBox(texts.enable, (name + "ResponderBox").constData());
        group.useDefault = MakeCheckBox(texts.useDefault, (name + "DefaultBox").constData());
        group.useOwn = MakeCheckBox(texts.useOwn, (name + "OwnBox").constData());
        group.edit = MakeButton(texts.edit, (name + "EditButton").constData());

        AddSection(texts.heading);
        AddRow(group.enabled);
        AddRow(group.useDefault);
        auto* own = new QHBoxLayout;
        own->addWidget(group.useOwn);
        own->addStretch(1);
        own->addWidget(group.edit);
        AddRow(own);

        connect(group.enabled, &QCheckBox::clicked, this, &ListProp5::ApplyResponderRule);
        connect(group.useDefault, &QCheckBox::clicked, this, [this, responder] { DefaultChosen(responder); });
        connect(group.useOwn, &QCheckBox::clicked, this, [this, responder] { OwnChosen(responder); });
        connect(group.edit, &QPushButton::clicked, this, [this, responder] { EditOwn(responder); });
    }
    EndWithHelp(Text::ListRespondersHelp, Text::ListRespondersHelpAddress);
}

void ListProp5::Initialise()
{
    for (int responder = 0; responder < kResponderCount; ++responder) {
        const ResponderChoice& choice = m_values.responders[responder];
        m_groups[responder].enabled->setChecked(choice.enabled);
        m_groups[responder].useDefault->setChecked(choice.useDefault);
        m_groups[responder].useOwn->setChecked(choice.useOwn);
    }
    ApplyResponderRule();
}

void ListProp5::ApplyResponderRule()
{
    for (Group& group : m_groups) {
        const bool enabled = group.enabled->isChecked();
        group.useDefault->setEnabled(enabled);
        group.useOwn->setEnabled(enabled);
        group.edit->setEnabled(enabled && group.useOwn->isChecked());
    }
    // Members of a linked list do not subscribe by mail, so there is nothing to answer.
    if (m_values.linked) {
        Group& subscribe = m_groups[static_cast<int>(Responder::Subscribe)];
        for (QWidget* control :
             {static_cast<QWidget*>(subscribe.enabled), static_cast<QWidget*>(subscribe.useDefault),
              static_cast<QWidget*>(subscribe.useOwn), static_cast<QWidget*>(subscribe.edit)})
            control->setEnabled(false);
    }
}

void ListProp5::DefaultChosen(int responder)
{
    Group& group = m_groups[responder];
    group.useOwn->setChecked(false);
    group.useDefault->setChecked(true);
    group.edit->setEnabled(false);
}

void ListProp5::OwnChosen(int responder)
{
    ProvideOwnMessage(m_state.dataFolder(), m_values.listId, kResponders[responder].message);
    Group& group = m_groups[responder];
    group.useOwn->setChecked(true);
    group.useDefault->setChecked(false);
    group.edit->setEnabled(true);
}

void ListProp5::EditOwn(int responder)
{
    EditOwnMessage(m_state, m_values.listId, kResponders[responder].message);
}

void ListProp5::Read()
{
    for (int responder = 0; responder < kResponderCount; ++responder)
        m_values.responders[responder] = {m_groups[responder].enabled->isChecked(),
                                          m_groups[responder].useDefault->isChecked(),
                                          m_groups[responder].useOwn->isChecked()};
}

} // namespace calvetta::gui
