// The archive of subscribe mail: the source of each message as received, in
// <data folder>archive/<yyyy>/<mm>/<LISTID>/<dd>-<HHMMSS>-<address>.eml.
//
// The address comes from the mail, so it only ever names the file: anything but the characters of an
// ordinary address becomes "_", and so does a dot that follows a dot, so no "/", ".." or control
// character reaches the path. Two messages of one address in one second keep two files: a name that
// is taken gets "-2", "-3" and so on before its ending, where saving would otherwise replace the first.
#include "mail/kit/kit_email.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "service/mailbox/pass_context.h"
#include "service/mailbox/requests.h"
#include "storage/list_record.h"

#include <QFileInfo>
#include <QLocale>

namespace calvetta::service {
namespace {

// The address part of the name: short enough that the whole name stays within a file name's 255 bytes.
constexpr qsizetype kAddressNameChars = 200;

bool IsAddressNameChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringView(u"@._+-").contains(c);
}

QString AddressFileName(const QString& address)
{
    QString name = address.left(kAddressNameChars);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const bool secondDot = name[i] == QLatin1Char('.') && i > 0 && name[i - 1] == QLatin1Char('.');
        if (!IsAddressNameChar(name[i]) || secondDot)
            name[i] = QLatin1Char('_');
    }
    return name;
}

QString LocalText(const QDateTime& when, const char* format)
{
    return QLocale::c().toString(when, QLatin1String(format));
}

} // namespace

bool ArchiveMessageSource(ListWork& work, const mail::KitEmail& email, const QString& address)
{
    const QDateTime now = Clock::Now();
    const QString folder = work.pass.dataFolder + QStringLiteral("archive/") + LocalText(now, "yyyy") +
                           QLatin1Char('/') + LocalText(now, "MM") + QLatin1Char('/') +
                           work.list.main.identifier + QLatin1Char('/');
    // A folder that cannot be made shows as a failed save, which the callers ignore.
    MakePrivateFolder(folder);
    const QString stem = folder + LocalText(now, "dd-HHmmss") + QLatin1Char('-') + AddressFileName(address);
    QString path = stem + QStringLiteral(".eml");
    // Only the worker thread writes here, so a name found free stays free until the save.
    for (int copy = 2; QFileInfo::exists(path); ++copy)
        path = stem + QLatin1Char('-') + QString::number(copy) + QStringLiteral(".eml");
    return email.SaveEml(path);
}

} // namespace calvetta::service
