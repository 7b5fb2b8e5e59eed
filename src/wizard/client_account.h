// Creating a client account from the client sheet: a person who may send mailings to one list by
// e-mail, proving it with a password in the subject line. The row is written whole or refused with its
// reason; nothing is written before Finish.
#pragma once

#include "storage/records.h"
#include "wizard/list_creation.h"

#include <vector>

namespace calvetta::wizard {

struct ClientDraft
{
    QString listId;   // the chosen list
    QString listName; // its name, to choose it again when the page is shown anew
    QString name;
    QString email; // stored as typed
    QString description;
    QString sendPassword; // the subject password for a mailing
    QString testPassword; // and for a test message
    bool enabled = true;
    bool sendConfirmation = true;
    bool sendReport = true;

    // Next is offered once a list is chosen and the client has a name and an address; nothing is
    // trimmed, the description is optional.
    bool Complete() const
    {
        return !listId.isEmpty() && !listName.isEmpty() && !email.isEmpty() && !name.isEmpty();
    }
};

struct SubjectPasswords
{
    QString send; // "S" and upper-case hexadecimal
    QString test; // "TP" and upper-case hexadecimal
};

// New default passwords, each from the product of three values of the system's secure generator: the
// form of the passwords is kept, but no one can foresee them from the time the sheet was opened.
SubjectPasswords DefaultSubjectPasswords();

struct ListChoice
{
    QString listId;
    QString name;
};

// The lists that a client may be given, in the order of the list chain; empty when the table cannot be
// read.
std::vector<ListChoice> LoadListChoices(db::Connection& connection, const QString& localSettingsPath);

// The index of the chosen list, to choose it again when the page is shown anew: the list of that
// identifier, else (when the identifier is not known) the list of exactly that name; -1 when it is gone.
// Two lists of one name stay apart, and a name that begins another list's name chooses only its own.
int ChoiceIndexOf(const std::vector<ListChoice>& choices, const ListChoice& chosen);

// The client row of the draft, its address and passwords scrambled with the list's LISTID.
storage::UserRow BuildClientRow(const ClientDraft& draft, const QString& userId);

CreationOutcome CreateClientAccount(db::Connection& connection, const ClientDraft& draft,
                                    const QString& userId);

// The whole Finish: opens DBLINK of local9.brenik, adds the row under a new identifier and, when it was
// added, asks the main program to refresh its views.
CreationOutcome FinishClientAccount(const QString& localSettingsPath, const ClientDraft& draft);

} // namespace calvetta::wizard
