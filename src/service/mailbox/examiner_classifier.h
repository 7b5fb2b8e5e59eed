// The returned-mail classifier of the pass: the service's examiner, asked one message at a time by the
// returned-mail policy. One serves every list of a pass, since only the last message's results count.
#pragma once

#include "service/bounce/bounce_examiner.h"
#include "service/mailbox/pass_context.h"

namespace calvetta::service {

class ExaminerClassifier final : public ReturnedMailClassifier
{
public:
    bool ExamineEmail(const mail::KitEmail& email) override { return m_examiner.ExamineEmail(&email); }
    int BounceType() const override { return m_examiner.BounceType(); }
    QString BounceAddress() const override { return m_examiner.BounceAddress(); }

private:
    BounceExaminer m_examiner;
};

} // namespace calvetta::service
