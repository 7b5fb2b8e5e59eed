#include "wizard/mailbox_test.h"

#include "mail/kit/kit_imap.h"
#include "storage/server_choices.h"
#include "wizard/mail_client_setup.h"

#include <chrono>

namespace calvetta::wizard {

namespace {

bool IsPop3(MailboxType type)
{
    return type == MailboxType::Pop3 || type == MailboxType::Pop3Tls;
}

bool TestPop3Login(const IncomingServer& incoming)
{
    WizardMailer mailer;
    mailer.ConfigureMailClient(MailboxTestRecord(incoming), QStringLiteral("auto"), false);
    return mailer.VerifyPopLogin();
}

bool TestImapLogin(const IncomingServer& incoming, const std::atomic_bool& cancel)
{
    mail::KitImap imap;
    imap.SetPort(incoming.port);
    imap.SetSsl(incoming.type == MailboxType::ImapTls);
    imap.SetStartTls(incoming.type == MailboxType::ImapStartTls);
    imap.SetConnectTimeout(std::chrono::seconds(kMailboxTestTimeoutSeconds));
    imap.SetReadTimeout(std::chrono::seconds(kMailboxTestTimeoutSeconds));

    bool ok = !cancel && imap.Connect(incoming.server);
    // That provider wants the client to name itself before it takes a login; its answer does not matter.
    if (ok && incoming.server.contains(QLatin1String("yahoo")))
        imap.SendRawCommand(QStringLiteral("ID (\"GUID\" \"1\")"));
    ok = ok && !cancel && imap.Login(incoming.user, incoming.password);
    ok = ok && !cancel && imap.SelectMailbox(QStringLiteral("Inbox"));
    imap.Disconnect();
    return ok;
}

} // namespace

int DefaultMailboxPort(MailboxType type)
{
    return storage::MailboxKindPort(static_cast<int>(type));
}

bool IncomingPageComplete(const IncomingServer& incoming)
{
    // A port field left empty reads as 0, which no list can reach its mailbox on.
    return incoming.server.isEmpty() ||
           (incoming.port > 0 && !incoming.user.isEmpty() && !incoming.password.isEmpty());
}

storage::CListRecord MailboxTestRecord(const IncomingServer& incoming)
{
    storage::CListRecord record;
    record.pop.server = incoming.server;
    record.pop.port = incoming.port;
    record.pop.user = incoming.user;
    record.pop.password = incoming.password;
    record.pop.timeout = kMailboxTestTimeoutSeconds;
    storage::SetMailboxFlags(record.pop, static_cast<std::int32_t>(incoming.type));
    return record;
}

bool TestMailboxLogin(const IncomingServer& incoming, const std::atomic_bool& cancel)
{
    if (cancel)
        return false;
    return IsPop3(incoming.type) ? TestPop3Login(incoming) : TestImapLogin(incoming, cancel);
}

} // namespace calvetta::wizard
