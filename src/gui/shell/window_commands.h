// The main window's small commands around the service's files and the help pages: today's service log,
// the folder of the logs, clearing the spool files, the data folder, the help addresses of the language
// texts, the new-list wizard, and the About box.
#pragma once

#include "gui/shell/app_state.h"

#include <QDate>

namespace calvetta::gui {

// The service's log of a day: logs/<dd-Mmm-yyyy>.txt in the data folder, the month in English.
QString ServiceDayLogPath(const QString& dataFolder, const QDate& day);

// Deletes every file of the spool folder (folders in it stay). The number of files that could not be
// deleted.
int ClearSpoolFolder(const QString& dataFolder);

class WindowCommands
{
public:
    // Handles the commands; `closeWindow` carries out Exit.
    WindowCommands(AppState& state, std::function<void()> closeWindow);

    void OpenServiceLog();
    void ExploreServiceLogs();
    void ClearSpoolFiles();
    void ShowAbout();
    void StartNewListWizard();

private:
    AppState& m_state;
};

} // namespace calvetta::gui
