// The mailbox kind and the choices of the sending limits, as the list settings show them.
#include "storage/list_record.h"

namespace calvetta::storage {

namespace {

enum class MailboxKindValue : std::int32_t
{
    Pop3 = 0,
    Pop3Ssl = 1,
    Imap = 2,
    ImapSsl = 3,
    ImapStartTls = 4,
};

struct MailboxFlags
{
    MailboxKindValue kind;
    bool ssl, imap, startTls;
};

constexpr MailboxFlags kMailboxFlags[] = {
    {MailboxKindValue::Pop3Ssl, true, false, false},
    {MailboxKindValue::Imap, false, true, false},
    {MailboxKindValue::ImapSsl, true, true, false},
    {MailboxKindValue::ImapStartTls, false, true, true},
};

} // namespace

void SetMailboxFlags(ListPopSettings& pop, std::int32_t popAuth)
{
    // Any value not in the table is plain POP3.
    pop.ssl = pop.imap = pop.startTls = false;
    for (const MailboxFlags& flags : kMailboxFlags)
        if (static_cast<std::int32_t>(flags.kind) == popAuth) {
            pop.ssl = flags.ssl;
            pop.imap = flags.imap;
            pop.startTls = flags.startTls;
        }
}

std::int32_t MailboxKind(const ListPopSettings& pop)
{
    // IMAP with StartTLS is its own kind whatever the SSL flag says: the connection starts plain.
    MailboxKindValue kind = MailboxKindValue::Pop3;
    if (pop.ssl && !pop.imap)
        kind = MailboxKindValue::Pop3Ssl;
    if (pop.imap && !pop.ssl)
        kind = MailboxKindValue::Imap;
    if (pop.ssl && pop.imap)
        kind = MailboxKindValue::ImapSsl;
    if (pop.startTls && pop.imap)
        kind = MailboxKindValue::ImapStartTls;
    return static_cast<std::int32_t>(kind);
}

const std::vector<int>& LimitTables::Messages()
{
    static const std::vector<int> values = {0,   10,  20,  30,  40,  50,   60,   70,   80,   90,   100,
                                            150, 200, 300, 400, 500, 1000, 2000, 3000, 4000, 5000, 10000};
    return values;
}

const std::vector<int>& LimitTables::Hours()
{
    static const std::vector<int> values = {0, 1, 2, 4, 8, 16, 24};
    return values;
}

const std::vector<int>& LimitTables::PauseAfter()
{
    static const std::vector<int> values = {0,  1,  2,  3,  4,  5,  6,  7,   8,   9,   10,  15,  20, 25,
                                            30, 40, 50, 60, 70, 80, 90, 100, 150, 200, 300, 400, 500};
    return values;
}

const std::vector<int>& LimitTables::PauseSeconds()
{
    static const std::vector<int> values = {0,  1,  2,  3,  4,  5,  6,   7,   8,   9,   10,  15, 20,
                                            25, 30, 40, 50, 60, 90, 120, 180, 240, 300, 600, 900};
    return values;
}

int LimitTables::IndexOf(const std::vector<int>& table, int value)
{
    for (std::size_t index = 0; index < table.size(); ++index)
        if (table[index] == value)
            return static_cast<int>(index);
    return 0;
}

int LimitTables::ValueAt(const std::vector<int>& table, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= table.size())
        return 0;
    return table[static_cast<std::size_t>(index)];
}

} // namespace calvetta::storage
