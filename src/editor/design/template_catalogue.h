// The design templates that the program folder holds: each file "templates/AT-<kind>-<field>-<name>.htm"
// with its preview picture "templates/AA-<kind>-<field>-<name>.png" (or .bmp), and the columns the gallery
// shows.
#pragma once

#include <optional>
#include <vector>

#include <QString>

namespace calvetta::editor {

struct TemplateEntry
{
    QString path;       // the template file
    QString preview;    // its preview picture, which may be missing
    QString name;       // the title when it is not of the form AT-<kind>-<field>-<name>
    QString field;      // "-" when the title has none
    QString kind;       // "RES", "STA", any other kind as written, or "-"
    bool clean = false; // the preview's name holds "-Clean": the gallery shows the colour legend
};

// The parts of one title (the file name without its extension), or nothing for a title whose first
// "-" is not its third character.
std::optional<TemplateEntry> ParseTemplateTitle(const QString& title);

// Every "AT-*.htm" of the folder that ParseTemplateTitle takes, in name order.
std::vector<TemplateEntry> FindTemplates(const QString& templatesFolder);

} // namespace calvetta::editor
