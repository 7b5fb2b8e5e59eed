// A configured installation for the window tests of the main program: a private documents folder, a data
// folder with its subfolders and an embedded database, the settings saved as the setup saves them, the
// language texts of the build, and message boxes that a test answers and reads.
#pragma once

#include "gui/shell/app_state.h"
#include "gui/shell/commands.h"
#include "platform/database/connect_string.h"
#include "platform/paths.h"
#include "storage/recordsets.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"
#include "support/test_language.h"
#include "widgets/language_start.h"

#include <memory>
#include <vector>

#include <QDir>

namespace calvetta::testing {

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
        settings.language = LanguageFile(language);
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
