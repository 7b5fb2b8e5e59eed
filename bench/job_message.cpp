// What one recipient of a mailing with a 5 MB attachment costs. The straightforward way fills every
// placeholder through the whole message and hands the whole text to the kit to be parsed; the prepared
// way fills only the windows around the placeholders found once, and the body is copied as it stands.
// Both give the same bytes, which the bench checks before it measures. Shown as ratios of one run.
#include "service/mailing/job_message.h"

#include "mail/compose/message_mime.h"
#include "mail/kit/kit_email.h"
#include "storage/list_record.h"
#include "storage/message_file.h"

#include <chrono>
#include <cstdio>
#include <random>

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace calvetta;
using Clock = std::chrono::steady_clock;

constexpr int kLargeAttachment = 5 * 1024 * 1024;
constexpr int kSmallAttachment = 5 * 1024;
constexpr int kRecipients = 50;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

storage::CListRecord BenchList()
{
    storage::CListRecord list;
    list.main.name = QStringLiteral("Jazz News");
    list.main.address = QStringLiteral("jazz@example.org");
    list.main.friendlyName = QStringLiteral("Jazz Club");
    list.ext.fieldCount = 2;
    list.ext.fieldNames = QStringList{QStringLiteral("First"), QStringLiteral("Last")};
    return list;
}

QByteArray Mailing(const storage::CListRecord& list, int attachmentBytes)
{
    QTemporaryDir folder;
    const QString attachment = folder.filePath(QStringLiteral("programme.pdf"));
    std::mt19937 random(7);
    QByteArray bytes(attachmentBytes, '\0');
    for (char& b : bytes)
        b = char(random());
    QFile file(attachment);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();

    storage::CTmsgMessage message;
    message.m_strToForm = QStringLiteral("\"[First] [Last]\" <[EMAIL]>");
    message.m_strText = QStringLiteral("Dear [First] [Last],\nthe programme of ##LISTNAME## is attached.");
    message.m_strHtml =
        QStringLiteral("<html><body><p>Dear [First] [Last],</p><p>see ##LISTNAME##.</p></body></html>");
    message.AddAttachment(attachment, QStringLiteral("programme.pdf"), QString::number(attachmentBytes));
    const QString path = folder.filePath(QStringLiteral("mailing.eml"));
    if (!mail::ComposeMimeFile(message, list, QStringLiteral("[EMAIL]"), path))
        return {};
    QFile composed(path);
    return composed.open(QIODevice::ReadOnly) ? composed.readAll() : QByteArray();
}

service::JobRecipient Recipient(int i)
{
    return {QStringLiteral("member%1@example.com").arg(i),
            {QStringLiteral("Ann"), QStringLiteral("Lee %1").arg(i)}};
}

service::JobMessage Prepare(const QByteArray& mailing, const storage::CListRecord& list)
{
    return service::JobMessage(service::ParseMailingFile(mailing),
                               {QStringLiteral("News for [First]"), QStringLiteral("\"[First]\" <[EMAIL]>")},
                               list, {QStringLiteral("none"), [] { return QStringLiteral("RID"); }});
}

// Seconds per recipient of the prepared way.
double Prepared(const service::JobMessage& job)
{
    qsizetype bytes = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kRecipients; ++i)
        bytes += job.Build(Recipient(i)).size();
    const double seconds = SecondsSince(start) / kRecipients;
    return bytes > 0 ? seconds : 0;
}

// Seconds per recipient of the straightforward way: the whole body filled, the whole message parsed.
double Straightforward(const service::JobMessage& job)
{
    int parsed = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kRecipients; ++i) {
        const QByteArray built = job.Build(Recipient(i));
        const QByteArray message =
            built.left(built.indexOf("\r\n\r\n") + 4) + job.PersonalizeWholeBody(Recipient(i));
        mail::KitEmail email;
        parsed += email.SetFromMimeText(message) ? 1 : 0;
    }
    const double seconds = SecondsSince(start) / kRecipients;
    return parsed == kRecipients ? seconds : 0;
}

} // namespace

int main()
{
    const storage::CListRecord list = BenchList();
    const service::JobMessage large = Prepare(Mailing(list, kLargeAttachment), list);
    const service::JobMessage small = Prepare(Mailing(list, kSmallAttachment), list);
    for (int i = 0; i < 3; ++i) {
        const QByteArray built = large.Build(Recipient(i));
        if (built.mid(built.indexOf("\r\n\r\n") + 4) != large.PersonalizeWholeBody(Recipient(i))) {
            std::printf("FAILED: the prepared bytes differ from the whole body's\n");
            return 1;
        }
    }

    const double prepared = Prepared(large);
    const double straightforward = Straightforward(large);
    const double preparedSmall = Prepared(small);
    if (prepared <= 0 || straightforward <= 0 || preparedSmall <= 0) {
        std::printf("FAILED: a message could not be built or parsed\n");
        return 1;
    }
    std::printf("message of %lld bytes, %lld of them searched per recipient\n",
                static_cast<long long>(large.PreparedBody().size()),
                static_cast<long long>(large.SearchedBytesPerRecipient()));
    std::printf("per recipient: prepared %.3f ms, straightforward %.3f ms: %.1f times faster\n",
                prepared * 1e3, straightforward * 1e3, straightforward / prepared);
    std::printf("prepared with a 5 MB attachment against 5 kB: %.1f times (copying the unchanged bytes)\n",
                prepared / preparedSmall);
    return 0;
}
