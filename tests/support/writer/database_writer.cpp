// Writes rows into a database from a process of its own, as a second program would, so that tests can
// show that writers on one database lose nothing.
//
//   database_writer <connect string> <writer> <rows>
//
// It waits for a line on its standard input before it writes, so that a test can start several writers
// and let them go at once. Each row is written in a transaction of its own that first counts the rows of
// this writer: the count is the row's number, so a transaction that read without holding the write lock
// would fail or number a row twice. Table: writes (writer INTEGER, seq INTEGER, PRIMARY KEY (writer, seq)).
#include "platform/database/connection.h"

#include <cstdio>
#include <iostream>
#include <string>

using namespace calvetta;

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: database_writer <connect string> <writer> <rows>\n");
        return 2;
    }
    const QString connectString = QString::fromUtf8(argv[1]);
    const qint64 writer = std::stoll(argv[2]);
    const qint64 rows = std::stoll(argv[3]);
    try {
        const auto connection = db::Connection::Open(connectString);
        std::string go;
        std::getline(std::cin, go);
        for (qint64 row = 0; row < rows; ++row) {
            db::Transaction transaction(*connection, db::TransactionKind::Write);
            const QVariant seq = connection->QueryValue(
                QStringLiteral("SELECT COUNT(*) FROM writes WHERE writer = ?"), {writer});
            connection->Execute(QStringLiteral("INSERT INTO writes (writer, seq) VALUES (?, ?)"),
                                {writer, db::ToNumber(seq)});
            transaction.Commit();
        }
    } catch (const db::DatabaseError& error) {
        std::fprintf(stderr, "writer %lld: %s\n", static_cast<long long>(writer), error.what());
        return 1;
    }
    return 0;
}
