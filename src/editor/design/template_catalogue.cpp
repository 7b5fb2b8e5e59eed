// Titles are split by their dashes as the gallery always has: the kind between the third character
// and the next dash, the field up to the dash after that, and the rest, dashes and all, is the name.
#include "editor/design/template_catalogue.h"

#include <QDir>

namespace calvetta::editor {

std::optional<TemplateEntry> ParseTemplateTitle(const QString& title)
{
    if (title.indexOf(QLatin1Char('-')) != 2)
        return std::nullopt;
    TemplateEntry entry;
    const qsizetype kindEnd = title.size() < 3 ? -1 : title.indexOf(QLatin1Char('-'), 3);
    entry.kind = kindEnd >= 0 ? title.mid(3, kindEnd - 3) : QStringLiteral("-");
    const qsizetype fieldEnd = title.indexOf(QLatin1Char('-'), kindEnd >= 0 ? kindEnd + 1 : 0);
    const bool split = kindEnd >= 0 && fieldEnd >= 0;
    entry.field = split ? title.mid(kindEnd + 1, fieldEnd - kindEnd - 1) : QStringLiteral("-");
    entry.name = split ? title.mid(fieldEnd + 1) : title;
    return entry;
}

std::vector<TemplateEntry> FindTemplates(const QString& templatesFolder)
{
    std::vector<TemplateEntry> found;
    const QDir folder(templatesFolder);
    const QStringList files =
        folder.entryList({QStringLiteral("AT-*.htm")}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    for (const QString& file : files) {
        auto entry = ParseTemplateTitle(QFileInfo(file).completeBaseName());
        if (!entry)
            continue;
        entry->path = folder.filePath(file);
        entry->preview =
            folder.filePath(QStringLiteral("AA-") + file.mid(3).chopped(4) + QStringLiteral(".png"));
        entry->clean = entry->preview.contains(QLatin1String("-Clean"));
        found.push_back(*entry);
    }
    return found;
}

} // namespace calvetta::editor
