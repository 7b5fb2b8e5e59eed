// The state that every window and command of the main program shares: the settings of both settings
// files, the one database connection, the chain of list definitions, the language texts, the message
// boxes, the application log and the poll switch. The main window, the tabs and the setup reach each
// other only through it.
#pragma once

#include "platform/database/connection.h"
#include "storage/command_file.h"
#include "storage/language.h"
#include "storage/list_chain.h"
#include "storage/program_settings.h"
#include "widgets/dialogs.h"
#include "widgets/file_dialogs.h"

#include <functional>
#include <map>
#include <memory>

#include <QString>
#include <QStringList>

class QWidget;

namespace calvetta::gui {

class Commands;
struct WebformState;
class UpdateInfo;

// The six tabs of the main view.
enum class View
{
    Lists,
    Drafts,
    Tasks,
    Reports,
    Clients,
    Stats,
};

// What the service link last showed (the poll's memory); the start values show everything at the first
// poll.
struct ShownServiceState
{
    enum State
    {
        Stopped = 0,
        Running = 1,
        StopPending = 2,
        BeforeFirstPoll = 3,
        ClientMode = 999,
    };
    int shown = BeforeFirstPoll;
    int current = BeforeFirstPoll;
    QString lastStatus;
    QString lastList;
    QString lastSubject;
    int lastMessages = 999999;
    int lastSent = 999999;
    QString lastEventText = QStringLiteral("START");
    bool refusalLogged = false;
};

class AppState
{
public:
    AppState(storage::ProgramSettings settings, storage::LanguageTexts& texts, widgets::Dialogs& dialogs);
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    storage::ProgramSettings settings;
    storage::LanguageTexts& texts;
    widgets::Dialogs& dialogs;
    // The file and folder choosers: the desktop's own unless a test puts its own in place.
    std::unique_ptr<widgets::FileDialogs> files;
    storage::CListChain lists;
    ShownServiceState service;

    // The web form wizard's choices, kept from one run of the wizard to the next.
    std::unique_ptr<WebformState> webform;
    // The version numbers of the update information last fetched.
    std::unique_ptr<UpdateInfo> update;

    // The main window once it exists: the owner of every box of a command. Null during start-up.
    QWidget* mainWindow = nullptr;
    Commands* commands = nullptr;

    // --- database
    // The open connection, or null.
    db::Connection* database() const { return m_database.get(); }
    // Opens DBLINK unless open already. On failure the box "Could not open ODBC: %s" (with the
    // connect string's password masked), no owner; false.
    bool OpenDatabase();
    // Closes and opens again; a failure is only logged (source "DBError").
    bool ReOpenDatabase();
    void CloseDatabase();
    // Whether DBLINK and DATADIR are set and the database is open.
    bool Configured() const;

    // --- the data folder and the command file (both need DATADIR)
    const QString& dataFolder() const { return settings.dataFolder; }
    const QString& programFolder() const { return settings.programFolder; }
    storage::CommandFile commandFile() const { return storage::CommandFile(settings.dataFolder); }

    // --- the application log: "HH:MM <source> text"; an empty source is the product name.
    void Log(const QString& text, const QString& source = {});
    // The log's last lines, oldest first (the view shows them).
    const QStringList& logLines() const { return m_logLines; }
    void SetLogSink(std::function<void(const QStringList& lines)> sink);

    // --- starting programs. The program is a path (case kept, blanks allowed), never a shell line. It
    // runs with the program folder as working folder and idle priority, and is never waited for. When it
    // cannot be started, the user is told which program and why, and false comes back.
    bool RunProgram(const QString& program, const QStringList& arguments);
    // A program of the program folder by its name ("tavoeditor").
    bool RunOwnProgram(const QString& name, const QStringList& arguments);
    // A command line of a language text: split into words first, then the placeholders of each word
    // ("%s", or "%.0s" for a value to leave out) filled from `values` in order, so a value with blanks
    // stays one argument.
    bool RunTextCommand(const QString& pattern, const QStringList& values);
    // Opens a file, folder or web address with the desktop's handler; a relative address lies in the
    // program folder. Tells the user when nothing could open it.
    bool OpenWithDesktop(const QString& target);

    // --- the poll switch: while off, the service poll does nothing.
    bool pollEnabled = true;
    // Switches the poll off for its lifetime and back on at every way out.
    class PollPause
    {
    public:
        explicit PollPause(AppState& state) : m_state(state), m_was(state.pollEnabled)
        {
            state.pollEnabled = false;
        }
        ~PollPause() { m_state.pollEnabled = m_was; }
        PollPause(const PollPause&) = delete;
        PollPause& operator=(const PollPause&) = delete;

    private:
        AppState& m_state;
        bool m_was;
    };

    // --- the tabs, as the main view registers them
    void SetRefresher(View view, std::function<void()> refresh);
    void Refresh(View view);
    void SetTabSelector(std::function<void(View)> select);
    void SelectTab(View view);
    // The LISTID of the first selected row of the lists tab, or empty; the lists tab answers it.
    void SetListSelection(std::function<QString()> selectedListId);
    QString SelectedListId() const;
    // Reloads the chain (the lists tab's refresh does this) and tells every registered listener, so the
    // list filters of the other tabs are filled anew.
    void AddListsListener(std::function<void()> listener);
    void ListsReloaded();

    // --- boxes owned by the main window
    widgets::Answer AskYesNo(const QString& caption, const QString& text);
    void ShowInfo(const QString& caption, const QString& text);
    void ShowError(const QString& caption, const QString& text);

    // The language text of a slot.
    template <class TextName> const QString& Text(TextName text) const { return texts[text]; }

private:
    std::unique_ptr<db::Connection> m_database;
    QStringList m_logLines;
    std::function<void(const QStringList&)> m_logSink;
    std::map<View, std::function<void()>> m_refreshers;
    std::function<void(View)> m_selectTab;
    std::function<QString()> m_selectedListId;
    std::vector<std::function<void()>> m_listsListeners;
};

// The product name: the source of log lines without one, and the client of a mailing without client.
inline const QString kProductName = QStringLiteral("Calvetta");
// The version that the title and the About box show.
inline const QString kVersionText = QStringLiteral("13.5");
// How many lines the application log shows.
inline constexpr int kLogLines = 3;

} // namespace calvetta::gui
