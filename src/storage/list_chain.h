// The chain of list definitions that every program loads from TAVO9_LISTS. One loader serves them all;
// what differs between the programs is an option. Records stand in the reverse order of the rows as
// the table delivered them, because each one is put in front of those before it.
#pragma once

#include "platform/database/connection.h"
#include "storage/list_record.h"
#include "storage/scrambler.h"

#include <functional>
#include <vector>

namespace calvetta::storage {

class LanguageTexts;

struct ListLoadOptions
{
    enum class Limits
    {
        ChoiceIndexes, // the main program's settings pages show choices
        StoredValues,
    };
    Limits limits = Limits::StoredValues;
    // Deactivate lists that share a mailbox with another list's address, and mark lists that share
    // one as aliases (the main program only).
    bool checkSharedMailboxes = false;
    QString charset = QStringLiteral("utf-8");
    bool byNameDescending = false; // the rows are read in descending name order
    bool needsDataFolder = false;  // without DATADIR the load fails

    static ListLoadOptions MainProgram();
    static ListLoadOptions Service();
    static ListLoadOptions Editor();
    static ListLoadOptions Wizard();
};

class CListChain
{
public:
    // Replaces the chain by the lists of TAVO9_LISTS. `localSettingsPath` names local9.brenik, whose
    // DATADIR leads to the connect strings kept in config9.brenik. The shared-mailbox check writes its
    // findings through `log` in the texts of `texts`. False when the table cannot be read: the chain is
    // then empty. A database error while moving on is not caught: the records loaded so far stay.
    bool LoadAll(db::Connection& connection, const QString& localSettingsPath, const ListLoadOptions& options,
                 const LanguageTexts* texts = nullptr, const std::function<void(const QString&)>& log = {});

    // Writes every record's editable settings back to its row (credentials scrambled, limits as values).
    // A record whose row is gone is not added again. False when the table cannot be read.
    bool SaveAll(db::Connection& connection);

    void FreeAll() { m_records.clear(); }

    // The stored-value scrambler, as the list settings reach it for the credentials of a list.
    static QString Scramble(const QString& text, ScrambleDirection direction, const QString& listId)
    {
        return storage::Scramble(text, direction, listId);
    }

    std::vector<CListRecord>& records() { return m_records; }
    const std::vector<CListRecord>& records() const { return m_records; }
    bool empty() const { return m_records.empty(); }
    // The first record in chain order whose identifier is `listId` (exact case), or nullptr.
    CListRecord* Find(const QString& listId);
    // The last such record: the editor's lookups take that one when several lists share an identifier.
    const CListRecord* FindLast(const QString& listId) const;

private:
    void CheckSharedMailboxes(CListRecord& added, const LanguageTexts* texts,
                              const std::function<void(const QString&)>& log);

    std::vector<CListRecord> m_records; // front: the record loaded last
    // What the limits hold since the last load, so that SaveAll stores values either way.
    ListLoadOptions::Limits m_limits = ListLoadOptions::Limits::ChoiceIndexes;
};

} // namespace calvetta::storage
