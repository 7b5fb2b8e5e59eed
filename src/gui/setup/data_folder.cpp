// The data folder's parts are made one by one and each failure is passed over: a folder that exists
// already is the normal case when the setup runs again, and a folder that could not be made shows as
// soon as the data folder is made current or the database is opened.
#include "gui/setup/data_folder.h"

#include "platform/paths.h"
#include "storage/program_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace calvetta::gui::setup {

namespace {

const QString kOwnFolder = QStringLiteral("Brenik Calvetta/");
const QString kDefaultDataFolder = QStringLiteral("Brenik Calvetta/data/");
const QString kDefaultFolder = QStringLiteral("default/");

// The shipped files have lower-case names; a target that exists in any case is left alone, so that a
// file the administrator edited is never replaced by the shipped one.
void CopyDefaultFiles(const QString& programFolder, const QString& dataFolder)
{
    const QString source = ShippedFilesFolder(programFolder) + kDefaultFolder;
    const QString target = dataFolder + kDefaultFolder;
    for (const char* name : kDefaultFiles) {
        const QString file = QLatin1String(name);
        const QString shipped = FindFileIgnoringCase(source, file);
        if (shipped.isEmpty() || !FindFileIgnoringCase(target, file).isEmpty())
            continue;
        if (QFile::copy(shipped, target + file))
            QFile::setPermissions(target + file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

} // namespace

QString DefaultDataFolder(const QString& current, const QString& documentsFolder)
{
    if (current.size() >= 2)
        return current;
    return WithTrailingSlash(documentsFolder) + kDefaultDataFolder;
}

QString NormalisedDataFolder(const QString& entered)
{
    QString folder = entered.trimmed();
    if (folder.isEmpty())
        return {};
    // Every program finds the folder from wherever it runs: "~" is the home folder, and a relative name
    // lies in it.
    if (folder == QLatin1String("~") || folder.startsWith(QLatin1String("~/")))
        folder = QDir::homePath() + folder.mid(1);
    return WithTrailingSlash(QDir::cleanPath(QDir::home().absoluteFilePath(folder)));
}

void PrepareDataFolder(const QString& documentsFolder, const QString& dataFolder,
                       const QString& programFolder)
{
    MakePrivateFolder(WithTrailingSlash(documentsFolder) + kOwnFolder);
    if (dataFolder.isEmpty())
        return;
    MakePrivateFolder(dataFolder);
    storage::CreateSharedSettingsFile(dataFolder + QLatin1String(storage::kSharedSettingsFile));
    for (const char* sub : kDataSubfolders)
        MakePrivateFolder(dataFolder + QLatin1String(sub));
    CopyDefaultFiles(programFolder, dataFolder);
}

} // namespace calvetta::gui::setup
