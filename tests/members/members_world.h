// An installation for the member tools' tests on one database: a private documents folder whose local
// settings lead to a data folder and the database, the regular list "Jazz" (L1, member table TAVO_L1)
// with the fields First and City, and on request the linked list "Clients" (L2), whose members are the
// rows of the table Customers (Mail, Name) in an embedded database of its own.
#pragma once

#include "members/member_pages.h"
#include "members/member_session.h"
#include "platform/database/connect_string.h"
#include "platform/profile.h"
#include "storage/command_file.h"
#include "storage/member_table.h"
#include "storage/program_settings.h"
#include "storage/recordsets.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"
#include "support/test_database.h"
#include "support/test_language.h"

#include <gtest/gtest.h>

#include <QDir>

namespace calvetta::testing {

inline const QString kRegularTable = QStringLiteral("TAVO_L1");
inline const QString kLinkedTable = QStringLiteral("TAVO_L2");

struct Member
{
    QString address;
    QString first, city;
    storage::MemberStatus status = storage::MemberStatus::Active;
};

class MembersWorld
{
public:
    explicit MembersWorld(Backend backend = Backend::Embedded, Language language = Language::English)
        : m_database(MakeTestDatabase(backend)), m_savedDocuments(qEnvironmentVariable("CALVETTA_DOCUMENTS"))
    {
        qputenv("CALVETTA_DOCUMENTS", m_folder.Path(QStringLiteral("documents")).toLocal8Bit());
        QDir().mkpath(m_folder.Path(QStringLiteral("documents/Brenik Calvetta")));
        QDir().mkpath(DataFolder());
        EXPECT_TRUE(storage::CreateFixedTables(database()));
        storage::ProgramSettings settings(LocalSettings());
        settings.dataFolder = DataFolder();
        settings.sharedSettingsPath = DataFolder() + QLatin1String(storage::kSharedSettingsFile);
        settings.databaseLink = m_database.connectString;
        settings.language = LanguageFile(language);
        EXPECT_TRUE(settings.SaveConfig());
        // The main program keeps the language itself; the settings above do not write it.
        EXPECT_TRUE(Profile(LocalSettings())
                        .Write(QStringLiteral("TAVO"), QStringLiteral("LANG"), LanguageFile(language)));
        AddList(QStringLiteral("L1"), QStringLiteral("Jazz"), kRegularTable, 0);
        regular.memberTable = kRegularTable;
        regular.main.identifier = QStringLiteral("L1");
        regular.main.name = QStringLiteral("Jazz");
        regular.ext.fieldCount = 2;
        regular.ext.fieldNames = {QStringLiteral("First"), QStringLiteral("City")};
    }
    ~MembersWorld() { qputenv("CALVETTA_DOCUMENTS", m_savedDocuments.toLocal8Bit()); }

    db::Connection& database() { return *m_database.connection; }
    QString DataFolder() const { return m_folder.Path(QStringLiteral("data/")); }
    QString File(const QString& name) const { return m_folder.Path(name); }
    QString LocalSettings() const
    {
        return m_folder.Path(QStringLiteral("documents/Brenik Calvetta/local9.brenik"));
    }

    void AddMembers(const std::vector<Member>& members, const QString& table = kRegularTable)
    {
        storage::Database rows(database());
        rows.setTableName(table);
        ASSERT_TRUE(rows.Open());
        for (const Member& member : members) {
            rows.AddNew();
            rows.TAVO_EMAIL = member.address;
            rows.TAVO_STATUS = static_cast<std::int32_t>(member.status);
            rows.TAVO_F0 = member.first;
            rows.TAVO_F1 = member.city;
            ASSERT_TRUE(rows.Update());
        }
    }

    // Every member of the table as "address status first city", in address order.
    QStringList Members(const QString& table = kRegularTable)
    {
        QStringList found;
        db::Connection& data = database();
        const QString sql =
            QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 ORDER BY %1")
                .arg(data.Quote(QStringLiteral("TAVO_EMAIL")), data.Quote(QStringLiteral("TAVO_STATUS")),
                     data.Quote(QStringLiteral("TAVO_F0")), data.Quote(QStringLiteral("TAVO_F1")),
                     data.Quote(table));
        for (const db::Row& row : database().QueryAll(sql))
            found << QStringLiteral("%1 %2 %3 %4")
                         .arg(db::ToText(row[0]), db::ToText(row[1]), db::ToText(row[2]), db::ToText(row[3]));
        return found;
    }

    // The linked list L2 over `rows` of (Mail, Name); its member table holds `inside`.
    void AddLinkedList(const std::vector<std::pair<QString, QString>>& rows,
                       const std::vector<Member>& inside = {})
    {
        const QString file = m_folder.Path(QStringLiteral("outside.db"));
        {
            auto outside = db::Connection::CreateEmbedded(file);
            outside->Execute(QStringLiteral("CREATE TABLE Customers (Mail TEXT, Name TEXT)"));
            for (const auto& [mail, name] : rows)
                outside->Execute(QStringLiteral("INSERT INTO Customers VALUES (?, ?)"), {mail, name});
        }
        linked.memberTable = kLinkedTable;
        linked.main.identifier = QStringLiteral("L2");
        linked.main.name = QStringLiteral("Clients");
        linked.ext.kind = 1;
        linked.ext.connectString = db::EmbeddedConnectString(file);
        linked.ext.table = QStringLiteral("Customers");
        linked.ext.emailColumn = QStringLiteral("Mail");
        linked.ext.fieldCount = 1;
        linked.ext.fieldNames = {QStringLiteral("Name")};
        AddList(QStringLiteral("L2"), QStringLiteral("Clients"), kLinkedTable, 1);
        AddMembers(inside, kLinkedTable);
    }

    // The session that the programs open, with the boxes answered by `dialogs`.
    std::unique_ptr<members::MemberSession> OpenSession()
    {
        QString folder = QStringLiteral(CALVETTA_PROGRAM_FOLDER "/");
        const storage::ProgramSettings settings = members::ReadSettings();
        if (!members::LoadTexts(m_texts, folder, settings, dialogs))
            return nullptr;
        return members::OpenSession(folder, settings, m_texts, dialogs);
    }

    // The refresh request that the main program reads.
    QString TakeRequest() const { return storage::CommandFile(DataFolder()).TakeGuiCommand(); }

    storage::CListRecord regular, linked;
    RecordingDialogs dialogs;

private:
    void AddList(const QString& id, const QString& name, const QString& table, int kind)
    {
        storage::ALISTDB lists(database());
        ASSERT_TRUE(lists.OpenTable());
        lists.AddNew();
        lists.LISTID = id;
        lists.LISTNAME = name;
        lists.LISTEMAIL = name.toLower() + QStringLiteral("@example.org");
        lists.DBTABLE = table;
        lists.EXTTYPE = kind;
        if (kind == 1) {
            lists.EXTDBSTR = linked.ext.connectString;
            lists.EXTDBTABLE = linked.ext.table;
            lists.EXTEMAILFIELD = linked.ext.emailColumn;
            lists.EXTNUMOFIELDS = 1;
            lists.F1 = QStringLiteral("Name");
        } else {
            lists.EXTNUMOFIELDS = 2;
            lists.F1 = QStringLiteral("First");
            lists.F2 = QStringLiteral("City");
        }
        ASSERT_TRUE(lists.Update());
        lists.Close();
        ASSERT_TRUE(storage::Database::CreateTable(database(), table));
    }

    TempFolder m_folder;
    TestDatabase m_database;
    QString m_savedDocuments;
    storage::LanguageTexts m_texts;
};

} // namespace calvetta::testing
