#include "members/member_dialog.h"

#include "members/member_model.h"
#include "texts/members_texts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvetta::members {

namespace {

constexpr int kLongestValue = 250;     // the member table's text columns hold no more
constexpr int kAddressEditWidth = 320; // pixels: room for a long address

struct StatusChoice
{
    storage::MemberStatus status;
    Text text;
};
const StatusChoice kStatusChoices[] = {
    {storage::MemberStatus::Active, Text::StatusSubscribed},
    {storage::MemberStatus::Removed, Text::StatusRemoved},
    {storage::MemberStatus::Returned, Text::StatusReturned},
    {storage::MemberStatus::AwaitingConfirmation, Text::StatusAwaitingConfirmation},
};

} // namespace

MemberDialog::MemberDialog(const storage::LanguageTexts& texts, const QStringList& fieldNames,
                           const MemberInput& member, bool adding, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("memberDialog"));
    setWindowTitle(texts[adding ? Text::AddMemberTitle : Text::ChangeMemberTitle]);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_address = new QLineEdit(member.address);
    m_address->setObjectName(QStringLiteral("addressEdit"));
    m_address->setMaxLength(kLongestValue);
    m_address->setMinimumWidth(kAddressEditWidth);
    form->addRow(texts[Text::AddressLabel], m_address);
    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("statusCombo"));
    for (const StatusChoice& choice : kStatusChoices) {
        m_status->addItem(texts[choice.text], static_cast<int>(choice.status));
        if (choice.status == member.status)
            m_status->setCurrentIndex(m_status->count() - 1);
    }
    // A status that is no choice (one the service alone sets) stays as it is unless changed.
    if (m_status->findData(static_cast<int>(member.status)) < 0) {
        m_status->addItem(MemberModel::StatusText(texts, static_cast<std::int32_t>(member.status)),
                          static_cast<int>(member.status));
        m_status->setCurrentIndex(m_status->count() - 1);
    }
    form->addRow(texts[Text::StatusLabel], m_status);
    layout->addLayout(form);

    if (!fieldNames.isEmpty()) {
        auto* group = new QGroupBox(texts[Text::FieldsHeading]);
        auto* fields = new QFormLayout(group);
        for (int i = 0; i < fieldNames.size(); ++i) {
            auto* edit = new QLineEdit(member.fields.value(i));
            edit->setObjectName(QStringLiteral("fieldEdit%1").arg(i));
            edit->setMaxLength(kLongestValue);
            fields->addRow(fieldNames[i] + QLatin1Char(':'), edit);
            m_fields.push_back(edit);
        }
        layout->addWidget(group);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(texts[Text::OkButton]);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(texts[Text::CancelButton]);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

MemberInput MemberDialog::member() const
{
    MemberInput member;
    member.address = m_address->text();
    member.status = static_cast<storage::MemberStatus>(m_status->currentData().toInt());
    for (const QLineEdit* edit : m_fields)
        member.fields << edit->text().trimmed();
    return member;
}

} // namespace calvetta::members
