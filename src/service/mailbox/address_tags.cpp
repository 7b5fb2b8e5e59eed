// The tags are a checksum, not a secret: they only have to be the same wherever the same address and list
// meet (the rules here, the placeholders of the responses), so both sides lower-case the address first.
#include "service/mailbox/address_tags.h"

#include "storage/list_record.h"

namespace calvetta::service {
namespace {

// Upper case of the ASCII letters only, as the tags have always been written.
QString AsciiUpper(QString text)
{
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

QString Tag(char letter, const QString& listId, quint32 sum)
{
    return AsciiUpper(QLatin1Char(letter) + listId + QString::number(sum, 16));
}

} // namespace

bool MakeAddressTags(const storage::CListRecord& list, QString address, QString& confirm, QString& remove)
{
    quint32 sum = 0;
    for (const QChar c : address)
        sum += c.unicode() & 0xFF;
    remove = Tag('R', list.main.identifier, sum);
    confirm = Tag('A', list.main.identifier, sum);
    return true;
}

AddressTags MakeAddressTags(const storage::CListRecord& list, const QString& address)
{
    AddressTags tags;
    MakeAddressTags(list, address, tags.confirm, tags.remove);
    return tags;
}

} // namespace calvetta::service
