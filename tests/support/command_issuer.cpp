// A second program for the command-file tests: it leaves commands for the service as the main program
// does, so that tests can run several issuers while the service takes the commands.
//
//   command_issuer <data folder> <name> <count> <go file>
//       waits until the go file exists, then leaves the commands DEL_<name>-0 ... DEL_<name>-<count - 1>
//       one after the other, each as soon as the one before has been taken; exits 0 when all were left.
#include "storage/command_file.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <QFileInfo>

namespace {

constexpr auto kPoll = std::chrono::microseconds(200);
constexpr int kGoPolls = 300'000;

int Usage()
{
    std::fputs("usage: command_issuer <data folder> <name> <count> <go file>\n", stderr);
    return 2;
}

bool WaitFor(const QString& goFile)
{
    for (int poll = 0; poll < kGoPolls; ++poll) {
        if (QFileInfo::exists(goFile))
            return true;
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return Usage();
    const QString name = QString::fromLocal8Bit(argv[2]);
    const int count = QString::fromLocal8Bit(argv[3]).toInt();
    if (!WaitFor(QString::fromLocal8Bit(argv[4])))
        return 3;
    calvetta::storage::CommandFile file(QString::fromLocal8Bit(argv[1]));
    for (int i = 0; i < count; ++i)
        while (!file.WriteServiceCommand(
            calvetta::storage::ServiceCommand::Cancel(name + QLatin1Char('-') + QString::number(i))))
            std::this_thread::sleep_for(kPoll);
    return 0;
}
