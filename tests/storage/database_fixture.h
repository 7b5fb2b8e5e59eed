// A fresh database for each storage test, on each back end the system supports. Each test file
// derives a fixture of its own, so that each instantiates its tests once per back end.
#pragma once

#include "support/qt_print.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <initializer_list>

#include <QStringList>

namespace calvetta::testing {

// A list of texts written as plain literals.
inline QStringList Texts(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

class DatabaseTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override { m_database = MakeTestDatabase(GetParam()); }

    db::Connection& connection() { return *m_database.connection; }
    const TestDatabase& database() const { return m_database; }

private:
    TestDatabase m_database;
};

} // namespace calvetta::testing
