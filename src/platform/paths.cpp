// Where the programs find their own files and the user's.
#include "platform/paths.h"

#include <cerrno>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace calvetta {

namespace {

constexpr mode_t kPrivateFolderMode = 0700;

// Where an installation puts the shipped files, seen from its program folder (lib/calvetta).
constexpr char kInstalledFilesFolder[] = "../../share/calvetta/";
// Every program needs the English language file, so it marks a folder of shipped files.
constexpr char kMarkFile[] = "english.txt";

QString DocumentsFolderSetting()
{
    const QString own = qEnvironmentVariable("CALVETTA_DOCUMENTS");
    if (!own.isEmpty())
        return own;
    // The XDG rules say that a relative XDG_DATA_HOME is to be ignored.
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QLatin1String("/.local/share");
}

bool IsFolder(const QByteArray& path)
{
    struct stat info
    {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes one folder whose parent exists. The mode is set afresh because the umask may have taken bits away.
bool MakeOneFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), kPrivateFolderMode) == 0)
        return ::chmod(path.constData(), kPrivateFolderMode) == 0 || IsFolder(path);
    return errno == EEXIST && IsFolder(path);
}

} // namespace

QString DocumentsFolder()
{
    const QString folder = WithTrailingSlash(DocumentsFolderSetting());
    MakePrivateFolder(folder);
    return folder;
}

QString LocalSettingsPath()
{
    return DocumentsFolder() + QLatin1String("Brenik Calvetta/local9.brenik");
}

QString ProgramFolder()
{
    if (QCoreApplication::instance())
        return WithTrailingSlash(QCoreApplication::applicationDirPath());
    // Before the application object exists, the kernel still knows which file is running.
    return WithTrailingSlash(
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath());
}

QString ShippedFilesFolder(const QString& programFolder)
{
    const QString folder = WithTrailingSlash(programFolder);
    if (folder.isEmpty() || QFileInfo::exists(folder + QLatin1String(kMarkFile)))
        return folder;
    const QString installed =
        WithTrailingSlash(QDir::cleanPath(folder + QLatin1String(kInstalledFilesFolder)));
    return QFileInfo::exists(installed + QLatin1String(kMarkFile)) ? installed : folder;
}

QString WithTrailingSlash(const QString& path)
{
    if (path.isEmpty())
        return path;
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == QLatin1Char('/'))
        --end;
    return path.left(end) + QLatin1Char('/');
}

QString FindFileIgnoringCase(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return {};
    const QString base = WithTrailingSlash(folder);
    if (QFileInfo::exists(base + name))
        return base + name;
    // Sorted, so that the same one of several spellings is found every time.
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return base + entry;
    return {};
}

bool MakePrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray target = QFile::encodeName(QDir::cleanPath(path));
    if (IsFolder(target))
        return true;
    // Each missing folder on the way is made private, not only the last one.
    for (qsizetype slash = target.indexOf('/', 1); slash > 0; slash = target.indexOf('/', slash + 1)) {
        const QByteArray parent = target.left(slash);
        if (!IsFolder(parent) && !MakeOneFolder(parent))
            return false;
    }
    return MakeOneFolder(target);
}

} // namespace calvetta
