// How fast the returned-mail classifier reads returned mail. A mix of typical returned messages (the
// test messages of every server shape), parsed and classified, must reach 5,000 messages a second.
// Hostile messages full of phrases and patterns that the checks seek, or nearly seek, must take time
// in step with their size: the time per byte at 5 MB is printed as a ratio of that at 1 MB.
#include "bench_support.h"
#include "mail/kit/kit_email.h"
#include "service/bounce/bounce_examiner.h"
#include "service/bounce/phrase_tables.h"
#include "service/bounce/scanned_text.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <QDir>
#include <QFile>

namespace {

using calvetta::bench::Clock;
using calvetta::bench::SecondsSince;
using calvetta::mail::KitEmail;
using calvetta::service::BounceExaminer;

constexpr int kTypicalMessages = 20'000;
constexpr double kRequiredPerSecond = 5'000;
constexpr qsizetype kMegabyte = 1 << 20;
constexpr int kHostileRuns = 3;

std::vector<QByteArray> TypicalMessages()
{
    std::vector<QByteArray> sources;
    const QDir folder(QStringLiteral(CALVETTA_BOUNCE_MESSAGES));
    for (const QString& name : folder.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly) && KitEmail().SetFromMimeText(file.peek(1 << 20)))
            sources.push_back(file.readAll());
    }
    return sources;
}

int Classify(BounceExaminer& examiner, const QByteArray& source)
{
    KitEmail email;
    email.SetFromMimeText(source);
    examiner.ExamineEmail(&email);
    return examiner.BounceType();
}

QByteArray Notice(const QByteArray& body)
{
    return "From: Mail Delivery System <MAILER-DAEMON@mx.example.net>\nTo: news@list.example.com\n"
           "Subject: Undeliverable: Returned mail: failure notice\nContent-Type: text/plain\n\n" +
           body;
}

QByteArray Repeated(const QByteArray& unit, qsizetype size)
{
    return unit.repeated(size / unit.size() + 1).left(size);
}

// Whether a text holds a phrase that would end the body cascade at its first marker, leaving the rest
// of the hostile body unread.
bool Decides(const QByteArray& text)
{
    using namespace calvetta::service::bounce;
    const ScannedText scanned(text);
    for (const BouncePhraseTable table : {VirusPhrases, BlockedPhrases, MailboxFullPhrases, RetryLaterPhrases,
                                          AutoReplyBodyPhrases, TransientPhrases, ChallengePhrases})
        if (scanned.FindPhrase(table))
            return true;
    return false;
}

// Every phrase that the checks seek, with its last byte changed, one to a line.
QByteArray NearPhrases(qsizetype size)
{
    QByteArray unit;
    for (const std::string_view phrase : calvetta::service::bounce::ScannedPhrases()) {
        QByteArray near(phrase.data(), qsizetype(phrase.size()));
        near.back() = near.back() == 'x' ? 'y' : 'x';
        if (!Decides(near))
            unit += near + '\n';
    }
    return Notice(Repeated(unit, size));
}

// The recipient markers themselves, each followed by a word that is no address, all on one line: every
// marker is found, and none yields an address.
QByteArray MarkersOnOneLine(qsizetype size)
{
    QByteArray unit;
    for (const std::string_view row : calvetta::service::bounce::RecipientMarkers) {
        const auto marker = calvetta::service::bounce::ReadMarker(row);
        const QByteArray words = QByteArray(marker.context.data(), qsizetype(marker.context.size())) + ' ' +
                                 QByteArray(marker.phrase.data(), qsizetype(marker.phrase.size())) +
                                 " nobody ";
        if (!Decides(words))
            unit += words;
    }
    unit.replace('\r', ' ').replace('\n', ' ');
    return Notice(Repeated(unit, size));
}

// A delivery report whose machine-readable part holds recipient after recipient, each with a near
// miss of the phrases that the report checks seek.
QByteArray ReportOfManyRecipients(qsizetype size)
{
    const QByteArray group = "Final-Recipient: rfc822; someone@example.org\nAction: failex\nStatus: 5.0.0\n"
                             "Diagnostic-Code: smtp; 550 mailbox ful quota exceedex blocked usinx\n\n";
    return "From: MAILER-DAEMON@mx.example.net\nTo: news@list.example.com\nSubject: Report\n"
           "Content-Type: multipart/report; report-type=delivery-status; boundary=b\n\n"
           "--b\nContent-Type: text/plain\n\nSee below.\n"
           "--b\nContent-Type: message/delivery-status\n\nReporting-MTA: dns; mx.example.net\n\n" +
           Repeated(group, size) + "\n--b--\n";
}

// A subject and a sender's name that nearly match pattern after pattern, over the whole size.
QByteArray NearPatternHeaders(qsizetype size)
{
    const QByteArray subject = Repeated("Re: Auto Repl Out of Offic Returned mai Undeliverabl auto-respons "
                                        "Warning: message x delaye ",
                                        size / 2);
    const QByteArray name = Repeated("Autorespond Challenge Respons Auto-repl ", size / 2);
    return "From: \"" + name + "\" <someone@example.org>\nTo: news@list.example.com\nSubject: " + subject +
           "\nContent-Type: text/plain\n\nHello.\n";
}

} // namespace

int main()
{
    const std::vector<QByteArray> typical = TypicalMessages();
    BounceExaminer examiner;
    Classify(examiner, typical.front()); // the phrase tables are built once, at the first message

    int returned = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kTypicalMessages; ++i)
        returned += Classify(examiner, typical[std::size_t(i) % typical.size()]) != 0;
    const double perSecond = kTypicalMessages / SecondsSince(start);
    std::printf(
        "typical returned mail: %d messages of %zu shapes, %d returned, %.0f messages/s (goal %.0f)\n",
        kTypicalMessages, typical.size(), returned, perSecond, kRequiredPerSecond);

    const struct
    {
        const char* label;
        std::function<QByteArray(qsizetype)> make;
    } hostile[] = {
        {"near-phrases", NearPhrases},
        {"markers on one line", MarkersOnOneLine},
        {"report of many groups", ReportOfManyRecipients},
        {"near-pattern headers", NearPatternHeaders},
    };
    bool inStep = true;
    for (const auto& body : hostile) {
        double secondsPerByte[2] = {};
        const qsizetype sizes[2] = {kMegabyte, 5 * kMegabyte};
        for (int i = 0; i < 2; ++i) {
            const QByteArray source = body.make(sizes[i]);
            // The best of a few runs, so that another program's load on the machine does not count.
            double seconds = 0;
            int type = 0;
            for (int run = 0; run < kHostileRuns; ++run) {
                const auto begin = Clock::now();
                type = Classify(examiner, source);
                seconds = run == 0 ? SecondsSince(begin) : std::min(seconds, SecondsSince(begin));
            }
            secondsPerByte[i] = seconds / double(source.size());
            std::printf("%-22s %d MB: %.3f s, type %d\n", body.label, int(sizes[i] / kMegabyte), seconds,
                        type);
        }
        const double ratio = secondsPerByte[1] / secondsPerByte[0];
        inStep = inStep && ratio < 1.5;
        std::printf("%-22s time per byte at 5 MB / at 1 MB: %.2f\n", body.label, ratio);
    }
    const bool fastEnough = perSecond >= kRequiredPerSecond;
    std::printf("%s; %s\n", fastEnough ? "typical mail fast enough" : "typical mail too slow",
                inStep ? "hostile messages in step with their size"
                       : "a hostile message grows faster than its size");
    return fastEnough && inStep ? 0 : 1;
}
