// The tests of the dispatcher's rules, apart from what the rules then do: the texts that every rule
// reads off a message, which client a message comes from and with which password, and whether it
// confirms a subscription, asks for one or asks to be removed. All are free of side effects.
#pragma once

#include "service/mailbox/pass_context.h"

#include <QString>

namespace calvetta::service {

struct MessageTexts
{
    QString subject;       // trimmed; case and inner spaces kept
    QString subjectKey;    // upper case, trimmed, without spaces
    QString shortKey;      // the key without a two-letter reply prefix ("RE:"), for remove requests
    QString sender;        // the bare lower-case address of the From value, or empty
    QString addKeyword;    // SUBJECTADD as a key
    QString removeKeyword; // SUBJECTREMOVE as a key
};

MessageTexts DeriveTexts(const storage::CListRecord& list, const QString& from, const QString& subject);

enum class ClientRequest
{
    None,
    ListMessage, // the subject holds the send password
    TestMessage, // the subject holds the test password
};

struct ClientMatch
{
    ClientRequest request = ClientRequest::None;
    const ListClient* client = nullptr;
    QString subject; // the subject without the password, trimmed at both ends
};

// The first client whose address is the sender's and whose send or test password the subject holds
// (exact case). An empty password matches no subject.
ClientMatch RecogniseClient(const std::vector<ListClient>& clients, const MessageTexts& texts);

// A reply to the double opt-in request: the subject key holds the sender's "A" tag, on a double opt-in
// list with its own member table.
bool ConfirmsSubscription(const storage::CListRecord& list, const MessageTexts& texts);
// Subject keys that begin with the list's keyword; a linked list takes no subscribe requests.
bool AsksToSubscribe(const storage::CListRecord& list, const MessageTexts& texts);
bool AsksToBeRemoved(const MessageTexts& texts);

} // namespace calvetta::service
