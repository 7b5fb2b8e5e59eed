// The editor's windows on a private display over a real installation: the documents folder, data
// folder and database of EditorWorld with the list "Jazz" (L1), the boxes and choosers answered by the
// test, and a stand-in program folder whose "tavoeditor" only writes down the words it was started with.
#pragma once

#include "../editor_world.h"
#include "editor/window/editor_start.h"
#include "editor/window/main_window.h"
#include "platform/profile.h"
#include "support/build_paths.h"
#include "support/recording_dialogs.h"
#include "support/recording_file_dialogs.h"
#include "support/test_language.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTest>

namespace calvetta::testing {

class EditorWindowTest : public ::testing::Test
{
protected:
    EditorWindowTest()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        // The design view's engine refuses its sandbox to root, as the tests run here.
        if (geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }

    // The editor as the command line starts it; its window exposed and active.
    editor::MainWindow& Start(const QStringList& arguments = {}, const QString& programFolder = {})
    {
        session.reset();
        editor::EditorStart start = editor::StartEditor(
            QStringList{QStringLiteral("tavoeditor")} + arguments, dialogs, files,
            programFolder.isEmpty() ? BuiltProgramFolder() + QLatin1Char('/') : programFolder);
        session = std::move(start.session);
        EXPECT_TRUE(session);
        if (!session)
            throw std::runtime_error("the editor did not start");
        editor::MainWindow& window = *session->window;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        return window;
    }

    void UseLanguage(Language language)
    {
        ASSERT_TRUE(Profile(world.LocalSettings())
                        .Write(QStringLiteral("TAVO"), QStringLiteral("LANG"), LanguageFile(language)));
    }

    template <class Control> Control& Find(const char* name)
    {
        auto* control = session->window->findChild<Control*>(QLatin1String(name));
        if (!control)
            throw std::runtime_error(std::string("no control ") + name);
        return *control;
    }

    editor::EditorWorkspace& workspace() { return session->workspace; }
    editor::EditorContext& context() { return session->context; }

    // A program folder with the language files and a "tavoeditor" that records its arguments, one a line.
    QString StandInProgramFolder()
    {
        const QString folder = scratch.Path(QStringLiteral("program/"));
        QDir().mkpath(folder);
        for (const char* name : {"english.txt", "deutsch.txt"})
            QFile::copy(BuiltProgramFolder() + QLatin1Char('/') + QLatin1String(name),
                        folder + QLatin1String(name));
        QFile script(folder + QLatin1String("tavoeditor"));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/started.txt\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }
    // The words the stand-in was started with; nullopt when it was not started.
    std::optional<QStringList> StartedWith()
    {
        const QString path = scratch.Path(QStringLiteral("program/started.txt"));
        for (int wait = 0; wait < 100 && !QFile::exists(path); ++wait)
            QTest::qWait(20);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QString text = QString::fromUtf8(file.readAll());
        text.chop(1);
        return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
    }

    std::vector<QString> Told() const
    {
        std::vector<QString> texts;
        for (const RecordingDialogs::Shown& shown : dialogs.shown)
            texts.push_back(shown.text);
        return texts;
    }

    EditorWorld world{Backend::Embedded};
    RecordingDialogs dialogs;
    RecordingFileDialogs files;
    TempFolder scratch;
    std::unique_ptr<editor::EditorSession> session;
};

} // namespace calvetta::testing
