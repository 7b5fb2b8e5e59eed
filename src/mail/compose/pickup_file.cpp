#include "mail/compose/pickup_file.h"

#include "mail/compose/mail_text.h"
#include "mail/kit/standard_mail.h"
#include "platform/paths.h"

#include <cstdio>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace calvetta::mail {

namespace {

QString U(const char* text)
{
    return QString::fromLatin1(text);
}

// The file is written under a name that no collector takes (hidden, without the ".eml" ending) in the
// same folder, and renamed when complete: a rename within a folder is atomic.
QString TemporaryNameFor(const QString& path)
{
    const QFileInfo file(path);
    return file.path() + U("/.") + file.fileName() + U(".part");
}

bool WriteCompleteFile(const QString& path, const QByteArray& bytes)
{
    const QString temporary = TemporaryNameFor(path);
    QFile file(temporary);
    // A new file of the default mode: the mail server that collects it is often another user.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    if (!written ||
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace

QString PickupFileName(const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return {};
    return WithTrailingSlash(folder) + U("TAVO-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
           U(".eml");
}

bool WritePickupFile(const QString& savedMessage, const QString& pickupFile, const QString& sender,
                     const QString& recipient)
{
    const QString receiver = OneLine(recipient).trimmed();
    if (receiver.isEmpty() || pickupFile.isEmpty())
        return false;
    QFile saved(savedMessage);
    if (!saved.open(QIODevice::ReadOnly))
        return false;
    const QByteArray message = saved.readAll();
    if (saved.error() != QFileDevice::NoError)
        return false;

    const QByteArray envelope =
        (U("x-sender: ") + OneLine(sender).trimmed() + U("\r\nx-receiver: ") + receiver + U("\r\n")).toUtf8();
    return WriteCompleteFile(pickupFile, envelope + MakeStandardMail(message));
}

} // namespace calvetta::mail
