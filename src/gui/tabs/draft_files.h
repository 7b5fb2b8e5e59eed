// The message drafts of the data folder's msg folder, as the drafts tab lists them: the five info lines
// of each draft that reads, and the detail lines of one.
#pragma once

#include "storage/language.h"
#include "storage/list_chain.h"

#include <optional>
#include <vector>

#include <QString>

namespace calvetta::gui {

struct Draft
{
    QString path;
    QString listId, subject, listName, description, toForm;
};

// The draft's info lines; nullopt when the file cannot be read or lacks its list, list name or To form.
std::optional<Draft> ReadDraft(const QString& path);

// Every draft of `dataFolder`/msg that reads, of the list `listId` (all lists when empty).
std::vector<Draft> FindDrafts(const QString& dataFolder, const QString& listId);

// Subject, description, list name, sender and To form. The draft's list may be gone: its two lines then
// read as the missing text.
QStringList DraftDetailRows(const Draft& draft, storage::CListChain& lists,
                            const storage::LanguageTexts& texts);

} // namespace calvetta::gui
