// An installation for the editor's tests on one database: a private documents folder whose local
// settings lead to a data folder and the database, and the list "Jazz" (L1) with two custom fields,
// First and City, loaded as the editor loads its list chain.
#pragma once

#include "platform/database/connect_string.h"
#include "storage/list_chain.h"
#include "storage/member_table.h"
#include "storage/program_settings.h"
#include "storage/recordsets.h"
#include "support/temp_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDir>

namespace calvetta::testing {

inline const QString kListId = QStringLiteral("L1");
inline const QString kMemberTable = QStringLiteral("TAVO_L1");

struct EditorMember
{
    QString address;
    QString first, city;
    storage::MemberStatus status = storage::MemberStatus::Active;
    int received = 0;
};

class EditorWorld
{
public:
    explicit EditorWorld(Backend backend) : m_database(MakeTestDatabase(backend))
    {
        qputenv("CALVETTA_DOCUMENTS", m_folder.Path(QStringLiteral("documents")).toLocal8Bit());
        QDir().mkpath(m_folder.Path(QStringLiteral("documents/Brenik Calvetta")));
        for (const char* sub : {"", "logs", "send", "temp", "msg"})
            QDir().mkpath(DataFolder() + QLatin1String(sub));
        EXPECT_TRUE(storage::CreateFixedTables(database()));
        storage::ProgramSettings settings(LocalSettings());
        settings.dataFolder = DataFolder();
        settings.sharedSettingsPath = DataFolder() + QLatin1String(storage::kSharedSettingsFile);
        settings.databaseLink = m_database.connectString;
        EXPECT_TRUE(settings.SaveConfig());
    }

    db::Connection& database() { return *m_database.connection; }
    QString DataFolder(const QString& name = {}) const
    {
        return m_folder.Path(QStringLiteral("data/")) + name;
    }
    QString DataFolder(const char* name) const { return DataFolder(QString::fromUtf8(name)); }
    QString LocalSettings() const
    {
        return m_folder.Path(QStringLiteral("documents/Brenik Calvetta/local9.brenik"));
    }

    // Stores the list, its mail going to `smtpPort` on loopback, with its members; returns it as the
    // editor's list chain holds it.
    storage::CListRecord StoreList(const std::vector<EditorMember>& members, quint16 smtpPort = 25)
    {
        storage::ALISTDB lists(database());
        EXPECT_TRUE(lists.OpenTable());
        lists.AddNew();
        lists.LISTID = kListId;
        lists.LISTNAME = QStringLiteral("Jazz");
        lists.LISTEMAIL = QStringLiteral("=jazz@example.org"); // an alias: the mark is not part of it
        lists.LISTFNAME = QStringLiteral("Jazz Club");
        lists.LISTACTIVE = 1;
        lists.DBTABLE = kMemberTable;
        lists.SMTPSERVER = QStringLiteral("127.0.0.1");
        lists.SMTPPORT = smtpPort;
        lists.SMTPTIMEOUT = 60;
        lists.EXTNUMOFIELDS = 2;
        lists.F1 = QStringLiteral("First");
        lists.F2 = QStringLiteral("City");
        EXPECT_TRUE(lists.Update());
        lists.Close();

        EXPECT_TRUE(storage::Database::CreateTable(database(), kMemberTable));
        storage::Database table(database());
        table.setTableName(kMemberTable);
        EXPECT_TRUE(table.Open());
        for (const EditorMember& member : members) {
            table.AddNew();
            table.TAVO_EMAIL = member.address;
            table.TAVO_STATUS = static_cast<std::int32_t>(member.status);
            table.TAVO_RCVD = member.received;
            table.TAVO_F0 = member.first;
            table.TAVO_F1 = member.city;
            EXPECT_TRUE(table.Update());
        }
        table.Close();

        storage::CListChain chain;
        EXPECT_TRUE(chain.LoadAll(database(), LocalSettings(), storage::ListLoadOptions::Editor()));
        const storage::CListRecord* list = chain.Find(kListId);
        EXPECT_NE(list, nullptr);
        return list ? *list : storage::CListRecord{};
    }

private:
    TempFolder m_folder;
    TestDatabase m_database;
};

} // namespace calvetta::testing
