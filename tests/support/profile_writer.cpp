// A second program for the profile tests: it writes keys into a profile file, so that tests can run several
// writers at once, or kill one in the middle of a write.
//
//   profile_writer keys  <file> <atomic|inplace> <writer> <count> <go file>
//       waits until the go file exists, then writes <count> keys into section SHARED and as many into a
//       section of its own; exits 0 when every write succeeded.
//   profile_writer count <file> <atomic|inplace> <count> <go file>
//       waits until the go file exists, then adds one to [SHARED] COUNT <count> times, each addition
//       one exchange; exits 0 when every exchange succeeded.
//   profile_writer churn <file> <atomic|inplace> <chars>
//       rewrites [BIG] VALUE with copies of one letter, the next letter each time, <chars> of them and
//       half as many in turn, so that the file grows and shrinks; prints a line after each write, until
//       it is killed.
#include "platform/profile.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <QFileInfo>
#include <QStringList>

using calvetta::Profile;

namespace {

constexpr auto kGoPoll = std::chrono::milliseconds(1);
constexpr int kGoPolls = 60'000;
constexpr int kLetters = 26;

int Usage()
{
    std::fputs("usage: profile_writer keys <file> <atomic|inplace> <writer> <count> <go file>\n"
               "       profile_writer count <file> <atomic|inplace> <count> <go file>\n"
               "       profile_writer churn <file> <atomic|inplace> <chars>\n",
               stderr);
    return 2;
}

bool WaitFor(const QString& goFile)
{
    for (int poll = 0; poll < kGoPolls; ++poll) {
        if (QFileInfo::exists(goFile))
            return true;
        std::this_thread::sleep_for(kGoPoll);
    }
    return false;
}

int WriteKeys(Profile& profile, const QString& writer, int count, const QString& goFile)
{
    if (!WaitFor(goFile))
        return 3;
    bool allWritten = true;
    for (int i = 0; i < count; ++i) {
        const QString value = writer + QLatin1Char('-') + QString::number(i);
        allWritten &=
            profile.Write(QStringLiteral("SHARED"), writer + QLatin1Char('K') + QString::number(i), value);
        allWritten &= profile.Write(writer, QLatin1Char('K') + QString::number(i), value);
    }
    return allWritten ? 0 : 1;
}

int Count(Profile& profile, int count, const QString& goFile)
{
    if (!WaitFor(goFile))
        return 3;
    bool allCounted = true;
    for (int i = 0; i < count; ++i)
        allCounted &= profile
                          .Exchange(QStringLiteral("SHARED"), QStringLiteral("COUNT"),
                                    [](const QString& found) { return QString::number(found.toInt() + 1); })
                          .has_value();
    return allCounted ? 0 : 1;
}

[[noreturn]] void Churn(Profile& profile, int chars)
{
    for (int round = 0;; ++round) {
        const QChar letter(u'a' + round % kLetters);
        const int length = round % 2 == 0 ? chars : chars / 2;
        profile.Write(QStringLiteral("BIG"), QStringLiteral("VALUE"), QString(length, letter));
        std::printf("written %d\n", round);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() < 3)
        return Usage();
    const auto rewrite =
        args[2] == QLatin1String("inplace") ? Profile::Rewrite::InPlace : Profile::Rewrite::Atomically;
    Profile profile(args[1], rewrite);
    if (args[0] == QLatin1String("keys") && args.size() == 6)
        return WriteKeys(profile, args[3], args[4].toInt(), args[5]);
    if (args[0] == QLatin1String("count") && args.size() == 5)
        return Count(profile, args[3].toInt(), args[4]);
    if (args[0] == QLatin1String("churn") && args.size() == 4)
        Churn(profile, args[3].toInt());
    return Usage();
}
