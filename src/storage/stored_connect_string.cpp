// Only the password values are touched: everything else in a stored connect string is the text the user
// typed, character for character, and the stored form keeps every key where it was.
#include "storage/stored_connect_string.h"

#include "platform/database/connect_string.h"
#include "platform/profile.h"
#include "storage/scrambler.h"

#include <algorithm>
#include <limits>

namespace calvetta::storage {

namespace {

// The scrambler's key: database passwords belong to no list, so they have this fixed one.
const QString kPasswordKey = QStringLiteral("DBLINK");
const QString kTavo = QStringLiteral("TAVO");
const QString kDatabaseLink = QStringLiteral("DBLINK");

// Exactly the value that Parse and the drivers read is scrambled, so that what opens after reading back
// is what the setup tested. The parts without "=" after an unbraced one stay as typed: no driver takes
// them as the password, and scrambled they could come to hold "=" and read as keys. The scrambler keeps
// the length and never writes ";", "{", "}" or a space, so the value keeps its bounds in the stored form.
QString PasswordsScrambled(const QString& connectString, ScrambleDirection direction)
{
    QString result;
    qsizetype copied = 0;
    for (const db::PasswordSpan& span : db::PasswordSpans(connectString)) {
        result += connectString.mid(copied, span.valueStart - copied) +
                  Scramble(connectString.mid(span.valueStart, span.valueEnd - span.valueStart), direction,
                           kPasswordKey);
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
    // Cut after decoding: the stored form is longer by each "@@", and a scrambled value cut short would
    // decode to another password.
    const QString stored =
        Profile(localSettingsPath).ReadString(kTavo, kDatabaseLink, {}, std::numeric_limits<int>::max());
    return ReadConnectString(stored).left(std::max(maxChars, 0));
}

bool WriteDatabaseLink(const QString& localSettingsPath, const QString& link)
{
    return Profile(localSettingsPath).Write(kTavo, kDatabaseLink, StoreConnectString(link));
}

} // namespace calvetta::storage
