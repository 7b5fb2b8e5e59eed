#include "journey/desktop_user.h"

#include "platform/profile.h"
#include "support/child_process.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

namespace calvetta::testing {

namespace {

constexpr uid_t kNobody = 65534;

bool AsRoot()
{
    return ::geteuid() == 0;
}

QString Xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(FindProgram(QStringLiteral("xdotool")), arguments);
    // Typing into a busy program may take a while: xdotool waits for each key to be taken.
    tool.waitForFinished(120'000);
    return QString::fromLatin1(tool.readAllStandardOutput());
}

// Hands a file or folder of the home to the user (as root only; otherwise it is the user's already).
void HandOver(const QString& path)
{
    if (AsRoot() && ::chown(QFile::encodeName(path).constData(), kNobody, kNobody) != 0)
        qWarning("cannot hand %s to the test account", qPrintable(path));
}

} // namespace

bool WaitUntil(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(100);
    }
    return true;
}

DesktopUser::DesktopUser(const QString& language) : m_language(language)
{
    // The test's folder is private to root: the user must pass through it to reach its home.
    QFile::setPermissions(m_folder.Path(), QFile::permissions(m_folder.Path()) | QFile::ExeOther);
    QDir().mkpath(Home());
    HandOver(Home());
    QFile::setPermissions(Home(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (language == QStringLiteral("english.txt"))
        return;
    // The language a user chooses in the program options, set before the first start.
    for (const QString& folder : {QStringLiteral(".local"), QStringLiteral(".local/share"),
                                  QStringLiteral(".local/share/Brenik Calvetta")}) {
        QDir().mkpath(Home(folder));
        HandOver(Home(folder));
    }
    const QString local = Documents() + QStringLiteral("local9.brenik");
    Profile(local).Write(QStringLiteral("TAVO"), QStringLiteral("LANG"), language);
    HandOver(local);
    // The lock file beside it too: a lock file the user cannot open keeps every later change out.
    HandOver(Documents() + QStringLiteral(".local9.brenik.lock"));
}

DesktopUser::~DesktopUser()
{
    EndProcessesOnFolder("HOME", Home());
    for (const auto& program : m_started)
        program->waitForFinished(1'000);
}

QString DesktopUser::Home(const QString& name) const
{
    return m_folder.Path(QStringLiteral("home/")) + name;
}

void DesktopUser::Give(const QString& name, const QByteArray& bytes) const
{
    WriteBytes(Home(name), bytes);
    HandOver(Home(name));
}

void DesktopUser::Start(const QString& program, const QStringList& arguments)
{
    // An ordinary session: no documents folder of the tests and no XDG_* variables, so the programs
    // find their folders as they do on a new account.
    QProcessEnvironment environment;
    const QString account = AsRoot() ? QStringLiteral("nobody") : qEnvironmentVariable("USER");
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    environment.insert(QStringLiteral("HOME"), QDir::cleanPath(Home()));
    environment.insert(QStringLiteral("USER"), account);
    environment.insert(QStringLiteral("LOGNAME"), account);
    environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    QStringList command{QStringLiteral(CALVETTA_PROGRAM_FOLDER "/") + program};
    command += arguments;
    if (AsRoot())
        command = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups")} +
                  command;
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(Home());
    process->setStandardOutputFile(m_folder.Path(program + QStringLiteral(".log")));
    process->setStandardErrorFile(m_folder.Path(program + QStringLiteral(".log")));
    if (AsRoot())
        process->start(FindProgram(QStringLiteral("setpriv")), command);
    else
        process->start(command.takeFirst(), command);
    process->waitForStarted();
    m_started.push_back(std::move(process));
}

std::vector<pid_t> DesktopUser::Running() const
{
    return ProcessesOnFolder("HOME", Home());
}

QString DesktopUser::WaitForWindow(const QString& title, int limitMs) const
{
    QStringList windows;
    WaitUntil(
        [&] {
            windows = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), title})
                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            return windows.size() == 1;
        },
        limitMs);
    return windows.size() == 1 ? windows.front() : QString();
}

bool DesktopUser::WaitUntilGone(const QString& title, int limitMs) const
{
    return WaitUntil(
        [&] {
            return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), title})
                .trimmed()
                .isEmpty();
        },
        limitMs);
}

void DesktopUser::Keys(const QString& window, const QStringList& keys) const
{
    Xdotool(QStringList{QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
                        QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} +
            keys);
}

void DesktopUser::Type(const QString& window, const QString& text) const
{
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window, QStringLiteral("type"),
             QStringLiteral("--delay"), QStringLiteral("40"), text});
}

int DesktopUser::HeightOf(const QString& window) const
{
    static const QRegularExpression height(QStringLiteral("HEIGHT=(\\d+)"));
    const QRegularExpressionMatch found =
        height.match(Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}));
    return found.hasMatch() ? found.captured(1).toInt() : 0;
}

void DesktopUser::Click(const QString& window, int x, int y) const
{
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window, QStringLiteral("mousemove"),
             QStringLiteral("--window"), window, QString::number(x), QString::number(y),
             QStringLiteral("click"), QStringLiteral("1")});
}

void DesktopUser::Shoot(const QString& name) const
{
    const QString shots = qEnvironmentVariable("CALVETTA_SHOTS");
    if (shots.isEmpty())
        return;
    QDir().mkpath(shots);
    QProcess::execute(FindProgram(QStringLiteral("import")),
                      {QStringLiteral("-window"), QStringLiteral("root"),
                       shots + QLatin1Char('/') + m_language.section(QLatin1Char('.'), 0, 0) +
                           QLatin1Char('-') + name + QStringLiteral(".png")});
}

} // namespace calvetta::testing
