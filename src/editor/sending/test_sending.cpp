#include "editor/sending/test_sending.h"

#include "editor/sending/member_values.h"
#include "mail/compose/mail_error_text.h"
#include "mail/compose/mail_session.h"
#include "platform/database/connect_string.h"
#include "storage/program_settings.h"
#include "texts/editor_texts.h"

#include <QFile>

namespace calvetta::editor {

namespace {

using Log = std::function<void(const QString&)>;

// The characters that would turn one address into several, or out of its quotes.
const QString kRefusedCharacters = QStringLiteral(";,<>\"' ");

// Fills the copy with the first member's values in address order. False when the members' database
// does not open: the run ends there, for the test would not show what a member gets.
bool Personalise(const TestSending& setup, storage::CTmsgMessage& message,
                 const storage::LanguageTexts& texts, const Log& log)
{
    const MemberSource members(setup.list, setup.systemConnect);
    std::unique_ptr<db::Connection> database;
    try {
        database = members.Open();
    } catch (const db::DatabaseError&) {
        if (members.connectString().toUpper().contains(QLatin1String("EXCEL"))) {
            log(texts[Text::TestExcelOpen]);
            log(texts[Text::TestExcelClose]);
            log(QStringLiteral(" "));
        }
        log(QStringLiteral("ERROR: Cannot open ODBC: ") + db::MaskPassword(members.connectString()));
        return false;
    }
    MemberValues member;
    try {
        const std::optional<QString> first = members.AddressAt(*database, 1);
        if (!first) {
            log(texts[Text::TestNoFirstMember]);
            return true;
        }
        member.address = *first;
        member.values = members.ValuesOf(*database, member.address);
    } catch (const db::DatabaseError&) {
        if (member.address.isEmpty()) {
            log(texts[Text::TestNoFirstMember]);
            return true;
        }
        // The address is known: it is filled in, the fields stay as written.
    }
    message.m_strHtml = ExpandPlaceholders(message.m_strHtml, member, setup.list);
    message.m_strText = ExpandPlaceholders(message.m_strText, member, setup.list);
    message.m_strSubject = ExpandPlaceholders(message.m_strSubject, member, setup.list);
    // The recipient form keeps its address placeholder: the mail goes to the test address alone.
    MemberValues form = member;
    form.address = QStringLiteral("[EMAIL]");
    message.m_strToForm = ExpandPlaceholders(message.m_strToForm, form, setup.list);
    return true;
}

// POP before SMTP: the mailbox login that lets the list send. False when it is refused.
bool LogInToMailbox(const storage::CListRecord& list, mail::CMailSession& session, const Log& log)
{
    log(QStringLiteral("POP Auth Server: %1").arg(list.pop.server));
    log(list.pop.ssl ? QStringLiteral("POP Auth Port: %1 (SSL)").arg(list.pop.port)
                     : QStringLiteral("POP Auth Port: %1").arg(list.pop.port));
    if (!session.VerifyPopLogin()) {
        log(QStringLiteral("POP Auth FAILED."));
        log(QStringLiteral(" "));
        log(QStringLiteral("Ready"));
        return false;
    }
    log(QStringLiteral("POP Auth OK."));
    log(QStringLiteral("Warning: POP Auth is deprecated."));
    log(QStringLiteral(" "));
    return true;
}

void DropIntoPickupFolder(const TestSending& setup, const QString& dataFolder, mail::CMailSession& session,
                          const mail::KitEmail& email, const QString& to, const Log& log)
{
    const QString pickupFile = mail::CMailSession::MakePickupFileName(setup.list.smtp.server);
    const QString saved = dataFolder + QStringLiteral("send/temp_pickup.eml");
    if (!email.SaveEml(saved)) {
        log(QStringLiteral("Cannot save message: %1").arg(saved));
        return;
    }
    log(session.WritePickupFile(saved, pickupFile, to)
            ? QStringLiteral("Success! Message saved to: %1").arg(pickupFile)
            : QStringLiteral("Cannot save message: %1").arg(pickupFile));
}

void SendOverSmtp(const storage::CListRecord& list, mail::CMailSession& session, const mail::KitEmail& email,
                  const QString& to, const Log& log)
{
    log(QStringLiteral("Connecting to ") + list.smtp.server);
    if (!session.OpenSmtpConnection()) {
        const QString error = session.GetSmtpErrorText().trimmed();
        log(QStringLiteral("ERROR! Could not connect to Server: %1 on Port: %2")
                .arg(list.smtp.server)
                .arg(list.smtp.port));
        log(error);
        log(QStringLiteral("Check your username/password and settings for outgoing mail (SMTP)."));
        log(QStringLiteral("Hint: Most modern servers use SSL or StartTLS authentication."));
        session.CloseSmtpConnection();
        return;
    }
    log(QStringLiteral("Connected to Server: %1 on Port: %2").arg(list.smtp.server).arg(list.smtp.port));
    log(session.SendEmail(email)
            ? QStringLiteral("Success! Message sent to: %1").arg(to)
            : QStringLiteral("Could not send message: %1").arg(session.GetSmtpErrorText().trimmed()));
    session.CloseSmtpConnection();
    log(QStringLiteral("Disconnected"));
}

} // namespace

bool AcceptableTestAddress(const QString& address)
{
    if (!address.contains(QLatin1Char('@')))
        return false;
    for (const QChar c : kRefusedCharacters)
        if (address.contains(c))
            return false;
    return true;
}

void RunTestSending(const TestSending& setup, const QString& to, bool fillFromFirst,
                    const storage::LanguageTexts& texts, const Log& log)
{
    storage::ProgramSettings settings(setup.localSettingsPath);
    settings.LoadConfig();
    const QString& dataFolder = settings.dataFolder;
    storage::CTmsgMessage message = setup.message;
    if (fillFromFirst && !Personalise(setup, message, texts, log))
        return;

    mail::CMailSession session;
    session.Init(&setup.list, settings.heloHostName, settings.messageId, true);
    const QString composed = dataFolder + QStringLiteral("send/testmessage.eml");
    if (!session.TMSG2MIME(message, to, composed)) {
        QFile::remove(composed);
        log(QStringLiteral("Error: TMSG2MIME failed. Please contact %1.")
                .arg(QLatin1String(mail::kSupportAddress)));
        return;
    }
    const auto mode = static_cast<storage::SmtpMode>(setup.list.smtp.mode);
    if (mode == storage::SmtpMode::PopBeforeSmtp && !LogInToMailbox(setup.list, session, log)) {
        QFile::remove(composed);
        return;
    }
    mail::KitEmail email;
    email.LoadEml(composed);
    QFile::remove(composed);
    session.SetMailerSetting(settings.mailer);
    session.PrepareEmail(email);
    if (mode == storage::SmtpMode::PickupFolder)
        DropIntoPickupFolder(setup, dataFolder, session, email, to, log);
    else
        SendOverSmtp(setup.list, session, email, to, log);
    log(QString());
    log(QStringLiteral("Ready"));
}

} // namespace calvetta::editor
