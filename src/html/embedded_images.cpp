// Image embedding. Pruning reads the page's "cid:" references once into a set, and the rewrite replaces
// values at the places where they were found, so neither grows with the number of images times the
// size of the page.
#include "html/embedded_images.h"

#include "html/file_helpers.h"
#include "html/image_references.h"

#include <QSet>

namespace calvetta::html {

namespace {

bool IsContentIdChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_' || c == u'@';
}

QSet<QString> ReferencedContentIds(const QString& html)
{
    QSet<QString> ids;
    const QString marker = QStringLiteral("cid:");
    for (qsizetype at = html.indexOf(marker); at >= 0; at = html.indexOf(marker, at + 1)) {
        qsizetype end = at + marker.size();
        while (end < html.size() && IsContentIdChar(html[end]))
            ++end;
        ids.insert(html.mid(at + marker.size(), end - at - marker.size()));
    }
    return ids;
}

void PruneUnreferenced(const QString& html, storage::CTmsgMessage& message)
{
    const QSet<QString> referenced = ReferencedContentIds(html);
    for (qsizetype i = message.m_arrCidId.size() - 1; i >= 0; --i)
        if (!referenced.contains(message.m_arrCidId[i]))
            message.RemoveImage(i);
}

// Ids are numbered by the entry count, which repeats after a prune within the same second; the next
// free counter keeps them unique.
QString FreshContentId(const QString& stamp, const storage::CTmsgMessage& message, QSet<QString>& used)
{
    int counter = int(message.m_arrCidId.size());
    QString id;
    do
        id = storage::MakeContentId(stamp, ++counter);
    while (used.contains(id));
    used.insert(id);
    return id;
}

QString ReplaceSources(const QString& html, const storage::CTmsgMessage& message)
{
    QHash<QString, QString> idOfSource;
    for (qsizetype i = 0; i < message.m_arrCidSource.size(); ++i)
        idOfSource.insert(message.m_arrCidSource[i], message.m_arrCidId[i]);
    if (idOfSource.isEmpty())
        return html;

    QString rewritten;
    rewritten.reserve(html.size());
    qsizetype pos = 0;
    for (const ImageReference& reference : FindImageReferences(html)) {
        const auto id = idOfSource.constFind(reference.text);
        if (id == idOfSource.cend())
            continue;
        rewritten += QStringView(html).sliced(pos, reference.position - pos);
        rewritten += QStringLiteral("cid:") + *id;
        pos = reference.position + reference.text.size();
    }
    rewritten += QStringView(html).sliced(pos);
    return rewritten;
}

} // namespace

bool EmbedLocalImages(const QString& html, storage::CTmsgMessage& message, const QString& baseFile)
{
    PruneUnreferenced(html, message);
    const QString stamp = storage::ContentIdStamp();
    QSet<QString> known(message.m_arrCidSource.cbegin(), message.m_arrCidSource.cend());
    QSet<QString> usedIds(message.m_arrCidId.cbegin(), message.m_arrCidId.cend());
    for (const ImageReference& reference : FindImageReferences(html)) {
        if (known.contains(reference.text))
            continue;
        const QString path = ResolveImagePath(reference.text, baseFile);
        if (path.isEmpty())
            continue;
        const QString type = ImageTypeOf(path);
        const qint64 size = FileSizeOf(path);
        if (type.isEmpty() || size == 0)
            continue;
        message.AddImage(path, FreshContentId(stamp, message, usedIds), type, QString::number(size),
                         reference.text);
        known.insert(reference.text);
    }
    return !message.m_arrCidId.isEmpty();
}

QString ApplyEmbeddedImages(const QString& html, storage::CTmsgMessage& message, const QString& baseFile)
{
    const QString known = ReplaceSources(html, message);
    EmbedLocalImages(known, message, baseFile);
    return ReplaceSources(known, message);
}

} // namespace calvetta::html
