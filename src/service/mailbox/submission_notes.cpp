#include "service/mailbox/submission_notes.h"

#include "platform/paths.h"
#include "platform/text_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace calvetta::service {

namespace {

constexpr char kNotesFolder[] = "received";
constexpr qsizetype kLongestTaskId = 64;

// A list identifier goes into a file name: only what cannot leave the folder or hide the key.
QString FileNamePart(const QString& listId)
{
    QString part;
    for (const QChar c : listId)
        part += c.isLetterOrNumber() && c.unicode() < 0x80 ? c : QLatin1Char('_');
    return part;
}

} // namespace

SubmissionNotes::SubmissionNotes(const QString& dataFolder, const QString& listId)
    : m_folder(QDir(dataFolder).filePath(QLatin1String(kNotesFolder))), m_listId(FileNamePart(listId))
{}

QString SubmissionNotes::KeyOf(const QString& listId, const QString& clientId, const QByteArray& message)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(listId.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(clientId.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(message);
    return QString::fromLatin1(hash.result().toHex());
}

QString SubmissionNotes::PathOf(const QString& key) const
{
    return m_folder + QLatin1Char('/') + m_listId + QLatin1Char('-') + key;
}

std::optional<QString> SubmissionNotes::TaskOf(const QString& key) const
{
    QFile file(PathOf(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString taskId = QString::fromLatin1(file.read(kLongestTaskId)).trimmed();
    if (taskId.isEmpty())
        return std::nullopt;
    return taskId;
}

bool SubmissionNotes::Note(const QString& key, const QString& taskId) const
{
    return MakePrivateFolder(m_folder) && WriteFileAtomically(PathOf(key), taskId.toLatin1());
}

void SubmissionNotes::ForgetWrittenBefore(std::int64_t seconds) const
{
    const QDir folder(m_folder);
    const QFileInfoList notes =
        folder.entryInfoList({m_listId + QLatin1String("-*")}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& note : notes)
        if (note.lastModified().toSecsSinceEpoch() < seconds)
            QFile::remove(note.filePath());
}

} // namespace calvetta::service
