#include "service/bounce/bounce_examiner.h"

#include "mail/kit/kit_email.h"
#include "service/bounce/bounce_check.h"

namespace calvetta::service {
namespace {

// By kind number; the policy's log lines and the administrator's program show them.
constexpr const char* kDescriptions[] = {
    "Not a bounce.",
    "Hard bounce",
    "Soft bounce",
    "General bounce, email address not available",
    "General bounce, email address is available",
    "Sender blocked",
    "Auto-reply or out-of-office",
    "Transient status message",
    "Subscribe request",
    "Unsubscribe request",
    "Virus notification",
    "Suspected bounce.",
    "Challenge/response",
    "Address change notification",
    "DSN relay success notification",
    "Abuse/fraud feedback report",
};

} // namespace

BounceExaminer::BounceExaminer(bounce::OutsideParties outside) : m_outside(std::move(outside))
{}

bool BounceExaminer::ExamineEmail(const mail::KitEmail* email)
{
    const std::lock_guard hold(m_lock);
    if (!email || email->IsEmpty() || email->Root().IsNull()) {
        m_results.lastError = QStringLiteral("Email is empty");
        return false;
    }
    QByteArray address;
    QByteArray data;
    bounce::BounceCheck check(m_outside);
    const bounce::BounceKind kind = check.checkEmail(*email, address, data);
    m_results = {static_cast<int>(kind), QString::fromUtf8(address), QString::fromUtf8(data), {}};
    return true;
}

BounceExaminer::Outcome BounceExaminer::Results() const
{
    const std::lock_guard hold(m_lock);
    return m_results;
}

QString BounceExaminer::GetBounceTypeDescrip(int type)
{
    if (type < 0 || type >= static_cast<int>(std::size(kDescriptions)))
        return QStringLiteral("Undefined");
    return QString::fromLatin1(kDescriptions[type]);
}

} // namespace calvetta::service
