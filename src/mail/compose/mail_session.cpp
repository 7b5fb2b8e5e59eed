#include "mail/compose/mail_session.h"

#include "mail/compose/mail_error_text.h"
#include "mail/compose/message_stamp.h"
#include "mail/compose/pickup_file.h"
#include "storage/list_record.h"

namespace calvetta::mail {

CMailSession::CMailSession() = default;
CMailSession::~CMailSession() = default;

bool CMailSession::Init(const storage::CListRecord* list, const QString& heloName,
                        const QString& messageIdSetting, bool sending)
{
    m_list = list;
    m_messageIdSetting = messageIdSetting.trimmed();
    const SessionSettings settings = SessionSettingsFor(list, heloName, sending, ComputerHostName());
    SetHeloHostName(settings.heloName);
    if (list) {
        SetSmtpHost(settings.smtpHost);
        SetSmtpPort(settings.smtpPort);
        // The Message-ID comes from PrepareEmail or from the message text, never from the kit.
        SetAutoMessageId(false);
        SetSmtpUsername(settings.smtpUser);
        SetSmtpPassword(settings.smtpPassword);
        SetSmtpSsl(settings.smtpSsl);
        SetStartTls(settings.startTls);
        SetPopHost(settings.popHost);
        SetPopPort(settings.popPort);
        SetPopUsername(settings.popUser);
        SetPopPassword(settings.popPassword);
        SetPopSsl(settings.popSsl);
        SetConnectTimeout(std::chrono::seconds(settings.timeoutSeconds));
        SetReadTimeout(std::chrono::seconds(settings.timeoutSeconds));
    }
    m_connectionMessages = 0;
    return true;
}

QString CMailSession::GetSmtpErrorText() const
{
    return SmtpErrorText(LastErrorText());
}

QString CMailSession::GetMailboxErrorText() const
{
    return MailboxErrorText(LastErrorText());
}

bool CMailSession::PrepareEmail(KitEmail& email)
{
    if (m_messageIdSetting != QLatin1String("none"))
        email.AddHeaderField(QStringLiteral("Message-ID"),
                             NewMessageId(HostNameFor(m_messageIdSetting, ComputerHostName())));
    m_mailerSetting = MailerNameFor(m_mailerSetting, m_list);
    email.AddHeaderField(QStringLiteral("X-Mailer"), m_mailerSetting.trimmed());
    return true;
}

ComposeOutcome CMailSession::TMSG2MIME(storage::CTmsgMessage& message, const QString& recipient,
                                       const QString& path)
{
    if (!m_list)
        return {QStringLiteral("The mail session has no list")};
    return ComposeMimeFile(message, *m_list, recipient, path);
}

QString CMailSession::MakePickupFileName(const QString& folder)
{
    return PickupFileName(folder);
}

bool CMailSession::WritePickupFile(const QString& savedMessage, const QString& pickupFile,
                                   const QString& recipient) const
{
    return m_list && mail::WritePickupFile(savedMessage, pickupFile, m_list->main.address, recipient);
}

} // namespace calvetta::mail
