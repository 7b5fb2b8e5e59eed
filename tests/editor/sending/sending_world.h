// The editor's installation of tests/editor/editor_world.h with what the sending windows need beside
// it: the build's language texts in one of the two languages, message boxes and choosers that the test
// answers, and the editor context the windows share. Shoot saves a window as a picture when
// CALVETTA_SHOTS names a folder, after checking that none of its captions is empty.
#pragma once

#include "editor/editor_world.h"
#include "editor/window/editor_context.h"
#include "storage/message_file.h"
#include "support/build_paths.h"
#include "support/recording_dialogs.h"
#include "support/recording_file_dialogs.h"
#include "support/test_language.h"
#include "widgets/fonts.h"
#include "widgets/icon_theme.h"
#include "widgets/language_start.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace calvetta::testing {

class SendingWorld : public EditorWorld
{
public:
    explicit SendingWorld(Language language = Language::English, Backend backend = Backend::Embedded)
        : EditorWorld(backend), language(language), context(texts, dialogs, files)
    {
        // The engine refuses to start its sandbox for root, which the test machines run as.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        storage::ProgramSettings settings(LocalSettings());
        settings.LoadConfig();
        settings.language = LanguageFile(language);
        EXPECT_TRUE(settings.SaveConfig());
        context.programFolder = BuiltProgramFolder() + QLatin1Char('/');
        context.localSettingsPath = LocalSettings();
        context.dataFolder = DataFolder();
        context.connectString = settings.databaseLink;
        context.fonts.header = widgets::RoleFont(widgets::FontRole::Header);
        context.fonts.dialog = widgets::RoleFont(widgets::FontRole::Text);
        context.fonts.text = widgets::RoleFont(widgets::FontRole::Text);
        EXPECT_TRUE(texts.Load(context.programFolder + LanguageFile(language)));
        widgets::UseToolkitLanguage(LanguageFile(language));
        widgets::UseIconTheme();
    }

    // The message copy that the editor saves for its send and test commands.
    QString SaveMessage(storage::CTmsgMessage message) const
    {
        const QString path = DataFolder(QStringLiteral("temp/copy.msg9"));
        EXPECT_TRUE(message.Save(path));
        return path;
    }

    void Shoot(QWidget& window, const QString& name) const
    {
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&window) && label->pixmap().isNull() && label->objectName().isEmpty()) {
                EXPECT_FALSE(label->text().isEmpty()) << name.toStdString();
            }
        }
        for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(&window) && button->icon().isNull()) {
                EXPECT_FALSE(button->text().isEmpty()) << button->objectName().toStdString();
            }
        }
        const QString shots = qEnvironmentVariable("CALVETTA_SHOTS");
        if (!shots.isEmpty())
            window.grab().save(
                QStringLiteral("%1/editor-%2-%3.png").arg(shots, LanguageCode(language), name));
    }

    Language language;
    storage::LanguageTexts texts;
    RecordingDialogs dialogs;
    RecordingFileDialogs files;
    editor::EditorContext context;
};

// Runs `act` on the modal dialog that the next step opens, once it shows.
template <class Dialog> void WhenModalShows(std::function<void(Dialog&)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act = std::move(act)] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*dialog);
        }
    });
    timer->start(20);
}

} // namespace calvetta::testing
