#include "wizard/mail_client_setup.h"

#include <chrono>

namespace calvetta::wizard {

using storage::SmtpMode;

void WizardMailer::ConfigureMailClient(const storage::CListRecord& record, const QString& heloName,
                                       bool smtpTimeouts)
{
    const QString helo = heloName.trimmed();
    if (helo != QLatin1String("auto"))
        SetHeloHostName(helo);
    m_record = record;

    const auto mode = static_cast<SmtpMode>(record.smtp.mode);
    SetSmtpHost(record.smtp.server);
    SetSmtpPort(record.smtp.port);
    SetAutoMessageId(false);
    if (mode != SmtpMode::PopBeforeSmtp) {
        SetSmtpUsername(record.smtp.user);
        SetSmtpPassword(record.smtp.password);
    }
    SetSmtpSsl(mode == SmtpMode::Ssl);
    SetStartTls(mode == SmtpMode::StartTls);

    SetPopPort(record.pop.port);
    SetPopHost(record.pop.server);
    SetPopUsername(record.pop.user);
    SetPopPassword(record.pop.password);
    // Switched on only: a record without TLS leaves an earlier choice of the same object alone.
    if (record.pop.ssl)
        SetPopSsl(true);

    const std::chrono::seconds timeout(smtpTimeouts ? record.smtp.timeout : record.pop.timeout);
    SetConnectTimeout(timeout);
    SetReadTimeout(timeout);
}

} // namespace calvetta::wizard
