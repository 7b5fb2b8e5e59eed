// The wizard's mail object: the kit's mailer set up from a list definition, as the mailbox test and the
// SMTP probe use it. Each test builds its own record and object; nothing of them is stored.
#pragma once

#include "mail/kit/kit_mailer.h"
#include "storage/list_record.h"

namespace calvetta::wizard {

class WizardMailer : public mail::KitMailer
{
public:
    // Takes the record's SMTP and mailbox settings. A HELO name of "auto" (after trimming) keeps the
    // kit's own; both time-outs are the record's SMTP time-out when `smtpTimeouts`, else its mailbox
    // time-out. In POP-before-SMTP mode the SMTP credentials are not handed over.
    void ConfigureMailClient(const storage::CListRecord& record, const QString& heloName, bool smtpTimeouts);
    const storage::CListRecord& Record() const { return m_record; }

private:
    storage::CListRecord m_record;
};

} // namespace calvetta::wizard
