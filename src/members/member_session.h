// What the member tools share once started: the per-machine settings, the language texts, the
// database that DBLINK names and the chain of lists, found as the editor and the wizard find them.
// Every refusal is told in a box, and the program then ends with kStartRefused.
#pragma once

#include "platform/database/connection.h"
#include "storage/language.h"
#include "storage/list_chain.h"
#include "storage/program_settings.h"
#include "widgets/dialogs.h"
#include "widgets/language_start.h"

#include <memory>

#include <QLocale>
#include <QString>
#include <QStringList>

namespace calvetta::members {

using widgets::kStartRefused;

struct MemberSession
{
    QString programFolder; // ends with "/"
    QString localSettingsPath;
    QString dataFolder; // ends with "/"
    storage::LanguageTexts& texts;
    widgets::Dialogs& dialogs;
    std::unique_ptr<db::Connection> database;
    storage::CListChain lists;
    QLocale locale; // of the loaded language, for the dates shown

    // Asks the main program to show its lists afresh ("UA"), after members changed.
    void TellMainProgram() const;
    // A refusal in a box of its own, captioned with the tools' name.
    void Refuse(const QString& text) const;
    // The list whose member table is `table` (letter case aside, as databases fold names), or null.
    const storage::CListRecord* FindByMemberTable(const QString& table) const;
    // Opens the manual's page of the tools, or says that it could not.
    void OpenHelp(QWidget* owner) const;
};

// The per-machine settings, read once at the start of a run.
storage::ProgramSettings ReadSettings();

// Loads the language that LANG names from `programFolder` (empty: the running executable's folder).
// False after the box that says why.
bool LoadTexts(storage::LanguageTexts& texts, QString& programFolder,
               const storage::ProgramSettings& settings, widgets::Dialogs& dialogs);

// Opens the database and reads the lists; nothing after the box that says why not.
std::unique_ptr<MemberSession> OpenSession(const QString& programFolder,
                                           const storage::ProgramSettings& settings,
                                           storage::LanguageTexts& texts, widgets::Dialogs& dialogs);

// A linked list's own database; nothing after the box that says why not.
std::unique_ptr<db::Connection> OpenOutside(const MemberSession& session, const storage::CListRecord& list);

} // namespace calvetta::members
