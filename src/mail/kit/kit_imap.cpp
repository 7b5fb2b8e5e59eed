#include "mail/kit/kit_imap.h"

#include "mail/kit/imap_protocol.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <map>

namespace calvetta::mail {

using imap::Command;
using imap::Response;

namespace {

constexpr quint16 kImapPort = 143;
constexpr quint16 kImapsPort = 993;

// The most a server may send in answer to one command. Every response is bounded by itself; this stops
// a server that streams untagged data without end.
constexpr qsizetype kMaxCommandBytes = qsizetype(256) << 20;

// The flags that IMAP defines, written with a backslash; any other name is a keyword.
constexpr const char* kSystemFlags[] = {"Seen", "Answered", "Flagged", "Deleted", "Draft"};

// Characters that cannot stand in a keyword (RFC 3501, atom-specials).
constexpr char kAtomSpecials[] = "(){%*\"\\]";

using UntaggedHandler = std::function<void(const Response&)>;

struct Completion
{
    bool ok = false;
    QString text; // the tagged line without its tag
    Response response;
};

// What the FETCH responses about one message told; a server may tell it in several responses.
struct FetchedMessage
{
    quint32 uid = 0;
    QStringList flags;
    std::optional<QByteArray> content;
};

void Merge(FetchedMessage& message, const imap::FetchData& data)
{
    for (const auto& [name, value] : data.attributes) {
        if (name == "UID") {
            message.uid = value.text.toUInt();
        } else if (name == "FLAGS") {
            message.flags.clear();
            for (const imap::Value& flag : value.items)
                message.flags << QString::fromUtf8(flag.text);
        } else if (name.startsWith("BODY[") && value.kind == imap::Value::Kind::String) {
            message.content = value.text;
        }
    }
}

KitEmail ToEmail(const FetchedMessage& message)
{
    KitEmail email;
    email.SetFromReceivedText(*message.content);
    email.SetImapUid(message.uid);
    email.SetImapFlags(message.flags);
    return email;
}

QString BareFlag(const QString& flag)
{
    return flag.startsWith(QLatin1Char('\\')) ? flag.mid(1) : flag;
}

// The flag as STORE takes it: a system flag with its backslash, else a keyword that is a valid atom.
std::optional<QByteArray> FlagAtom(const QString& flag)
{
    const QString bare = BareFlag(flag);
    for (const char* system : kSystemFlags) {
        if (bare.compare(QLatin1String(system), Qt::CaseInsensitive) == 0)
            return QByteArray("\\") + system;
    }
    const QByteArray keyword = bare.toUtf8();
    const bool valid = !keyword.isEmpty() && std::all_of(keyword.begin(), keyword.end(), [](char ch) {
        return ch > ' ' && ch < 0x7f && !std::strchr(kAtomSpecials, ch);
    });
    return valid ? std::optional(keyword) : std::nullopt;
}

qsizetype SizeOf(const Response& response)
{
    qsizetype size = 0;
    for (const QByteArray& line : response.lines)
        size += line.size();
    for (const QByteArray& literal : response.literals)
        size += literal.size();
    return size;
}

// A success leaves an empty log: the log holds the transcript of a failure only.
bool Finish(KitLog& log, bool ok)
{
    if (ok)
        log.Clear();
    return ok;
}

} // namespace

// One connection: the socket, the tags, and the state that untagged responses keep up to date.
struct KitImap::Session
{
    Session(KitLog& log, int& messageCount) : log(log), messageCount(messageCount), socket(log) {}

    bool Open(const ConnectionSettings& settings);
    bool Ready();
    bool ReadySelected();
    // Sends the command and reads up to its completion; nullopt when the connection failed.
    std::optional<Completion> Run(const Command& command, const UntaggedHandler& onUntagged = {});
    // The same, true only on OK; a refusal is logged as "serverResponse: <reply>".
    bool Succeeds(const Command& command, const UntaggedHandler& onUntagged = {});

    KitLog& log;
    int& messageCount;
    MailSocket socket;
    quint32 lastTag = 0;
    bool selected = false;

private:
    void Observe(const Response& response);
};

bool KitImap::Session::Open(const ConnectionSettings& settings)
{
    selected = false;
    messageCount = 0;
    if (!socket.Connect(settings))
        return false;
    const auto greeting = imap::ReadResponse(socket, log);
    if (!greeting)
        return false;
    if (greeting->Tag() != "*" || (greeting->Status() != "OK" && greeting->Status() != "PREAUTH")) {
        log.Add(QLatin1String(marker::ServerResponse) + QString::fromUtf8(greeting->lines.front()));
        socket.Close();
        return false;
    }
    if (settings.transport != Transport::StartTls)
        return true;
    if (!Succeeds(Command("STARTTLS"))) {
        log.Add(QStringLiteral("The server does not secure the connection with STARTTLS; the session ends "
                               "here instead of going on in plain text."));
        socket.Close();
        return false;
    }
    return socket.StartTls();
}

bool KitImap::Session::Ready()
{
    if (socket.IsOpen())
        return true;
    log.Add(QStringLiteral("No IMAP connection is open."));
    return false;
}

bool KitImap::Session::ReadySelected()
{
    if (!Ready())
        return false;
    if (!selected)
        log.Add(QStringLiteral("No IMAP folder is selected."));
    return selected;
}

std::optional<Completion> KitImap::Session::Run(const Command& command, const UntaggedHandler& onUntagged)
{
    if (!Ready())
        return std::nullopt;
    const QByteArray tag = 'k' + QByteArray::number(++lastTag);
    const std::vector<QByteArray>& pieces = command.Pieces();
    log.Add(QStringLiteral("> ") + QString::fromUtf8(tag + ' ' + command.Shown()));
    if (!socket.Write(tag + ' ' + pieces.front() + "\r\n"))
        return std::nullopt;
    size_t sent = 1;
    qsizetype received = 0;
    for (;;) {
        auto response = imap::ReadResponse(socket, log);
        if (!response)
            return std::nullopt;
        received += SizeOf(*response);
        if (received > kMaxCommandBytes) {
            log.Add(QStringLiteral("The server sent more than %1 bytes for one command; the connection is "
                                   "closed.")
                        .arg(kMaxCommandBytes));
            socket.Close();
            return std::nullopt;
        }
        const QByteArray responseTag = response->Tag();
        if (responseTag == "*") {
            Observe(*response);
            if (onUntagged)
                onUntagged(*response);
        } else if (responseTag == tag) {
            log.Add(QStringLiteral("< ") + QString::fromUtf8(response->lines.front()));
            const bool ok = response->Status() == "OK";
            return Completion{ok, response->StatusText(), std::move(*response)};
        } else if (responseTag == "+" && sent < pieces.size()) {
            // The go-ahead for a literal: it goes with the rest of the command up to the next one.
            if (!socket.Write(pieces[sent++] + "\r\n"))
                return std::nullopt;
        } else if (responseTag == "+") {
            log.Add(QStringLiteral("The server asks for more than the command holds; the connection is "
                                   "closed."));
            socket.Close();
            return std::nullopt;
        } else {
            log.Add(QStringLiteral("Ignored a reply to no command of this session: %1")
                        .arg(QString::fromUtf8(response->lines.front())));
        }
    }
}

bool KitImap::Session::Succeeds(const Command& command, const UntaggedHandler& onUntagged)
{
    const auto completion = Run(command, onUntagged);
    if (completion && !completion->ok)
        log.Add(QLatin1String(marker::ServerResponse) + completion->text);
    return completion && completion->ok;
}

// Untagged responses may come in answer to any command; those that change the folder are kept track of.
void KitImap::Session::Observe(const Response& response)
{
    if (const auto data = imap::ParseNumberedData(response)) {
        if (data->kind == "EXISTS")
            messageCount = static_cast<int>(std::min<quint32>(data->number, INT_MAX));
        else if (data->kind == "EXPUNGE" && messageCount > 0)
            --messageCount;
    } else if (response.Status() == "BYE") {
        log.Add(QStringLiteral("< ") + QString::fromUtf8(response.lines.front()));
    }
}

KitImap::KitImap() : m_session(std::make_unique<Session>(m_log, m_messageCount))
{}

KitImap::~KitImap()
{
    Disconnect();
}

bool KitImap::Connect(const QString& host)
{
    Disconnect();
    m_log.Clear();
    ConnectionSettings settings;
    settings.host = host.trimmed();
    const int port = m_port != 0 ? m_port : (m_ssl ? kImapsPort : kImapPort);
    settings.port = port > 0 && port <= 0xffff ? static_cast<quint16>(port) : 0;
    // With both switches on, TLS from the first byte wins: there is nothing left to upgrade.
    settings.transport = m_ssl ? Transport::Tls : (m_startTls ? Transport::StartTls : Transport::Plain);
    settings.connectTimeout = m_connectTimeout;
    settings.readTimeout = m_readTimeout;
    return Finish(m_log, m_session->Open(settings));
}

QString KitImap::SendRawCommand(const QString& command)
{
    m_log.Clear();
    const QByteArray bytes = command.toUtf8();
    if (!IsSafeCommandValue(bytes)) {
        m_log.Add(QLatin1String(marker::ServerResponse) +
                  QStringLiteral("the command holds a line break and is not sent."));
        return {};
    }
    QByteArrayList answer;
    const auto collect = [&answer](const Response& response) { answer << response.Raw(); };
    const auto completion = m_session->Run(Command(bytes), collect);
    if (!completion)
        return {};
    if (!completion->ok) {
        m_log.Add(QLatin1String(marker::ServerResponse) + completion->text);
        return {};
    }
    answer << completion->response.Raw();
    Finish(m_log, true);
    return QString::fromUtf8(answer.join("\r\n"));
}

bool KitImap::Login(const QString& user, const QString& password)
{
    m_log.Clear();
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    if (!IsSafeCommandValue(userBytes) || !IsSafeCommandValue(passwordBytes)) {
        m_log.Add(QLatin1String(marker::LoginResponse) +
                  QStringLiteral("the user name or password holds a line break and is not sent."));
        m_log.Add(QLatin1String(marker::AuthFailed));
        return false;
    }
    const auto completion =
        m_session->Run(Command("LOGIN").String(userBytes).String(passwordBytes, /*secret=*/true));
    if (!completion)
        return false;
    if (!completion->ok) {
        m_log.Add(QLatin1String(marker::LoginResponse) + completion->text);
        m_log.Add(QLatin1String(marker::AuthFailed));
        return false;
    }
    return Finish(m_log, true);
}

bool KitImap::CreateMailbox(const QString& name)
{
    m_log.Clear();
    // Any NO, [ALREADYEXISTS] included, is a false: the folder was not created now.
    return Finish(m_log, m_session->Succeeds(Command("CREATE").Mailbox(name)));
}

bool KitImap::SelectMailbox(const QString& name)
{
    m_log.Clear();
    // A failed SELECT leaves no folder selected, whatever was selected before.
    m_session->selected = false;
    m_messageCount = 0;
    m_session->selected = m_session->Succeeds(Command("SELECT").Mailbox(name));
    return Finish(m_log, m_session->selected);
}

std::unique_ptr<KitEmailBundle> KitImap::FetchSequenceHeaders(int first, int count)
{
    m_log.Clear();
    if (!m_session->ReadySelected())
        return nullptr;
    if (first < 1 || count < 0) {
        m_log.Add(QStringLiteral("No messages from %1 on can be fetched, %2 of them.").arg(first).arg(count));
        return nullptr;
    }
    // Sequence numbers past the folder's end would make the whole FETCH an error.
    const qint64 last = std::min<qint64>(qint64(first) + count - 1, m_messageCount);
    auto bundle = std::make_unique<KitEmailBundle>();
    if (last < first) {
        Finish(m_log, true);
        return bundle;
    }

    std::map<quint32, FetchedMessage> fetched;
    const auto collect = [&](const Response& response) {
        const auto data = imap::ParseFetch(response);
        if (data && data->sequence >= quint32(first) && data->sequence <= quint64(last))
            Merge(fetched[data->sequence], *data);
    };
    const QByteArray range = QByteArray::number(first) + ':' + QByteArray::number(last);
    if (!m_session->Succeeds(Command("FETCH").Atom(range).Atom("(UID FLAGS BODY.PEEK[HEADER])"), collect))
        return nullptr;
    for (const auto& [sequence, message] : fetched) {
        if (message.content)
            bundle->Append(ToEmail(message));
    }
    Finish(m_log, true);
    return bundle;
}

std::unique_ptr<KitEmail> KitImap::FetchSingle(quint32 id, bool byUid)
{
    m_log.Clear();
    if (!m_session->ReadySelected())
        return nullptr;
    std::map<quint32, FetchedMessage> fetched; // by sequence number
    const auto collect = [&](const Response& response) {
        if (const auto data = imap::ParseFetch(response))
            Merge(fetched[data->sequence], *data);
    };
    Command command(byUid ? "UID FETCH" : "FETCH");
    command.Atom(QByteArray::number(id)).Atom("(UID FLAGS BODY.PEEK[])");
    if (!m_session->Succeeds(command, collect))
        return nullptr;

    // Unsolicited FETCH responses about other messages may have come along.
    const auto found = std::find_if(fetched.begin(), fetched.end(), [&](const auto& entry) {
        return (byUid ? entry.second.uid : entry.first) == id && entry.second.content;
    });
    if (found == fetched.end()) {
        m_log.Add(QLatin1String(marker::ServerResponse) +
                  QStringLiteral("the folder holds no message with the %1 %2.")
                      .arg(byUid ? QStringLiteral("UID") : QStringLiteral("number"))
                      .arg(id));
        return nullptr;
    }
    auto email = std::make_unique<KitEmail>(ToEmail(found->second));
    if (email->IsEmpty()) {
        m_log.Add(QStringLiteral("The message %1 cannot be read as a MIME message.").arg(id));
        return nullptr;
    }
    Finish(m_log, true);
    return email;
}

bool KitImap::Copy(quint32 id, bool byUid, const QString& folder)
{
    m_log.Clear();
    if (!m_session->ReadySelected())
        return false;
    Command command(byUid ? "UID COPY" : "COPY");
    command.Atom(QByteArray::number(id)).Mailbox(folder);
    return Finish(m_log, m_session->Succeeds(command));
}

bool KitImap::GetMailFlag(const KitEmail& email, const QString& flag) const
{
    const QString wanted = BareFlag(flag);
    const QStringList& flags = email.ImapFlags();
    return std::any_of(flags.begin(), flags.end(), [&](const QString& set) {
        return BareFlag(set).compare(wanted, Qt::CaseInsensitive) == 0;
    });
}

bool KitImap::SetMailFlag(const KitEmail& email, const QString& flag, bool on)
{
    m_log.Clear();
    if (!m_session->ReadySelected())
        return false;
    const auto atom = FlagAtom(flag);
    if (email.GetImapUid() == 0 || !atom) {
        m_log.Add(QStringLiteral("The flag \"%1\" cannot be set on a message with the UID %2.")
                      .arg(flag)
                      .arg(email.GetImapUid()));
        return false;
    }
    Command command("UID STORE");
    command.Atom(QByteArray::number(email.GetImapUid()))
        .Atom(on ? "+FLAGS" : "-FLAGS")
        .Atom('(' + *atom + ')');
    return Finish(m_log, m_session->Succeeds(command));
}

bool KitImap::ExpungeAndClose()
{
    m_log.Clear();
    if (!m_session->ReadySelected() || !m_session->Succeeds(Command("EXPUNGE")))
        return false;
    const bool closed = m_session->Succeeds(Command("CLOSE"));
    m_session->selected = false;
    return Finish(m_log, closed);
}

void KitImap::Disconnect()
{
    if (!m_session->socket.IsOpen())
        return;
    // Saying goodbye is a courtesy: whatever it logs must not hide the failure that came before it.
    const KitLog before = m_log;
    m_session->Run(Command("LOGOUT"));
    m_session->socket.Close();
    m_session->selected = false;
    m_log = before;
}

bool KitImap::IsConnected() const
{
    return m_session->socket.IsOpen();
}

} // namespace calvetta::mail
