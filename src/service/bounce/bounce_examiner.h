// The returned-mail classifier as the service holds it: each list's mail session owns one examiner,
// and the returned-mail policy hands it the received messages of that list one after another. For
// each it says whether the message is returned mail, of which kind (0 to 15, see bounce_kind.h), and
// for which recipient address.
#pragma once

#include "service/bounce/outside_parties.h"

#include <mutex>

#include <QString>

namespace calvetta::mail {
class KitEmail;
}

namespace calvetta::service {

class BounceExaminer
{
public:
    explicit BounceExaminer(bounce::OutsideParties outside = {});

    // Classifies one parsed message and keeps its kind, address and report text until the next call.
    // False, keeping the results of the last message, when no message is given or it holds no parsed
    // content (LastErrorText says "Email is empty"): a source that could not be parsed is ordinary
    // mail, which the policy leaves alone. Calls on one examiner are serialised.
    bool ExamineEmail(const mail::KitEmail* email);

    // The results of the last successful call: 0 before the first.
    int BounceType() const { return Results().type; }
    // The recipient that the returned message reports as undeliverable; may be empty.
    QString BounceAddress() const { return Results().address; }
    // The report text that the classification read.
    QString BounceData() const { return Results().data; }
    // Why the last call failed; empty after a successful one.
    QString LastErrorText() const { return Results().lastError; }

    // The description of a kind, "Undefined" for any other number.
    static QString GetBounceTypeDescrip(int type);

private:
    struct Outcome
    {
        int type = 0;
        QString address;
        QString data;
        QString lastError;
    };
    Outcome Results() const;

    const bounce::OutsideParties m_outside;
    mutable std::mutex m_lock;
    Outcome m_results;
};

} // namespace calvetta::service
