// The service at work for a long time, to show that nothing in it grows: the real tavosvc on a list whose
// mailbox is on the tests' Dovecot and whose mail goes to an smtp-sink, with requests, returned mail and
// ordinary mail arriving all the time, a pass asked for every minute and a mailing to every member every
// few minutes. Every 30 seconds the service's resident memory and open file descriptors are sampled from
// /proc; printed are each sample, the first and the last figures and their growth. The first sample is
// taken once the first pass and the first mailing are over, when the service has loaded what it keeps.
//
// Run by hand: build/bench/bench_soak [MINUTES]   (60 by default)
#include "platform/clock.h"
#include "service/mailbox/service_world.h"
#include "storage/scheduled_mailing.h"

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

using namespace calvetta;
using calvetta::testing::ServiceWorld;
using calvetta::testing::U;
using SteadyClock = std::chrono::steady_clock;

constexpr int kMembers = 200;
constexpr auto kSampleEvery = std::chrono::seconds(30);
constexpr auto kMailEvery = std::chrono::seconds(20);
constexpr auto kPassEvery = std::chrono::seconds(60);
constexpr auto kMailingEvery = std::chrono::minutes(3);

struct Sample
{
    double minutes = 0;
    long rssKb = 0;
    int descriptors = 0;
};

long ResidentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

int OpenDescriptors(qint64 pid)
{
    return static_cast<int>(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                                .size());
}

QString Member(int i)
{
    return QStringLiteral("member%1@example.org").arg(i);
}

// Mail of every kind that a list's mailbox gets: a form subscription, a remove request, returned mail for
// a member and a reader's note. `round` makes the addresses new each time.
void DeliverMail(ServiceWorld& world, int round)
{
    const QString list = world.ListAddress();
    world.Deliver(calvetta::testing::SimpleMessage(
        U("www-data@web.example.org"), U("Subscribe"),
        QStringLiteral("EMAIL: new%1@example.org\r\nFirst: New\r\n").arg(round), list));
    world.Deliver(calvetta::testing::SimpleMessage(Member(round % kMembers), U("unsubscribe"), {}, list));
    world.Deliver(calvetta::testing::ShortBounce(list, Member((round + kMembers / 2) % kMembers)));
    world.Deliver(calvetta::testing::SimpleMessage(QStringLiteral("reader%1@example.org").arg(round),
                                                   U("Thanks for the news"),
                                                   U("Lovely issue, thank you.\r\n").repeated(20), list));
}

// Every member active again, so that each mailing goes to all of them.
void ReactivateMembers(ServiceWorld& world)
{
    for (int i = 0; i < kMembers; ++i)
        world.AddMember(Member(i), storage::MemberStatus::Active);
}

QString ScheduleMailing(ServiceWorld& world, int number)
{
    storage::TaskRow task = storage::NewMailingTask(QStringLiteral("L1"), calvetta::Clock::NowSeconds() - 1);
    task.SUBJECT = QStringLiteral("Soak news %1").arg(number);
    task.RECIPIENT = QStringLiteral("\"[First]\" <[EMAIL]>");
    const QByteArray message = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n"
                               "Content-Transfer-Encoding: 8bit\r\n\r\nHello [First],\r\n" +
                               QByteArray("the club's news of the week.\r\n").repeated(100);
    const QString refused = storage::ScheduleMailing(world.connection(), world.Data(), task, message);
    if (!refused.isEmpty())
        std::printf("FAILED: the mailing was not scheduled: %s\n", qPrintable(refused));
    return task.TASKID;
}

bool AllFinished(ServiceWorld& world)
{
    for (const storage::TaskRow& task : world.Tasks())
        if (task.STATUS != static_cast<int>(storage::TaskStatus::Finished))
            return false;
    return true;
}

void Print(const char* what, const Sample& sample)
{
    std::printf("%s %6.1f min  RSS %7ld kB  fds %4d\n", what, sample.minutes, sample.rssKb,
                sample.descriptors);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int minutes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60;
    if (minutes <= 0) {
        std::printf("usage: bench_soak [MINUTES]\n");
        return 2;
    }

    ServiceWorld world(true);
    for (int i = 0; i < kMembers; ++i)
        world.AddMember(Member(i), storage::MemberStatus::Active);
    if (!world.Start()) {
        std::printf("FAILED: the service did not start\n%s\n", world.output().constData());
        return 1;
    }
    const qint64 pid = world.pid();
    std::printf("soak of %d minutes, service process %lld, %d members\n", minutes, pid, kMembers);

    int mailRound = 0, mailings = 0, passes = 0;
    DeliverMail(world, mailRound++);
    if (!world.Pass()) {
        std::printf("FAILED: the first pass did not end\n");
        return 1;
    }
    ++passes;
    ReactivateMembers(world);
    ScheduleMailing(world, ++mailings);
    if (!ServiceWorld::WaitUntil([&] { return AllFinished(world); })) {
        std::printf("FAILED: the first mailing did not end\n");
        return 1;
    }

    const auto start = SteadyClock::now();
    const auto end = start + std::chrono::minutes(minutes);
    auto nextSample = start, nextMail = start + kMailEvery, nextPass = start + kPassEvery,
         nextMailing = start + kMailingEvery;
    std::vector<Sample> samples;
    bool failed = false;
    while (!failed) {
        const auto now = SteadyClock::now();
        if (now >= nextSample) {
            const double elapsed = std::chrono::duration<double>(now - start).count() / 60;
            samples.push_back({elapsed, ResidentKb(pid), OpenDescriptors(pid)});
            Print("sample", samples.back());
            if (samples.back().rssKb < 0) {
                std::printf("FAILED: the service has ended\n%s\n", world.output().constData());
                return 1;
            }
            nextSample += kSampleEvery;
            if (now >= end)
                break;
        }
        if (now >= nextMail) {
            DeliverMail(world, mailRound++);
            nextMail += kMailEvery;
        }
        if (now >= nextPass) {
            failed = !world.Pass();
            ++passes;
            nextPass = SteadyClock::now() + kPassEvery;
        }
        if (now >= nextMailing) {
            ReactivateMembers(world);
            ScheduleMailing(world, ++mailings);
            nextMailing += kMailingEvery;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (failed) {
        std::printf("FAILED: a pass did not end\n");
        return 1;
    }
    const bool finished = ServiceWorld::WaitUntil([&] { return AllFinished(world); });
    const int messages = static_cast<int>(world.sink().Messages().size());

    const Sample& first = samples.front();
    const Sample& last = samples.back();
    std::printf("\n%d passes, %d mailings (%s), %d messages into the sink\n", passes, mailings,
                finished ? "all finished" : "NOT ALL FINISHED", messages);
    Print("first ", first);
    Print("last  ", last);
    long highest = 0;
    for (const Sample& sample : samples)
        highest = std::max(highest, sample.rssKb);
    std::printf("growth: RSS %+ld kB (%+.1f%%, highest %ld kB), fds %+d\n", last.rssKb - first.rssKb,
                100.0 * double(last.rssKb - first.rssKb) / double(first.rssKb), highest,
                last.descriptors - first.descriptors);
    world.Stop();
    return finished ? 0 : 1;
}
