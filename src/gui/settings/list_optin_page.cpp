#include "gui/settings/list_optin_page.h"

#include "gui/settings/list_own_message.h"
#include "gui/settings/list_responders_page.h"
#include "gui/shell/app_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace calvetta::gui {

namespace {

constexpr int kDoubleOptIn = 1;

} // namespace

ListProp6::ListProp6(AppState& state, ListSheetValues& values, QWidget* parent)
    : ListSheetPage(state, values, "listOptInPage", parent), m_method(MakeChoices("optInList")),
      m_useDefault(MakeCheckBox(Text::ConfirmationDefaultBox, "confirmationDefaultBox")),
      m_useOwn(MakeCheckBox(Text::ConfirmationOwnBox, "confirmationOwnBox")),
      m_edit(MakeButton(Text::EditConfirmationMessage, "confirmationEditButton"))
{
    m_method->addItem(state.texts[Text::SingleOptIn]);
    m_method->addItem(state.texts[Text::DoubleOptIn]);

    AddSection(Text::OptInHeader);
    AddRow(Text::OptInMethodLabel, m_method);
    AddSection(Text::SingleOptInHeader);
    AddNote(Text::SingleOptInExplanation);
    AddSection(Text::DoubleOptInHeader);
    AddNote(Text::DoubleOptInExplanation);
    AddNote(Text::ConfirmationMessageLabel);
    AddRow(m_useDefault);
    auto* own = new QHBoxLayout;
    own->addWidget(m_useOwn);
    own->addStretch(1);
    own->addWidget(m_edit);
    AddRow(own);
    EndWithHelp(Text::ListOptInHelp, Text::ListOptInHelpAddress);

    connect(m_method, &QComboBox::activated, this, &ListProp6::ApplyOptInRule);
    connect(m_useDefault, &QCheckBox::clicked, this, &ListProp6::DefaultChosen);
    connect(m_useOwn, &QCheckBox::clicked, this, &ListProp6::OwnChosen);
    connect(m_edit, &QPushButton::clicked, this,
            [this] { EditOwnMessage(m_state, m_values.listId, ListMessage::Confirmation); });
}

void ListProp6::Initialise()
{
    m_method->setCurrentIndex(m_values.doubleOptIn == kDoubleOptIn ? kDoubleOptIn : 0);
    m_useDefault->setChecked(m_values.defaultConfirmation);
    m_useOwn->setChecked(m_values.ownConfirmation);
    ApplyOptInRule();
}

void ListProp6::ApplyOptInRule()
{
    // A linked list's subscriptions are not made here, so no confirmation is asked for.
    const bool asks = m_method->currentIndex() == kDoubleOptIn && !m_values.linked;
    m_useDefault->setEnabled(asks);
    m_useOwn->setEnabled(asks);
    m_edit->setEnabled(asks && m_useOwn->isChecked());
}

void ListProp6::DefaultChosen()
{
    m_useDefault->setChecked(true);
    m_useOwn->setChecked(false);
    ApplyOptInRule();
}

void ListProp6::OwnChosen()
{
    ProvideOwnMessage(m_state.dataFolder(), m_values.listId, ListMessage::Confirmation);
    m_useOwn->setChecked(true);
    m_useDefault->setChecked(false);
    ApplyOptInRule();
}

void ListProp6::Read()
{
    m_values.doubleOptIn = m_method->currentIndex();
    m_values.defaultConfirmation = m_useDefault->isChecked();
    m_values.ownConfirmation = m_useOwn->isChecked();
}

} // namespace calvetta::gui
