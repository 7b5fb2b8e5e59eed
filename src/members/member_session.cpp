#include "members/member_session.h"

#include "platform/paths.h"
#include "storage/command_file.h"
#include "storage/program_settings.h"
#include "texts/members_texts.h"
#include "widgets/desktop_open.h"
#include "widgets/language_start.h"

#include <QDir>

namespace calvetta::members {

void MemberSession::TellMainProgram() const
{
    storage::CommandFile(dataFolder).WriteGuiCommand(storage::GuiCommand::RefreshAll);
}

void MemberSession::Refuse(const QString& text) const
{
    dialogs.ShowError(nullptr, texts[Text::ProgramCaption], text);
}

const storage::CListRecord* MemberSession::FindByMemberTable(const QString& table) const
{
    for (const storage::CListRecord& list : lists.records())
        if (!list.memberTable.isEmpty() && list.memberTable.compare(table, Qt::CaseInsensitive) == 0)
            return &list;
    return nullptr;
}

void MemberSession::OpenHelp(QWidget* owner) const
{
    const QString page = texts[Text::HelpAddress];
    if (!widgets::OpenWithDesktop(page, programFolder))
        dialogs.ShowInfo(owner, texts[Text::ProgramCaption], texts.Format(Text::HelpNotOpened, {page}));
}

storage::ProgramSettings ReadSettings()
{
    storage::ProgramSettings settings(LocalSettingsPath());
    settings.LoadConfig();
    return settings;
}

bool LoadTexts(storage::LanguageTexts& texts, QString& programFolder,
               const storage::ProgramSettings& settings, widgets::Dialogs& dialogs)
{
    if (programFolder.isEmpty())
        programFolder = ProgramFolder();
    if (!widgets::LoadLanguage(texts, programFolder, settings.language, dialogs))
        return false;
    widgets::UseToolkitLanguage(settings.language);
    return true;
}

std::unique_ptr<MemberSession> OpenSession(const QString& programFolder,
                                           const storage::ProgramSettings& settings,
                                           storage::LanguageTexts& texts, widgets::Dialogs& dialogs)
{
    auto session = std::make_unique<MemberSession>(MemberSession{programFolder,
                                                                 settings.localSettingsPath,
                                                                 settings.dataFolder,
                                                                 texts,
                                                                 dialogs,
                                                                 nullptr,
                                                                 {},
                                                                 widgets::LanguageLocale(settings.language)});
    if (settings.dataFolder.isEmpty() || !QDir(settings.dataFolder).exists() ||
        settings.databaseLink.isEmpty()) {
        session->Refuse(texts[Text::NotSetUp]);
        return nullptr;
    }
    try {
        session->database = db::Connection::Open(settings.databaseLink);
    } catch (const db::DatabaseError& error) {
        session->Refuse(texts.Format(Text::DatabaseNotOpened, {error.message()}));
        return nullptr;
    }
    // A lists table that the database will not read (damaged, or of another layout) says so the same way
    // as one that reads as nothing.
    bool listsRead = false;
    try {
        listsRead = session->lists.LoadAll(*session->database, session->localSettingsPath,
                                           storage::ListLoadOptions::Editor());
    } catch (const db::DatabaseError&) {
    }
    if (!listsRead) {
        session->Refuse(texts[Text::ListsNotRead]);
        return nullptr;
    }
    return session;
}

std::unique_ptr<db::Connection> OpenOutside(const MemberSession& session, const storage::CListRecord& list)
{
    try {
        return db::Connection::OpenLinked(list.ext.connectString, list.ext.table);
    } catch (const db::DatabaseError& error) {
        session.Refuse(session.texts.Format(Text::OutsideNotOpened, {error.message()}));
        return nullptr;
    }
}

} // namespace calvetta::members
