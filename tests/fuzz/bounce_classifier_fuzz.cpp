// Feeds arbitrary bytes to the returned-mail classifier as a received message: parsing, every check
// of the cascade that the bytes reach, and the address work after it. Any crash, leak or undefined
// behaviour is a fault, and so is a kind outside 0 to 15.
#include "mail/kit/kit_email.h"
#include "service/bounce/bounce_examiner.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    calvetta::mail::KitEmail email;
    email.SetFromMimeText(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // Outside parties' values too, so that the checks that compare with them run.
    calvetta::service::bounce::OutsideParties outside;
    outside.webmailDaemon = "daemon@webmail.example";
    outside.webmailDomain = "webmail.example";
    outside.challengeLabel = "challenge";
    outside.challengeNoReply = "noreply@challenge.example";
    outside.challengeWebHost = "verify.example";
    calvetta::service::BounceExaminer examiner(outside);
    if (examiner.ExamineEmail(&email) && (examiner.BounceType() < 0 || examiner.BounceType() > 15))
        std::abort();
    return 0;
}
