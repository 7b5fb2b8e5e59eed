// The sample's data are tables; the steps are those of a new installation, in the order the programs take
// them: settings, database, list and members, then the mailing. Each step says what failed in words.
#include "sample_installation.h"

#include "failure.h"
#include "platform/clock.h"
#include "platform/database/connect_string.h"
#include "platform/identifier.h"
#include "platform/paths.h"
#include "storage/list_record.h"
#include "storage/member_table.h"
#include "storage/program_settings.h"
#include "storage/recordsets.h"
#include "storage/scheduled_mailing.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace calvetta::example {

namespace {

struct SampleMember
{
    const char* address;
    const char* first;
    const char* city;
};

const SampleMember kMembers[] = {
    {"ann@example.org", "Ann", "Paris"},
    {"bob@example.net", "Bob", "Lisbon"},
    {"cy@example.com", "Cy", "Oslo"},
};

// The list's two custom fields, which the mailing names in brackets.
const char* const kFieldNames[] = {"First", "City"};

const QString kListName = QStringLiteral("Sample News");
const QString kListAddress = QStringLiteral("news@example.org");
const QString kSubject = QStringLiteral("News for [First]");
const QString kToForm = QStringLiteral("\"[First]\" <[EMAIL]>");

// The mailing as the editor writes it: the service keeps only the MIME fields of the header and writes
// the sender, the recipient and the subject itself for each member.
const QByteArray kMessage = "From: \"Sample News\" <news@example.org>\r\n"
                            "To: news@example.org\r\n"
                            "Subject: News for [First]\r\n"
                            "MIME-Version: 1.0\r\n"
                            "Content-Type: text/plain; charset=\"utf-8\"\r\n"
                            "Content-Transfer-Encoding: quoted-printable\r\n"
                            "\r\n"
                            "Hello [First],\r\n"
                            "\r\n"
                            "this is the first mailing of ##LISTNAME##, sent to [EMAIL] in [City].\r\n"
                            "\r\n"
                            "-- \r\n"
                            "##LISTNAME## <##LISTEMAIL##>\r\n";

QString FolderIn(const QString& root, const char* name)
{
    return root + QLatin1String(name) + QLatin1Char('/');
}

void MakeFolders(const QStringList& folders)
{
    for (const QString& folder : folders)
        if (!MakePrivateFolder(folder))
            throw Failure(QStringLiteral("The folder %1 cannot be made.").arg(folder));
}

// local9.brenik and config9.brenik, as the first-run setup writes them.
void WriteSettings(const SampleInstallation& sample)
{
    storage::ProgramSettings settings(sample.localSettings);
    settings.dataFolder = sample.dataFolder;
    settings.programFolder = ProgramFolder();
    settings.databaseLink = sample.databaseLink;
    settings.SaveConfig();
    const QString shared = sample.dataFolder + QLatin1String(storage::kSharedSettingsFile);
    for (const QString& file : {sample.localSettings, shared})
        if (!QFileInfo::exists(file))
            throw Failure(QStringLiteral("The settings file %1 cannot be written.").arg(file));
}

// The list sends in pickup mode: each member's message becomes a file in the pickup folder.
storage::ListRow SampleList(const QString& pickupFolder)
{
    storage::ListRow list;
    list.LISTID = NewIdentifier();
    list.LISTNAME = kListName;
    list.LISTDESC = QStringLiteral("The list of the first-mailing example");
    list.LISTEMAIL = kListAddress;
    list.LISTFNAME = kListName;
    list.LISTADMINEMAIL = QStringLiteral("admin@example.org");
    list.LISTACTIVE = 1;
    list.DBTABLE = QStringLiteral("TAVO_") + list.LISTID;
    list.SMTPAUTH = static_cast<std::int32_t>(storage::SmtpMode::PickupFolder);
    list.SMTPSERVER = pickupFolder;
    list.SMTPCHARSET = QStringLiteral("UTF-8");
    list.EXTNUMOFIELDS = static_cast<std::int32_t>(std::size(kFieldNames));
    for (std::size_t i = 0; i < std::size(kFieldNames); ++i)
        list.FieldName(static_cast<int>(i) + 1) = QLatin1String(kFieldNames[i]);
    list.LISTDATE = Clock::NowSeconds();
    return list;
}

void StoreList(db::Connection& connection, const storage::ListRow& list)
{
    storage::ALISTDB lists(connection);
    if (!lists.OpenTable())
        throw Failure(QStringLiteral("The list table cannot be read."));
    lists.AddNew();
    static_cast<storage::ListRow&>(lists) = list;
    lists.Update();

    if (!storage::Database::CreateTable(connection, list.DBTABLE))
        throw Failure(QStringLiteral("The member table %1 cannot be made.").arg(list.DBTABLE));
    storage::Database members(connection);
    if (!members.OpenTable(list.DBTABLE))
        throw Failure(QStringLiteral("The member table %1 cannot be read.").arg(list.DBTABLE));
    for (const SampleMember& member : kMembers) {
        members.AddNew();
        members.TAVO_EMAIL = QLatin1String(member.address);
        members.TAVO_STATUS = static_cast<std::int32_t>(storage::MemberStatus::Active);
        members.TAVO_DATE = Clock::NowSeconds();
        members.TAVO_F0 = QLatin1String(member.first);
        members.TAVO_F1 = QLatin1String(member.city);
        members.Update();
    }
}

QString ScheduleSampleMailing(db::Connection& connection, const SampleInstallation& sample,
                              const QString& listId)
{
    storage::TaskRow task = storage::NewMailingTask(listId, Clock::NowSeconds());
    task.SUBJECT = sample.subject;
    task.MSGDESC = QStringLiteral("The first mailing of the example");
    task.RECIPIENT = kToForm;
    const QString failure = storage::ScheduleMailing(connection, sample.dataFolder, task, kMessage);
    if (!failure.isEmpty())
        throw Failure(failure);
    return task.TASKID;
}

} // namespace

SampleFolder::SampleFolder(const QString& path)
{
    if (path.isEmpty()) {
        QTemporaryDir fresh(QDir::temp().filePath(QStringLiteral("first_mailing-XXXXXX")));
        if (!fresh.isValid())
            throw Failure(QStringLiteral("No temporary folder can be made: %1").arg(fresh.errorString()));
        fresh.setAutoRemove(false);
        m_path = WithTrailingSlash(fresh.path());
        m_made = true;
        return;
    }
    const QFileInfo folder(path);
    m_path = WithTrailingSlash(folder.absoluteFilePath());
    if (!folder.exists()) {
        if (!MakePrivateFolder(m_path))
            throw Failure(QStringLiteral("The folder %1 cannot be made.").arg(m_path));
        m_made = true;
    } else if (!folder.isDir()) {
        throw Failure(QStringLiteral("%1 is not a folder.").arg(path));
    } else if (!QDir(m_path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        throw Failure(QStringLiteral("The folder %1 is not empty: the sample installation needs a folder of "
                                     "its own.")
                          .arg(m_path));
    }
}

SampleFolder::~SampleFolder()
{
    if (m_keep)
        return;
    QDir folder(m_path);
    if (m_made) {
        folder.removeRecursively();
        return;
    }
    // The folder was empty when it was claimed: all that is in it now is the sample's.
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

SampleInstallation MakeSampleInstallation(const SampleFolder& folder)
{
    SampleInstallation sample;
    sample.documentsFolder = FolderIn(folder.path(), "documents");
    qputenv("CALVETTA_DOCUMENTS", QFile::encodeName(sample.documentsFolder));
    sample.localSettings = LocalSettingsPath();
    sample.dataFolder = FolderIn(folder.path(), "data");
    sample.pickupFolder = FolderIn(folder.path(), "pickup");
    const QString database = sample.dataFolder + QStringLiteral("tavo.accdb");
    sample.databaseLink = db::EmbeddedConnectString(database);
    sample.listName = kListName;
    sample.subject = kSubject;
    sample.members = static_cast<int>(std::size(kMembers));

    MakeFolders({QFileInfo(sample.localSettings).absolutePath(), sample.dataFolder,
                 sample.dataFolder + QStringLiteral("logs"), sample.pickupFolder});
    WriteSettings(sample);
    try {
        const auto connection = storage::CreateSystemDatabase(database);
        const storage::ListRow list = SampleList(sample.pickupFolder);
        StoreList(*connection, list);
        sample.taskId = ScheduleSampleMailing(*connection, sample, list.LISTID);
    } catch (const db::DatabaseError& error) {
        throw Failure(QStringLiteral("The database %1 cannot be made: %2").arg(database, error.message()));
    }
    return sample;
}

} // namespace calvetta::example
