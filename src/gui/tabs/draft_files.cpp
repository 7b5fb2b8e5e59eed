#include "gui/tabs/draft_files.h"

#include "storage/message_file.h"
#include "texts/tavo_texts.h"

#include <QDir>

namespace calvetta::gui {

std::optional<Draft> ReadDraft(const QString& path)
{
    storage::CTmsgMessage message;
    if (!message.ReadInfo(path, storage::CTmsgMessage::InfoLines::Five))
        return std::nullopt;
    return Draft{path,
                 message.m_strListId,
                 message.m_strSubject,
                 message.m_strListName,
                 message.m_strDescription,
                 message.m_strToForm};
}

std::vector<Draft> FindDrafts(const QString& dataFolder, const QString& listId)
{
    std::vector<Draft> drafts;
    const QDir folder(dataFolder + QStringLiteral("msg"));
    for (const QString& name : folder.entryList({QStringLiteral("*.msg9")}, QDir::Files, QDir::Name)) {
        auto draft = ReadDraft(folder.filePath(name));
        if (draft && (listId.isEmpty() || draft->listId == listId))
            drafts.push_back(std::move(*draft));
    }
    return drafts;
}

QStringList DraftDetailRows(const Draft& draft, storage::CListChain& lists,
                            const storage::LanguageTexts& texts)
{
    QString listName = texts[Text::Missing], sender = texts[Text::Missing];
    if (const storage::CListRecord* list = lists.Find(draft.listId)) {
        listName = list->main.name;
        sender = QStringLiteral("\"%1\" <%2>").arg(list->main.friendlyName, list->main.address);
    }
    return {draft.subject, draft.description, listName, sender, draft.toForm};
}

} // namespace calvetta::gui
