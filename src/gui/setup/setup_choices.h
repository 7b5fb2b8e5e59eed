// What the first-run setup wizard collects and the core setup then carries out. The wizard's pages keep
// their choices here; the pages themselves change nothing on the machine.
#pragma once

#include <QString>

namespace calvetta::gui::setup {

struct SetupChoices
{
    bool express = true;
    QString dataFolder;
    QString connectString; // at most kConnectStringLength characters

    enum class Database
    {
        Own,
        Old,
        Custom,
    } database = Database::Own;

    enum class ServiceStart
    {
        WithComputer,
        WithProgram,
        ClientMode, // no service on this machine
    } serviceStart = ServiceStart::WithComputer;

    enum class Account
    {
        None, // client mode clears both choices: no service is installed
        Own,
        Other,
    } account = Account::Own;
    QString accountName;
};

inline constexpr int kConnectStringLength = 1024;

} // namespace calvetta::gui::setup
