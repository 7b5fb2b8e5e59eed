// A unit file quotes its values, and systemd expands "%" specifiers in all of them; it expands no variables
// in the program's path nor in an environment value, so a "$" stays as it is. The program's path takes no
// escapes at all: systemd refuses quotes and backslashes in it, so such a path is refused before a unit is
// written that would never start.
#include "platform/service_manager/systemd_unit.h"

#include "platform/process.h"
#include "platform/service_manager/service_identity.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>

namespace calvetta::service {

namespace {

const QString kSystemUnitFolder = QStringLiteral("/etc/systemd/system");
constexpr std::chrono::seconds kSystemctlTime{60};

enum class UnitValue
{
    Program,
    Environment,
};

QString Quoted(const QString& text, UnitValue kind)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('%'))
            quoted += c;
        else if (kind == UnitValue::Environment && (c == QLatin1Char('\\') || c == QLatin1Char('"')))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString Environment(const QString& name, const QString& value)
{
    return Quoted(name + QLatin1Char('=') + value, UnitValue::Environment);
}

// The reverse of Quoted for a whole value: "%%" is one "%", and in an environment value a backslash
// takes the next character as it is.
std::optional<QString> Unquoted(const QString& quoted, UnitValue kind)
{
    if (quoted.size() < 2 || !quoted.startsWith(QLatin1Char('"')) || !quoted.endsWith(QLatin1Char('"')))
        return std::nullopt;
    const QString inner = quoted.mid(1, quoted.size() - 2);
    QString text;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const bool escaped = (inner[i] == QLatin1Char('%')) ||
                             (kind == UnitValue::Environment && inner[i] == QLatin1Char('\\'));
        if (escaped && ++i == inner.size())
            return std::nullopt;
        text += inner[i];
    }
    return text;
}

// The first environment value of the line, which UnitText writes as the documents folder.
std::optional<QString> DocumentsOf(const QString& environmentLine)
{
    const QString prefix = QStringLiteral("\"CALVETTA_DOCUMENTS=");
    if (!environmentLine.startsWith(prefix))
        return std::nullopt;
    // The value ends at the first quote that no backslash takes.
    for (qsizetype i = prefix.size(); i < environmentLine.size(); ++i) {
        if (environmentLine[i] == QLatin1Char('\\'))
            ++i;
        else if (environmentLine[i] == QLatin1Char('"')) {
            const auto pair = Unquoted(environmentLine.left(i + 1), UnitValue::Environment);
            return pair ? std::optional(pair->mid(pair->indexOf(QLatin1Char('=')) + 1)) : std::nullopt;
        }
    }
    return std::nullopt;
}

QString PathProblem(const QString& path, UnitValue kind)
{
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("a unit cannot name %1: it holds a control character").arg(path);
        if (kind == UnitValue::Program && (c == QLatin1Char('"') || c == QLatin1Char('\\')))
            return QStringLiteral(
                       "a unit cannot name the program %1: systemd refuses quotes and backslashes in it")
                .arg(path);
    }
    return {};
}

} // namespace

QString UnitScopeName(UnitScope scope)
{
    return scope == UnitScope::System ? QStringLiteral("system") : QStringLiteral("user");
}

UnitScope UnitScopeNamed(const QString& name)
{
    return name == UnitScopeName(UnitScope::System) ? UnitScope::System : UnitScope::User;
}

QString UnitFolder(UnitScope scope)
{
    const QString chosen = qEnvironmentVariable(kUnitFolderVariable);
    if (!chosen.isEmpty())
        return chosen;
    if (scope == UnitScope::System)
        return kSystemUnitFolder;
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    return (QDir::isAbsolutePath(config) ? config : QDir::homePath() + QStringLiteral("/.config")) +
           QStringLiteral("/systemd/user");
}

bool SystemdRuns(UnitScope scope)
{
    if (!QFileInfo(QStringLiteral("/run/systemd/system")).isDir())
        return false;
    if (scope == UnitScope::System)
        return true;
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/%1").arg(::getuid());
    return QFileInfo::exists(runtime + QStringLiteral("/systemd/private"));
}

std::optional<QString> Systemctl(UnitScope scope, QStringList arguments)
{
    if (scope == UnitScope::User)
        arguments.prepend(QStringLiteral("--user"));
    const auto result = RunProgram(QStringLiteral("systemctl"), arguments, kSystemctlTime);
    if (!result)
        return QStringLiteral("systemctl %1 did not run").arg(arguments.join(QLatin1Char(' ')));
    if (result->exitCode != 0)
        return QString::fromLocal8Bit(result->output).trimmed();
    return std::nullopt;
}

QString UnitProblem(const UnitContents& contents)
{
    if (const QString problem = PathProblem(contents.program, UnitValue::Program); !problem.isEmpty())
        return problem;
    return PathProblem(contents.documentsFolder, UnitValue::Environment);
}

QString UnitText(const UnitContents& contents)
{
    const bool system = contents.scope == UnitScope::System;
    QStringList lines = {
        QStringLiteral("[Unit]"),
        QStringLiteral("Description=%1 mailing list service").arg(QLatin1String(kServiceName))};
    // The service reads mailboxes and sends mail from its first tick on.
    if (system)
        lines << QStringLiteral("Wants=network-online.target")
              << QStringLiteral("After=network-online.target");
    lines << QString() << QStringLiteral("[Service]") << QStringLiteral("Type=simple")
          << QStringLiteral("ExecStart=") + Quoted(contents.program, UnitValue::Program);
    if (!contents.account.isEmpty())
        lines << QStringLiteral("User=") + contents.account;
    // The service finds the same per-machine settings as the account that installed it.
    lines << QStringLiteral("Environment=") +
                 Environment(QStringLiteral("CALVETTA_DOCUMENTS"), contents.documentsFolder) +
                 QLatin1Char(' ') +
                 Environment(QLatin1String(kServiceMarker), QLatin1String(kStartedBySystemd));
    // systemd's own stop is SIGTERM: the service ends after the current recipient and leaves the mailing to
    // be resumed.
    lines << QStringLiteral("TimeoutStopSec=%1")
                 .arg(std::chrono::duration_cast<std::chrono::seconds>(kStopPatience).count());
    lines << QString() << QStringLiteral("[Install]")
          << QStringLiteral("WantedBy=") +
                 (system ? QStringLiteral("multi-user.target") : QStringLiteral("default.target"));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::optional<UnitContents> ParseUnit(const QString& text, UnitScope scope)
{
    UnitContents contents;
    contents.scope = scope;
    std::optional<QString> program, documents;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("ExecStart=")))
            program = Unquoted(line.mid(10), UnitValue::Program);
        else if (line.startsWith(QStringLiteral("User=")))
            contents.account = line.mid(5);
        else if (line.startsWith(QStringLiteral("Environment=")))
            documents = DocumentsOf(line.mid(12));
    }
    if (!program || program->isEmpty() || !documents)
        return std::nullopt;
    contents.program = *program;
    contents.documentsFolder = *documents;
    return contents;
}

} // namespace calvetta::service
