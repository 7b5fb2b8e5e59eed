// The real service for the main program's window tests: the service on a GuiWorld's installation, and a
// list whose SMTP server is a test's smtp-sink, with a mailing to its members that falls due at once.
#pragma once

#include "gui/gui_world.h"
#include "storage/member_table.h"
#include "support/service_run.h"

namespace calvetta::testing {

// The list that a sink mailing goes to: "L1", its mail sent through the sink on `sinkPort`.
struct SinkMailing
{
    QString listName = QStringLiteral("Jazz");
    QString subject = QStringLiteral("Autumn at the club");
    int members = 6;
};

// Stores the list with its members m0@example.org, m1@... and schedules a mailing to all of them that is
// due already; returns its task id.
inline QString ScheduleSinkMailing(GuiWorld& world, quint16 sinkPort, const SinkMailing& mailing)
{
    db::Connection& database = world.database();
    storage::ALISTDB lists(database);
    EXPECT_TRUE(lists.OpenTable());
    lists.AddNew();
    lists.LISTID = QStringLiteral("L1");
    lists.LISTNAME = mailing.listName;
    lists.LISTEMAIL = QStringLiteral("jazz@example.org");
    lists.LISTACTIVE = 1;
    lists.DBTABLE = QStringLiteral("TAVO_L1");
    lists.SMTPSERVER = QStringLiteral("127.0.0.1");
    lists.SMTPPORT = sinkPort;
    lists.SMTPTIMEOUT = kServicePatienceMs / 1000;
    EXPECT_TRUE(lists.Update());
    EXPECT_TRUE(storage::Database::CreateTable(database, QStringLiteral("TAVO_L1")));
    storage::Database members(database);
    members.setTableName(QStringLiteral("TAVO_L1"));
    EXPECT_TRUE(members.Open());
    for (int i = 0; i < mailing.members; ++i) {
        members.AddNew();
        members.TAVO_EMAIL = QStringLiteral("m%1@example.org").arg(i);
        EXPECT_TRUE(members.Update());
    }
    return ScheduleDueMailing(database, world.Data(), QStringLiteral("L1"), mailing.subject,
                              "From: jazz@example.org\r\nSubject: Autumn\r\n\r\nHello!\r\n");
}

} // namespace calvetta::testing
