#include "gui/settings/client_account_sheet.h"

#include "gui/settings/settings_page.h"
#include "gui/shell/app_state.h"
#include "gui/tabs/client_accounts.h"
#include "gui/tabs/task_texts.h"

#include <functional>

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace calvetta::gui {

namespace {

constexpr int kNameLength = 200;
constexpr int kAddressLength = 100;
constexpr int kDescriptionLength = 200;
constexpr int kPasswordLength = 30;
// Wide enough for a long address and for the notes to read as sentences, not as columns of words.
constexpr int kSheetCharacters = 72;

class AccountPage : public SettingsPage
{
public:
    AccountPage(AppState& state, const char* name, Text heading) : SettingsPage(state, name, heading) {}
    virtual void Take(AccountEdits& edits) const = 0;

protected:
    void EndPage() { EndWithHelp(Text::AccountHelp, Text::AccountHelpAddress); }
};

class UserProp1 : public AccountPage
{
public:
    UserProp1(AppState& state, const AccountEdits& edits, const QString& listText)
        : AccountPage(state, "accountPage", Text::AccountHeading)
    {
        m_name = AddTextField(Text::AccountNameLabel, "nameEdit", edits.name, kNameLength);
        AddNote(Text::AccountNameNote);
        AddSpacing();
        m_email = AddTextField(Text::AccountAddressLabel, "emailEdit", edits.email, kAddressLength);
        AddNote(Text::AccountAddressNote);
        AddSpacing();
        m_description = AddTextField(Text::AccountDescriptionLabel, "descriptionEdit", edits.description,
                                     kDescriptionLength);
        AddNote(Text::AccountDescriptionNote);
        AddSpacing();
        AddReadOnlyField(Text::AccountListLabel, "listText", listText);
        for (const Text note : {Text::AccountListNote, Text::AccountListFixed, Text::AccountWizardNote})
            AddNote(note);
        EndPage();
    }

    void Take(AccountEdits& edits) const override
    {
        edits.name = m_name->text();
        edits.email = m_email->text();
        edits.description = m_description->text();
    }

private:
    QLineEdit *m_name, *m_email, *m_description;
};

class UserProp2 : public AccountPage
{
public:
    // `requested` runs once the service has been asked to mail the instructions again.
    UserProp2(AppState& state, const AccountEdits& edits, const QString& userId,
              std::function<void()> requested)
        : AccountPage(state, "passwordsPage", Text::PasswordsHeading), m_userId(userId),
          m_requested(std::move(requested))
    {
        m_send =
            AddTextField(Text::SendPasswordLabel, "sendPasswordEdit", edits.sendPassword, kPasswordLength);
        AddNote(Text::SendPasswordNote);
        AddSpacing();
        m_test =
            AddTextField(Text::TestPasswordLabel, "testPasswordEdit", edits.testPassword, kPasswordLength);
        AddNote(Text::TestPasswordNote);
        AddNote(Text::PasswordsLimitNote);
        AddSpacing();
        AddNote(Text::ResendNote);
        QPushButton* resend = AddButton(Text::ResendButton, "resendButton", "mail-send");
        EndPage();
        connect(resend, &QPushButton::clicked, this, [this] { OnResendInstruction(); });
    }

    void Take(AccountEdits& edits) const override
    {
        edits.sendPassword = m_send->text();
        edits.testPassword = m_test->text();
    }

private:
    // Written at once, whatever the sheet's end: the request is not one of the sheet's edits.
    void OnResendInstruction()
    {
        db::Connection* database = m_state.database();
        if (!database) {
            m_state.dialogs.ShowInfo(this, QStringLiteral("Error"),
                                     QStringLiteral("Cannot open table TAVO9_USERS"));
            return;
        }
        QString reason;
        try {
            if (!RequestInstructionMessage(*database, m_userId))
                reason = m_state.texts[Text::AccountGone];
        } catch (const db::DatabaseError& error) {
            reason = error.message();
        }
        if (reason.isEmpty()) {
            m_requested();
            m_state.dialogs.ShowInfo(this, m_state.texts[Text::InstructionRequestedCaption],
                                     m_state.texts[Text::InstructionRequested]);
        } else
            m_state.dialogs.ShowError(this, m_state.texts[Text::InstructionRequestedCaption],
                                      m_state.texts.Format(Text::InstructionNotRequested, {reason}));
    }

    QString m_userId;
    std::function<void()> m_requested;
    QLineEdit *m_send, *m_test;
};

class UserProp3 : public AccountPage
{
public:
    UserProp3(AppState& state, const AccountEdits& edits)
        : AccountPage(state, "accountOptionsPage", Text::AccountOptionsHeading)
    {
        m_enabled = AddCheckBox(Text::EnableUserBox, "enableUserBox", edits.enabled);
        AddNote(Text::EnableUserNote);
        AddSpacing();
        m_confirmation = AddCheckBox(Text::ConfirmationBox, "confirmationBox", edits.confirmation);
        AddNote(Text::ConfirmationNote);
        AddSpacing();
        m_report = AddCheckBox(Text::ReportBox, "reportBox", edits.report);
        AddNote(Text::ReportNote);
        EndPage();
    }

    // A pending instruction message means an enabled account.
    void ShowEnabled() { m_enabled->setChecked(true); }

    void Take(AccountEdits& edits) const override
    {
        edits.enabled = m_enabled->isChecked();
        edits.confirmation = m_confirmation->isChecked();
        edits.report = m_report->isChecked();
    }

private:
    QCheckBox *m_enabled, *m_confirmation, *m_report;
};

} // namespace

void EditClientAccount(AppState& state, const QString& userId)
{
    db::Connection* database = state.database();
    std::optional<storage::UserRow> client;
    try {
        if (database)
            client = ReadClientAccount(*database, userId);
    } catch (const db::DatabaseError&) {
        database = nullptr;
    }
    if (!database) {
        state.Log(state.texts[Text::AccountCannotRead]);
        return;
    }
    if (!client)
        return;

    AppState::PollPause pause(state);
    AccountEdits edits = EditsOf(*client);
    const QString listText = ListText(state.lists, client->LISTID);
    PropertySheet sheet(state.texts.Format(Text::AccountSheetCaption, {client->USERNAME}), state.mainWindow);
    sheet.setObjectName(QStringLiteral("clientAccountSheet"));
    sheet.setMinimumWidth(sheet.fontMetrics().averageCharWidth() * kSheetCharacters);
    // A resend has already stored the pending status (9) and so enabled the account: OK then keeps it
    // unless the user unticks "Enable User" afterwards.
    std::int32_t statusWhenOpened = client->USTATUS;
    auto* options = new UserProp3(state, edits);
    const auto requested = [&statusWhenOpened, options] {
        statusWhenOpened = kInstructionPendingStatus;
        options->ShowEnabled();
    };
    const std::pair<AccountPage*, Text> pages[] = {
        {new UserProp1(state, edits, listText), Text::AccountTitle},
        {new UserProp2(state, edits, userId, requested), Text::PasswordsTitle},
        {options, Text::AccountOptionsTitle},
    };
    for (const auto& [page, title] : pages)
        sheet.AddPage(page, state.texts[title]);
    if (sheet.exec() != QDialog::Accepted)
        return;

    for (const auto& [page, title] : pages)
        page->Take(edits);
    // Logged as saved only once the row holds the edits.
    QString reason;
    try {
        if (!StoreClientAccount(*database, userId, client->LISTID, edits, statusWhenOpened))
            reason = state.texts[Text::AccountGone];
    } catch (const db::DatabaseError& error) {
        reason = error.message();
    }
    if (reason.isEmpty())
        state.Log(state.texts.Format(Text::AccountSaved, {edits.email, listText}));
    else
        state.ShowError(state.texts[Text::AccountSettingsCaption],
                        state.texts.Format(Text::AccountNotSaved, {edits.email, reason}));
}

} // namespace calvetta::gui
