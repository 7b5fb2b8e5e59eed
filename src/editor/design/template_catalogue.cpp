// Titles are split by their dashes as the gallery always has: the kind between the third character
// and the next dash, the field up to the dash after that, and the rest, dashes and all, is the name.
#include "editor/design/template_catalogue.h"

#include <QDir>

namespace calvetta::editor {

namespace {

// The picture beside a template: AA- in place of AT-, as PNG or else as BMP (the PNG path when neither
// is there, so that the gallery shows no picture).
QString PreviewOf(const QDir& folder, const QString& file)
{
    const QString stem = folder.filePath(QStringLiteral("AA-") + file.mid(3).chopped(4));
    const QString png = stem + QStringLiteral(".png");
    const QString bmp = stem + QStringLiteral(".bmp");
    return !QFileInfo::exists(png) && QFileInfo::exists(bmp) ? bmp : png;
}

} // namespace

std::optional<TemplateEntry> ParseTemplateTitle(const QString& title)
{
    if (title.indexOf(QLatin1Char('-')) != 2)
        return std::nullopt;
    TemplateEntry entry;
    const qsizetype kindEnd = title.size() < 3 ? -1 : title.indexOf(QLatin1Char('-'), 3);
    entry.kind = kindEnd >= 0 ? title.mid(3, kindEnd - 3) : QStringLiteral("-");
    // Without a kind's dash the field is looked for from the start, so it ends at the dash at index 2.
    const qsizetype fieldStart = kindEnd >= 0 ? kindEnd + 1 : 0;
    const qsizetype fieldEnd = title.indexOf(QLatin1Char('-'), fieldStart);
    entry.field = fieldEnd >= 0 ? title.mid(fieldStart, fieldEnd - fieldStart) : QStringLiteral("-");
    entry.name = kindEnd >= 0 && fieldEnd >= 0 ? title.mid(fieldEnd + 1) : title;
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
        entry->preview = PreviewOf(folder, file);
        entry->clean = entry->preview.contains(QLatin1String("-Clean"));
        found.push_back(*entry);
    }
    return found;
}

} // namespace calvetta::editor
