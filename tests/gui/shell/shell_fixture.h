// Small stand-ins for the six tabs, so that the shell's windows can be driven without the real tabs: each
// records when it is refreshed, and the tasks tab carries the ten service status rows.
#pragma once

#include "gui/gui_world.h"
#include "gui/shell/main_window.h"
#include "gui/tabs/tab_page.h"

#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

namespace calvetta::testing {

class StandInTab : public gui::TabPage
{
public:
    StandInTab(gui::AppState& state, gui::View view, QWidget* parent, std::vector<gui::View>& refreshed)
        : TabPage(state, view, parent), m_refreshed(refreshed)
    {
        // Each tab keeps its widths in slots of its own, as the real tabs do.
        const int slot = 4 * static_cast<int>(view);
        SetMainList(new gui::RowList(
            state, {{gui::Text::ListsNameColumn, slot}, {gui::Text::ListsMembersColumn, slot + 1, true}},
            this));
        if (view == gui::View::Tasks)
            SetDetails(new gui::DetailsList(
                           state, gui::Text::ServiceRowsLabelHeader, gui::Text::ServiceRowsValueHeader,
                           gui::TextRange(gui::Text::ServiceStateRow, gui::Text::ServiceRetryRow), this),
                       std::nullopt);
        state.SetRefresher(view, [this] { Refresh(); });
    }
    void Refresh() override { m_refreshed.push_back(view()); }

private:
    std::vector<gui::View>& m_refreshed;
};

// UTF-8 text of a test table as a QString.
inline QString U(const char* text)
{
    return QString::fromUtf8(text);
}

inline QStringList U(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* text : texts)
        list << U(text);
    return list;
}

// A configured installation with the main window over stand-in tabs.
struct ShellWorld
{
    explicit ShellWorld(Language language = Language::English, gui::ServiceStateReader readState = {})
        : world(language)
    {
        window = std::make_unique<gui::MainWindow>(
            *world.state,
            [this](gui::AppState& state, QWidget* parent) {
                std::map<gui::View, gui::TabPage*> tabs;
                for (const gui::View view : {gui::View::Lists, gui::View::Drafts, gui::View::Tasks,
                                             gui::View::Reports, gui::View::Clients, gui::View::Stats})
                    tabs[view] = new StandInTab(state, view, parent, refreshed);
                return tabs;
            },
            std::move(readState));
    }

    QString Row(int row) const { return window->view()->Tab(gui::View::Tasks)->details()->Value(row); }

    // Puts a folder where the per-machine settings file should be: no write to it can succeed, whoever
    // runs the test. Returns the file's path.
    QString RefuseSettingsWrites() const
    {
        const QString path = world.state->settings.localSettingsPath;
        QFile::remove(path);
        QDir().mkpath(path);
        return path;
    }

    GuiWorld world;
    std::vector<gui::View> refreshed;
    std::unique_ptr<gui::MainWindow> window;
};

// Runs `answer` on the modal dialog that the next step opens, once it is up.
template <class Answer> void WhenModalOpens(Answer answer)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

} // namespace calvetta::testing
