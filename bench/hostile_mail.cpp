// How long hostile mail takes to be parsed or refused: each case must be done within a second, so
// that one such message in a mailbox cannot stall the service. Each case runs once, as it would
// arrive; the outcome and the share of the second it used are printed.
#include "mail/kit/html_to_text.h"
#include "mail/kit/kit_email.h"

#include <chrono>
#include <cstdio>
#include <functional>

#include <QByteArray>
#include <QString>

namespace {

using calvetta::mail::KitEmail;
using calvetta::mail::KitHtmlToText;
using Clock = std::chrono::steady_clock;

constexpr double kBudgetSeconds = 1.0;

QByteArray NestedGroups(int levels)
{
    return "From: a@example.org\nTo: " + QByteArray("g:").repeated(levels) + "\n\nbody\n";
}

QByteArray NestedParts(int levels)
{
    QByteArray source = "From: a@example.org\n";
    for (int i = 0; i < levels; ++i) {
        const QByteArray boundary = "b" + QByteArray::number(i);
        source += "Content-Type: multipart/mixed; boundary=" + boundary + "\n\n--" + boundary + "\n";
    }
    return source + "Content-Type: text/plain\n\ninnermost\n";
}

QByteArray SiblingParts(int count)
{
    return "From: a@example.org\nContent-Type: multipart/mixed; boundary=s\n\n" +
           QByteArray("--s\nContent-Type: text/plain\n\nx\n").repeated(count) + "--s--\n";
}

QByteArray NestedMessages(int levels)
{
    return "From: a@example.org\n" +
           QByteArray("Content-Type: message/rfc822\n\nFrom: b@example.org\n").repeated(levels) +
           "\ninnermost\n";
}

// Ten megabytes of every encoding fault at once, read through to the body text.
QByteArray BrokenEncodings()
{
    return "Subject: =?UTF-8?B?w6TDtsO8 =?x-none?Q?a?= \xe4\xf6\xfc\nFrom: \xff\xfe <a@example.org>\n"
           "Content-Type: multipart/mixed; boundary=z\n\n"
           "--z\nContent-Type: text/plain; charset=x-unknown\nContent-Transfer-Encoding: base64\n\n" +
           QByteArray("aGVs*bG8g!d29y\0bGQ===\n", 23).repeated(200000) +
           "--z\nContent-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n" +
           QByteArray("a=ZZb=4=\n\xe9=C3\n").repeated(200000); // no closing boundary
}

bool Parses(const QByteArray& source)
{
    KitEmail email;
    const bool parsed = email.SetFromMimeText(source);
    if (parsed)
        email.Body(); // the reading that the returned-mail checks do first
    return parsed;
}

struct Case
{
    const char* label;
    std::function<QByteArray()> make;
    std::function<const char*(const QByteArray&)> run;
};

const char* Outcome(bool parsed)
{
    return parsed ? "parsed" : "refused";
}

} // namespace

int main()
{
    const auto parse = [](const QByteArray& source) { return Outcome(Parses(source)); };
    const auto convert = [](const QByteArray& html) {
        return KitHtmlToText().ToText(QString::fromUtf8(html)) ? "converted" : "no text";
    };
    const Case cases[] = {
        {"50,000 nested address groups", [] { return NestedGroups(50000); }, parse},
        {"20,000 nested parts", [] { return NestedParts(20000); }, parse},
        {"100,000 sibling parts", [] { return SiblingParts(100000); }, parse},
        {"20,000 nested attached messages", [] { return NestedMessages(20000); }, parse},
        {"900 sibling parts (within bounds)", [] { return SiblingParts(900); }, parse},
        {"10 MB of broken encodings", BrokenEncodings, parse},
        {"100,000 nested HTML tags", [] { return QByteArray("<div><b>").repeated(100000) + "text"; },
         convert},
        {"4 MB of HTML text without a blank", [] { return "<p>" + QByteArray("url(").repeated(1 << 20); },
         convert},
    };

    bool allWithinBudget = true;
    std::printf("%-36s %-10s %10s %8s\n", "case", "outcome", "seconds", "budget");
    for (const Case& c : cases) {
        const QByteArray input = c.make();
        const auto start = Clock::now();
        const char* outcome = c.run(input);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        allWithinBudget = allWithinBudget && seconds <= kBudgetSeconds;
        std::printf("%-36s %-10s %10.4f %7.1f%%\n", c.label, outcome, seconds,
                    100.0 * seconds / kBudgetSeconds);
    }
    std::printf(allWithinBudget ? "every case within %.0f s\n" : "a case took longer than %.0f s\n",
                kBudgetSeconds);
    return allWithinBudget ? 0 : 1;
}
