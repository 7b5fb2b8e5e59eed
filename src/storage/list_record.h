// A list definition: the in-memory form of one TAVO9_LISTS row, with plain credentials.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

namespace calvetta::storage {

enum class SmtpMode : std::int32_t
{
    Login = 0,
    PopBeforeSmtp = 1,
    Ssl = 2,
    StartTls = 3,
    PickupFolder = 4,
};

enum class OtherMail : std::int32_t
{
    ForwardThenDelete = 0,
    Delete = 1,
    Leave = 2,
};

struct ListMainSettings
{
    QString name, description, address, adminAddress;
    std::int32_t active = 0;
    QString friendlyName, identifier;
    std::int64_t created = 0;
};

struct ListSmtpSettings
{
    QString server;
    std::int32_t port = 0;
    std::int32_t mode = 0; // SmtpMode
    QString user, password;
    std::int32_t timeout = 0;
    QString charset;
    // The sending limits: choice indexes in the main program, the stored values elsewhere.
    std::int32_t limitMessages = 0, limitHours = 0, pauseAfter = 0, pauseSeconds = 0;
};

struct ListPopSettings
{
    QString server;
    std::int32_t port = 0;
    QString user, password;
    std::int32_t otherMail = 0; // OtherMail
    std::int32_t timeout = 0;
    bool alias = false; // the mailbox receives several list addresses
    bool ssl = false, imap = false, startTls = false;
};

struct ListExtDbSettings
{
    std::int32_t kind = 0; // 0 own member table, 1 outside database
    QString connectString, table, emailColumn;
    std::int32_t fieldCount = 0;
    QStringList fieldNames;
};

struct CListRecord
{
    ListMainSettings main;
    std::int32_t doubleOptIn = 0, ownConfirmation = 0, removeFlag = 0;
    std::int32_t welcome = 0, goodbye = 0, error = 0;
    std::int32_t recipients = 0;
    QString memberTable, subscribeKeyword, removeKeyword;
    ListSmtpSettings smtp;
    ListPopSettings pop;
    ListExtDbSettings ext;
};

// POPAUTH and the three mailbox flags.
void SetMailboxFlags(ListPopSettings& pop, std::int32_t popAuth);
std::int32_t MailboxKind(const ListPopSettings& pop);

// The choices of the sending limits, by index.
struct LimitTables
{
    static const std::vector<int>& Messages();
    static const std::vector<int>& Hours();
    static const std::vector<int>& PauseAfter();
    static const std::vector<int>& PauseSeconds();
    // The index of the value, 0 when it is not among the choices; and the value of an index, 0 outside.
    static int IndexOf(const std::vector<int>& table, int value);
    static int ValueAt(const std::vector<int>& table, int index);
};

} // namespace calvetta::storage
