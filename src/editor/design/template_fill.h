// The plain part of bringing an HTML file into a message: the file read in whatever encoding it has,
// cleaned, a design template's placeholders filled with texts of the user's language, and the
// unsubscribe and info blocks that every file may hold filled or left out. No window is involved, so
// the gallery and the tests call the same code.
#pragma once

#include "storage/language.h"

#include <optional>

#include <QString>

namespace calvetta::editor {

// True for a file of the shipped design templates: its path holds "templates/AT-" in any case.
bool IsDesignTemplatePath(const QString& path);

// `html` with its placeholders replaced, each in all its occurrences, left to right. The design
// placeholders ([#TEMPLATEITLE#], [#TEMPLATETEXT3#], [#DEFAULTCSSRESP#] …) only when `designTemplate`;
// the five unsubscribe placeholders ([#TEMPLATEUNSUBTABLE#] …) become the unsubscribe line, or
// nothing when `unsubscribeBlock` is off, and the five info placeholders likewise with `infoBlock`.
QString FillTemplatePlaceholders(QString html, const storage::LanguageTexts& texts, bool designTemplate,
                                 bool unsubscribeBlock, bool infoBlock);

// The file at `path` read as a page (its declared character set, else as Unicode text), cleaned for
// the source mode given, and filled as above (design placeholders when the path is a template's).
// nullopt when the file cannot be read or holds no page.
std::optional<QString> PrepareTemplateHtml(const QString& path, const storage::LanguageTexts& texts,
                                           bool sourceMode, bool unsubscribeBlock, bool infoBlock);

} // namespace calvetta::editor
