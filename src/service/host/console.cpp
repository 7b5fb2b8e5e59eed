// The console texts of the service program, as administrators have always seen them.
#include "service/host/console.h"

#include <cstdio>

namespace calvetta::service {

namespace {

const QString kRule = QStringLiteral("  ") + QString(58, QLatin1Char('=')) + QLatin1Char('\n');

struct Usage
{
    const char* switchText;
    const char* meaning;
};

// The switch column is padded so that the meanings line up.
const Usage kUsage[] = {
    {"-install      ", "to install the service"},  {"-uninstall    ", "to remove the service"},
    {"-start        ", "to start the service"},    {"-stop         ", "to stop the service"},
    {"-console      ", "to run as a console app"}, {"-?            ", "this help"},
};

} // namespace

void PrintToConsole(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

QString Banner(const QString& title)
{
    return QLatin1Char('\n') + kRule + QStringLiteral("  ") + title + QLatin1Char('\n') + kRule +
           QLatin1Char('\n');
}

QString UsageLines()
{
    QString lines;
    for (const Usage& usage : kUsage)
        lines += QStringLiteral("  %1 %2%3\n")
                     .arg(QLatin1String(kProgramName), QLatin1String(usage.switchText),
                          QLatin1String(usage.meaning));
    return lines;
}

} // namespace calvetta::service
