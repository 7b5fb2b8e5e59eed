// A configured installation with the tasks and reports tabs built as the main window builds them: every
// command has its action, the list chain is loaded, and mailings are stored as the editor and the service
// leave them.
#pragma once

#include "gui/gui_world.h"
#include "gui/row_texts.h"
#include "gui/tabs/reports_tab.h"
#include "gui/tabs/task_texts.h"
#include "gui/tabs/tasks_tab.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "storage/recordsets.h"
#include "texts/tavo_texts.h"

#include <gtest/gtest.h>
#include <memory>

#include <QAction>
#include <QFile>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace calvetta::testing {

using gui::Text;
using storage::TaskStatus;

inline QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// Every command gets an action, as the main window defines them before it builds the tabs.
inline void DefineAllCommands(gui::Commands& commands)
{
    for (int command = 0; command <= static_cast<int>(gui::Command::CoreSetup); ++command)
        commands.Define(static_cast<gui::Command>(command), QStringLiteral("command %1").arg(command));
}

inline void StoreListRow(db::Connection& connection, const QString& id, const QString& name)
{
    storage::ALISTDB lists(connection);
    ASSERT_TRUE(lists.OpenTable());
    lists.AddNew();
    lists.LISTID = id;
    lists.LISTNAME = name;
    lists.LISTEMAIL = id.toLower() + QStringLiteral("@example.org");
    lists.DBTABLE = QStringLiteral("TAVO_") + id;
    ASSERT_TRUE(lists.Update());
}

inline storage::TaskRow Mailing(const QString& id, const QString& listId, TaskStatus status,
                                std::int64_t start, const QString& subject = {})
{
    storage::TaskRow task;
    task.TASKID = id;
    task.LISTID = listId;
    task.USERID = QStringLiteral("0");
    task.STATUS = static_cast<std::int32_t>(status);
    task.SEND_DATE = task.START_DATE = task.END_DATE = start;
    task.SUBJECT = subject.isEmpty() ? QStringLiteral("Mailing ") + id : subject;
    return task;
}

inline void StoreTask(db::Connection& connection, const storage::TaskRow& task)
{
    storage::ATASKS tasks(connection);
    ASSERT_TRUE(tasks.OpenBySendDate());
    tasks.AddNew();
    static_cast<storage::TaskRow&>(tasks) = task;
    ASSERT_TRUE(tasks.Update());
}

inline storage::TaskRow StoredTask(db::Connection& connection, const QString& id)
{
    storage::ATASKS tasks(connection);
    tasks.m_filter = storage::Filter::Equals(QStringLiteral("TASKID"), id);
    EXPECT_TRUE(tasks.OpenBySendDate());
    EXPECT_FALSE(tasks.IsEOF()) << id.toStdString();
    return tasks;
}

// Makes every later change of a task row fail in the database, as a full disk or a lost server would.
inline void RefuseTaskUpdates(db::Connection& connection)
{
    connection.Execute(QStringLiteral("CREATE TRIGGER refuse_updates BEFORE UPDATE ON TAVO9_TASKS "
                                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
}

class MailingTabsTest : public ::testing::Test
{
protected:
    explicit MailingTabsTest(Language language = Language::English) : world(language)
    {
        DefineAllCommands(*world.commands);
        // The viewer of the report pages: a program that opens nothing on the machine under test.
        world.state->texts.Set(static_cast<int>(Text::ReportViewerCommand),
                               QStringLiteral("true %.0s%s%.0s%.0s"));
    }

    db::Connection& database() { return world.database(); }
    const QString& Text(gui::Text text) const { return world.state->texts[text]; }

    void LoadLists()
    {
        ASSERT_TRUE(world.state->lists.LoadAll(database(), world.state->settings.localSettingsPath,
                                               storage::ListLoadOptions::MainProgram()));
    }

    // Both tabs, as the main window makes them.
    void BuildTabs()
    {
        LoadLists();
        window = std::make_unique<QStackedWidget>();
        tasks = new gui::TasksTab(*world.state, window.get());
        reports = new gui::ReportsTab(*world.state, window.get());
        window->addWidget(tasks);
        window->addWidget(reports);
        world.state->mainWindow = window.get();
        world.state->SetTabSelector([this](gui::View view) {
            window->setCurrentWidget(view == gui::View::Tasks ? static_cast<QWidget*>(tasks) : reports);
        });
        window->resize(1200, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Clicks the side-panel link with that caption.
    static void ClickLink(QWidget* tab, const QString& caption)
    {
        for (QToolButton* link : tab->findChildren<QToolButton*>(QStringLiteral("link"))) {
            if (link->text() == caption) {
                ASSERT_TRUE(link->isEnabled()) << caption.toStdString();
                QTest::mouseClick(link, Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no link " << caption.toStdString();
    }

    // Clicks the row, as the user chooses a mailing.
    static void ClickRow(gui::RowList* list, const QString& key)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            if (gui::RowList::KeyOf(item) == key) {
                list->scrollToItem(item);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
                return;
            }
        }
        FAIL() << "no row " << key.toStdString();
    }

    QString LastLogLine() const
    {
        const QStringList& lines = world.state->logLines();
        return lines.isEmpty() ? QString() : lines.back().section(QLatin1Char(' '), 2, -1);
    }

    const RecordingDialogs::Shown* LastBox() const
    {
        return world.dialogs.shown.empty() ? nullptr : &world.dialogs.shown.back();
    }

    GuiWorld world;
    std::unique_ptr<QStackedWidget> window;
    gui::TasksTab* tasks = nullptr;
    gui::ReportsTab* reports = nullptr;
};

} // namespace calvetta::testing
