// A configured installation for the window tests of the main program: a private documents folder, a data
// folder with its subfolders and an embedded database, the settings saved as the setup saves them, the
// language texts of the build, and message boxes that a test answers and reads.
#pragma once

#include "gui/shell/app_state.h"
#include "gui/shell/commands.h"
#include "platform/database/connect_string.h"
#include "platform/paths.h"
#include "storage/recordsets.h"
#include "support/temp_folder.h"
#include "widgets/language_start.h"

#include <deque>
#include <memory>
#include <vector>

#include <QDir>

namespace calvetta::testing {

// Message boxes that record what they showed and answer from a queue (No when it is empty).
class RecordingDialogs final : public widgets::Dialogs
{
public:
    struct Shown
    {
        widgets::Severity severity;
        QString caption;
        QString text;
        bool question = false;
    };

    widgets::Answer AskYesNo(QWidget*, const QString& caption, const QString& text) override
    {
        shown.push_back({widgets::Severity::Information, caption, text, true});
        if (answers.empty())
            return widgets::Answer::No;
        const widgets::Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Tell(QWidget*, widgets::Severity severity, const QString& caption, const QString& text) override
    {
        shown.push_back({severity, caption, text, false});
    }

    std::deque<widgets::Answer> answers;
    std::vector<Shown> shown;
};

enum class Language
{
    English,
    German,
};

class GuiWorld
{
public:
    explicit GuiWorld(Language language = Language::English)
    {
        qputenv("CALVETTA_DOCUMENTS", m_folder.Path(QStringLiteral("documents")).toLocal8Bit());
        // The setup makes the folder of the per-machine settings file; without it no setting is kept.
        QDir().mkpath(m_folder.Path(QStringLiteral("documents/Brenik Calvetta")));
        const QString data = m_folder.Path(QStringLiteral("data/"));
        for (const char* sub :
             {"", "response", "logs", "spool", "send", "misc", "temp", "msg", "default", "archive", "sync"})
            QDir().mkpath(data + QLatin1String(sub));
        m_databaseFile = data + QStringLiteral("tavo.accdb");
        storage::CreateSystemDatabase(m_databaseFile);

        storage::ProgramSettings settings(
            m_folder.Path(QStringLiteral("documents/Brenik Calvetta/local9.brenik")));
        settings.dataFolder = data;
        settings.sharedSettingsPath = data + QLatin1String(storage::kSharedSettingsFile);
        settings.programFolder = QStringLiteral(CALVETTA_PROGRAM_FOLDER "/");
        settings.databaseLink = db::EmbeddedConnectString(m_databaseFile);
        settings.language =
            language == Language::English ? QStringLiteral("english.txt") : QStringLiteral("deutsch.txt");
        settings.SaveConfig();
        m_texts.Load(settings.programFolder + settings.language);
        widgets::UseToolkitLanguage(settings.language);

        state = std::make_unique<gui::AppState>(settings, m_texts, dialogs);
        commands = std::make_unique<gui::Commands>();
        state->commands = commands.get();
        state->OpenDatabase();
    }

    db::Connection& database() { return *state->database(); }
    QString Data(const QString& name = {}) const { return state->dataFolder() + name; }

    RecordingDialogs dialogs;
    std::unique_ptr<gui::AppState> state;
    std::unique_ptr<gui::Commands> commands;

private:
    TempFolder m_folder;
    QString m_databaseFile;
    storage::LanguageTexts m_texts;
};

} // namespace calvetta::testing
