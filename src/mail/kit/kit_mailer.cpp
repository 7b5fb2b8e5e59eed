// The settings of the kit's mail object and its SMTP half. The POP3 half is in kit_mailer_pop3.cpp.
#include "mail/kit/kit_mailer.h"

#include "mail/kit/smtp_client.h"
#include "mail/kit/standard_mail.h"

#include <utility>

namespace calvetta::mail {

namespace {

constexpr quint16 kSmtpPort = 25;
constexpr quint16 kSmtpsPort = 465;
constexpr int kHighestPort = 65535;

const QString kDefaultHeloName = QStringLiteral("localhost");

SmtpAccount Account(const QString& heloName, const QString& user, const QString& password)
{
    const QString helo = heloName.trimmed();
    return {(helo.isEmpty() ? kDefaultHeloName : helo).toUtf8(), user.toUtf8(), password.toUtf8()};
}

} // namespace

QString NormaliseHost(const QString& host, bool removeSlashes)
{
    QString normal = host.toLower();
    normal.remove(QLatin1String("http://"));
    normal.remove(QLatin1String("https://"));
    if (removeSlashes)
        normal.remove(QLatin1Char('/'));
    return normal.trimmed();
}

void KitMailer::SetSmtpHost(const QString& host)
{
    m_smtpHost = NormaliseHost(host, true);
}

void KitMailer::SetPopHost(const QString& host)
{
    m_popHost = NormaliseHost(host, false);
}

ConnectionSettings KitMailer::SmtpSettings() const
{
    ConnectionSettings settings;
    settings.host = m_smtpHost;
    // Implicit TLS wins when both are set: it secures more of the conversation.
    settings.transport = m_smtpSsl ? Transport::Tls : m_startTls ? Transport::StartTls : Transport::Plain;
    // A port out of range becomes 0, which the client refuses, rather than some other port.
    if (m_smtpPort == 0)
        settings.port = m_smtpSsl ? kSmtpsPort : kSmtpPort;
    else if (m_smtpPort > 0 && m_smtpPort <= kHighestPort)
        settings.port = static_cast<quint16>(m_smtpPort);
    settings.connectTimeout = m_connectTimeout;
    settings.readTimeout = m_readTimeout;
    return settings;
}

bool KitMailer::OpenSmtpConnection()
{
    m_log.Clear();
    if (m_smtp->IsOpen())
        m_smtp->Quit();
    return FinishSmtp(*m_smtp, ConnectSmtp(*m_smtp));
}

bool KitMailer::SendMime(const QString& sender, const QString& recipient, const QByteArray& message,
                         const std::function<void()>& meanwhile)
{
    m_log.Clear();
    const auto block = WireForm(message);
    if (!block)
        return RefuseSmtp(
            QStringLiteral("The message holds a line longer than %1 bytes, which mail cannot carry.")
                .arg(kMaxMailLineBytes));
    return SendWireForm(sender, recipient, *block, meanwhile);
}

// What leaves is standard mail whatever the builder handed over: long lines get their soft breaks,
// headers their folds, and a standard message stays as it is. The standard form's lines are
// dot-stuffed as they come, which gives DataBlock(MakeStandardMail(message)) in one pass.
std::optional<QByteArray> KitMailer::WireForm(const QByteArray& message)
{
    QByteArray block;
    block.reserve(message.size() + message.size() / 32 + 8);
    bool separate = true; // no line holds a line end of its own
    bool fits = true;
    int lines = 0;
    ForEachStandardLine(message, [&](QByteArrayView line) {
        ++lines;
        separate = separate && !line.contains('\r') && !line.contains('\n');
        fits = fits && line.size() <= kMaxMailLineBytes;
        if (line.startsWith('.'))
            block += '.';
        block.append(line);
        block.append("\r\n");
    });
    if (!separate || lines == 0)
        return DataBlock(MakeStandardMail(message));
    if (!fits)
        return std::nullopt;
    block.append(".\r\n");
    return block;
}

bool KitMailer::SendWireForm(const QString& sender, const QString& recipient, const QByteArray& wireForm,
                             const std::function<void()>& meanwhile)
{
    m_log.Clear();
    m_messageRefused = false;
    const QByteArray from = sender.trimmed().toUtf8(), to = recipient.trimmed().toUtf8();
    if (const QString problem = EnvelopeProblem(from, to); !problem.isEmpty())
        return RefuseSmtp(problem);

    // The caller's work runs once, even when the message goes a second time.
    bool ran = false;
    const std::function<void()> once = [&] {
        if (meanwhile && !std::exchange(ran, true))
            meanwhile();
    };
    const bool reused = m_smtp->IsOpen();
    if (!reused && !ConnectSmtp(*m_smtp))
        return FinishSmtp(*m_smtp, false);
    if (m_smtp->Send(from, to, wireForm, once))
        return FinishSmtp(*m_smtp, true);
    // A server closes a connection that stood idle for a while; that shows only when the next message
    // goes. The server took nothing of it yet, so it goes once more on a new connection.
    if (reused && !m_smtp->SenderAccepted() && m_smtp->LastFailure() == Failure::Temporary) {
        m_log.Add(QStringLiteral("The connection was lost before the message; sending it on a new one."));
        if (!ConnectSmtp(*m_smtp))
            return FinishSmtp(*m_smtp, false);
        const bool sent = m_smtp->Send(from, to, wireForm, once);
        m_messageRefused = !sent;
        return FinishSmtp(*m_smtp, sent);
    }
    m_messageRefused = true;
    return FinishSmtp(*m_smtp, false);
}

bool KitMailer::SendEmail(const KitEmail& email)
{
    // One envelope recipient a message: the first To address, whatever else the header names.
    return SendMime(email.FromAddress(), email.GetTo(0), email.GetMime());
}

bool KitMailer::VerifySmtpLogin()
{
    m_log.Clear();
    // A connection of its own, so that an open one with messages on it is left alone.
    SmtpClient probe(m_log);
    const bool succeeded = ConnectSmtp(probe);
    FinishSmtp(probe, succeeded);
    probe.Quit();
    return succeeded;
}

void KitMailer::CloseSmtpConnection()
{
    m_smtp->Quit();
}

bool KitMailer::IsSmtpConnected() const
{
    return m_smtp->IsOpen();
}

bool KitMailer::ConnectSmtp(SmtpClient& client)
{
    return client.Open(SmtpSettings(), Account(m_heloHostName, m_smtpUser, m_smtpPassword));
}

bool KitMailer::FinishSmtp(const SmtpClient& client, bool succeeded)
{
    m_lastReply = client.LastReply();
    m_lastFailure = succeeded ? Failure::None : client.LastFailure();
    if (succeeded)
        m_log.Clear(); // an operation that succeeded leaves no error text
    return succeeded;
}

bool KitMailer::RefuseSmtp(const QString& reason)
{
    m_log.Add(reason);
    m_lastFailure = Failure::Permanent;
    m_messageRefused = true;
    m_lastReply.clear();
    return false;
}

} // namespace calvetta::mail
