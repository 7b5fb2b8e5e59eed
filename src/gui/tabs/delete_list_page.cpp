#include "gui/tabs/delete_list_page.h"

#include "texts/tavo_texts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace calvetta::gui {

namespace {

QLineEdit* ReadOnlyText(const QString& value, const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(value, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setCursorPosition(0);
    return edit;
}

} // namespace

DeleteList1::DeleteList1(AppState& state, const ListToDelete& list, QWidget* parent)
    : QWizardPage(parent), m_state(state)
{
    setObjectName(QStringLiteral("deleteListPage"));
    setTitle(state.texts[Text::DeleteListPageTitle]);
    setSubTitle(state.texts[Text::DeleteListPageSubtitle]);

    struct Field
    {
        Text label;
        QString value;
        const char* name;
    };
    const Field fields[] = {
        {Text::DeleteListNameLabel, list.name, "listNameText"},
        {Text::DeleteListMembersLabel, QString::number(list.members), "membersText"},
        {Text::DeleteListAddressLabel, list.address, "listAddressText"},
        {Text::DeleteListTypeLabel,
         list.kind == 1 ? state.texts[Text::LinkedListType] : state.texts[Text::RegularListType],
         "listTypeText"},
        {Text::DeleteListDescriptionLabel, list.description, "descriptionText"},
    };
    auto* form = new QFormLayout;
    for (const Field& field : fields) {
        auto* label = new QLabel(state.texts[field.label], this);
        QLineEdit* edit = ReadOnlyText(field.value, field.name, this);
        label->setBuddy(edit);
        form->addRow(label, edit);
    }

    m_clients = new QCheckBox(state.texts[Text::DeleteListClientsBox], this);
    m_clients->setObjectName(QStringLiteral("deleteClientsBox"));
    m_clients->setChecked(true);
    m_statistics = new QCheckBox(state.texts[Text::DeleteListStatsBox], this);
    m_statistics->setObjectName(QStringLiteral("deleteStatsBox"));
    m_statistics->setChecked(true);
    m_confirm = new QCheckBox(state.texts[Text::DeleteListConfirmBox], this);
    m_confirm->setObjectName(QStringLiteral("confirmDeleteBox"));
    QFont bold = m_confirm->font();
    bold.setBold(true);
    m_confirm->setFont(bold);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(12);
    layout->addWidget(m_clients);
    layout->addWidget(m_statistics);
    layout->addSpacing(12);
    layout->addWidget(m_confirm);
    layout->addStretch(1);
    setFinalPage(true);
}

DeletionChoices DeleteList1::choices() const
{
    return {m_clients->isChecked(), m_statistics->isChecked()};
}

bool DeleteList1::confirmed() const
{
    return m_confirm->isChecked();
}

bool DeleteList1::validatePage()
{
    if (confirmed())
        return true;
    m_state.dialogs.ShowInfo(this, m_state.texts[Text::ConfirmListDeletionCaption],
                             m_state.texts[Text::ConfirmListDeletion]);
    return false;
}

DeleteListWizard::DeleteListWizard(AppState& state, const ListToDelete& list, QWidget* parent)
    : QWizard(parent), m_page(new DeleteList1(state, list, this))
{
    setObjectName(QStringLiteral("deleteListWizard"));
    setWindowTitle(kProductName);
    setWizardStyle(QWizard::ModernStyle);
    setOptions(QWizard::NoBackButtonOnStartPage | QWizard::NoBackButtonOnLastPage);
    setButtonLayout({QWizard::Stretch, QWizard::FinishButton, QWizard::CancelButton});
    setPixmap(QWizard::LogoPixmap, QIcon::fromTheme(QStringLiteral("edit-delete")).pixmap(48, 48));
    addPage(m_page);
}

} // namespace calvetta::gui
