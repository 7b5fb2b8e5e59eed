// What the list sheet tests share: an installation with lists as the wizard stores them, the lists tab
// that the command reads its selection from, and the sheet answered from inside its own loop: the test's
// clicks run on the shown sheet, then OK or Cancel is pressed.
#pragma once

#include "gui/settings/list_settings.h"
#include "gui/settings/property_sheet.h"
#include "gui/tabs/lists_tab.h"
#include "gui/tabs/tab_fixture.h"
#include "storage/scrambler.h"
#include "support/recording_file_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace calvetta::testing {

struct SheetWorld : TabWorld
{
    explicit SheetWorld(Language language = Language::English) : TabWorld(language)
    {
        auto recording = std::make_unique<RecordingFileDialogs>();
        files = recording.get();
        state->files = std::move(recording);
        tab = std::make_unique<gui::ListsTab>(*state, nullptr);
        state->SetRefresher(gui::View::Lists, [this] { tab->Refresh(); });
        state->SetTabSelector([](gui::View) {});
        command = std::make_unique<gui::ListSettingsCommand>(*state);
    }

    // Lists L1 (regular) and, when asked, L2 (linked), loaded and L1 selected.
    void AddLists(bool linked = false)
    {
        AddList({QStringLiteral("L1"), QStringLiteral("Birds"), true, 0, 2});
        NameFields(QStringLiteral("L1"), 2);
        if (linked) {
            AddList({QStringLiteral("L2"), QStringLiteral("Linked"), true, 1, 3});
            NameFields(QStringLiteral("L2"), 3);
        }
        Reload();
    }
    // Custom fields named "F1" and so on.
    void NameFields(const QString& listId, int count)
    {
        for (int number = 1; number <= count; ++number)
            Set(listId, QStringLiteral("F%1").arg(number), QStringLiteral("F%1").arg(number));
    }
    void Reload()
    {
        tab->Refresh();
        tab->mainList()->SelectKey(QStringLiteral("L1"));
    }
    void Select(const QString& listId) { tab->mainList()->SelectKey(listId); }

    // A column of a list's row, as stored.
    void Set(const QString& listId, const QString& column, const QVariant& value)
    {
        database().Execute(QStringLiteral("UPDATE TAVO9_LISTS SET %1 = ? WHERE LISTID = ?").arg(column),
                           {value, listId});
    }
    void SetScrambled(const QString& listId, const QString& column, const QString& plain)
    {
        Set(listId, column, storage::Scramble(plain, storage::ScrambleDirection::Encode, listId));
    }
    QVariant Stored(const QString& listId, const QString& column)
    {
        return database().QueryValue(
            QStringLiteral("SELECT %1 FROM TAVO9_LISTS WHERE LISTID = ?").arg(column), {listId});
    }
    QString StoredPlain(const QString& listId, const QString& column)
    {
        return storage::Scramble(Stored(listId, column).toString(), storage::ScrambleDirection::Decode,
                                 listId);
    }

    // Runs List Settings on the selected list; `clicks` act on the sheet, then OK (or Cancel) closes it.
    // Answers whether the sheet was shown.
    bool RunSheet(const std::function<void(gui::PropertySheet&)>& clicks, bool ok = true)
    {
        bool shown = false;
        // Lives only as long as this call, so that a sheet that never came leaves nothing waiting.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* sheet = qobject_cast<gui::PropertySheet*>(QApplication::activeModalWidget());
            if (!sheet)
                return;
            watch.stop();
            shown = true;
            clicks(*sheet);
            if (ok)
                sheet->accept();
            // A page that refused its values keeps the sheet open; the test must not hang on it.
            if (sheet->isVisible())
                sheet->reject();
        });
        watch.start();
        commands->Run(gui::Command::ListSettings);
        return shown;
    }

    std::unique_ptr<gui::ListsTab> tab;
    std::unique_ptr<gui::ListSettingsCommand> command;
    RecordingFileDialogs* files = nullptr;
};

template <class Widget> Widget& Find(QWidget& parent, const char* name)
{
    auto* widget = parent.findChild<Widget*>(QLatin1String(name));
    if (!widget)
        throw std::runtime_error(std::string("no widget ") + name);
    return *widget;
}

// Brings the page of `name` to the front as a click on its tab does.
inline QWidget& ShowPage(gui::PropertySheet& sheet, const char* name)
{
    QWidget& page = Find<QWidget>(sheet, name);
    sheet.tabs()->setCurrentWidget(&page);
    return page;
}

inline void Type(QWidget& page, const char* name, const QString& text)
{
    auto& edit = Find<QLineEdit>(page, name);
    edit.selectAll();
    QTest::keyClicks(&edit, text);
    if (text.isEmpty())
        QTest::keyClick(&edit, Qt::Key_Delete);
}

inline void Click(QWidget& page, const char* name)
{
    auto& button = Find<QAbstractButton>(page, name);
    // Near the left end: a check box stretched over its row takes clicks on its box and caption only.
    QTest::mouseClick(&button, Qt::LeftButton, {},
                      QPoint(std::min(8, button.width() / 2), button.height() / 2));
}

// Picks an entry of a combo box from the keyboard, as a user does.
inline void Choose(QWidget& page, const char* name, int index)
{
    auto& box = Find<QComboBox>(page, name);
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Home);
    for (int step = 0; step < index; ++step)
        QTest::keyClick(&box, Qt::Key_Down);
}

inline QString TextOf(QWidget& page, const char* name)
{
    return Find<QLineEdit>(page, name).text();
}

} // namespace calvetta::testing
