// Only the password values are touched: everything else in a stored connect string is the text the user
// typed, character for character, and the stored form keeps every key where it was.
#include "storage/stored_connect_string.h"

#include "platform/database/connect_string.h"
#include "platform/profile.h"
#include "storage/scrambler.h"

namespace calvetta::storage {

namespace {

// The scrambler's key: database passwords belong to no list, so they have this fixed one.
const QString kPasswordKey = QStringLiteral("DBLINK");
const QString kTavo = QStringLiteral("TAVO");
const QString kDatabaseLink = QStringLiteral("DBLINK");

QString PasswordsScrambled(const QString& connectString, ScrambleDirection direction)
{
    QString result;
    qsizetype copied = 0;
    for (const db::PasswordSpan& span : db::PasswordSpans(connectString)) {
        QString value = connectString.mid(span.valueStart, span.valueEnd - span.valueStart);
        // The scrambled parts after a semicolon may come to hold "=", and would then be read as keys.
        // The braces are escaped before scrambling, which keeps the length that decoding goes by.
        if (direction == ScrambleDirection::Encode && !span.braced && value.contains(QLatin1Char(';'))) {
            value.replace(QLatin1String("}"), QLatin1String("}}"));
            result += connectString.mid(copied, span.start - copied) + QLatin1Char('{') +
                      Scramble(value, direction, kPasswordKey) + QLatin1Char('}');
            copied = span.end;
            continue;
        }
        result +=
            connectString.mid(copied, span.valueStart - copied) + Scramble(value, direction, kPasswordKey);
        copied = span.valueEnd;
    }
    result += connectString.mid(copied);
    return result;
}

} // namespace

QString StoreConnectString(const QString& connectString)
{
    return PasswordsScrambled(connectString, ScrambleDirection::Encode);
}

QString ReadConnectString(const QString& stored)
{
    return PasswordsScrambled(stored, ScrambleDirection::Decode);
}

QString ReadDatabaseLink(const QString& localSettingsPath, int maxChars)
{
    return ReadConnectString(Profile(localSettingsPath).ReadString(kTavo, kDatabaseLink, {}, maxChars));
}

bool WriteDatabaseLink(const QString& localSettingsPath, const QString& link)
{
    return Profile(localSettingsPath).Write(kTavo, kDatabaseLink, StoreConnectString(link));
}

} // namespace calvetta::storage
