// The round trip through another program: a stand-in editor script rewrites the file the way the
// user would, and the wait dialog is answered once it has.
#include "design_world.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace calvetta::testing {
namespace {

const QString kOriginal = QStringLiteral("<html><body><p>Old offer</p></body></html>");

// A stand-in editor: runs `edit` on the file it is given, then leaves a mark beside itself that names
// the folder it ran in.
QString WriteEditor(const DesignWorld& world, const QString& edit)
{
    const QString path = world.Folder(QStringLiteral("stand-in editor"));
    WriteBytes(path, QStringLiteral("#!/bin/sh\nfile=\"$1\"\n%1\npwd > \"$(dirname \"$0\")/edited\"\n")
                         .arg(edit)
                         .toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

// Answers the wait dialog once the editor has finished with the file.
void AnswerWaitWhenEdited(const DesignWorld& world, bool update)
{
    const QString mark = world.Folder(QStringLiteral("edited"));
    AnswerDialog(QStringLiteral("externalWaitDialog"), [mark, update](QDialog& dialog) {
        WaitUntil([&] { return QFile::exists(mark); });
        update ? dialog.accept() : dialog.reject();
    });
}

QStringList TemporaryFiles(const DesignWorld& world)
{
    return QDir(world.context.dataFolder + QStringLiteral("temp"))
        .entryList({QStringLiteral("*.htm")}, QDir::Files);
}

TEST(ExternalEditor, TheSourceTakesWhatTheEditorSavedOnlyWhenTheUserSaysSo)
{
    struct Case
    {
        const char* what;
        QString edit;
        bool update;
        bool changed;
        bool reported;
    } const cases[] = {
        {"saved and updated", QStringLiteral("sed -i 's/Old/New/' \"$file\""), true, true, false},
        {"saved but discarded", QStringLiteral("sed -i 's/Old/New/' \"$file\""), false, false, false},
        {"left empty", QStringLiteral(": > \"$file\""), true, false, true},
        {"deleted", QStringLiteral("rm \"$file\""), true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignWorld world;
        Profile(world.context.localSettingsPath)
            .Write(QStringLiteral("EDITOR"), QStringLiteral("EXTEDITOR"), WriteEditor(world, c.edit));
        world.ShowSource();
        world.source->SetSource(kOriginal);

        AnswerWaitWhenEdited(world, c.update);
        world.source->findChild<QToolButton*>(QStringLiteral("sourceExternalButton"))->click();

        EXPECT_EQ(world.source->source().contains(QStringLiteral("New offer")), c.changed);
        if (!c.changed) {
            EXPECT_EQ(world.source->source(), kOriginal);
        }
        EXPECT_EQ(world.context.modified(), c.changed);
        EXPECT_EQ(!world.dialogs.shown.empty() && world.dialogs.shown.back().text == world.texts.At(2138),
                  c.reported);
        EXPECT_TRUE(TemporaryFiles(world).isEmpty()) << TemporaryFiles(world).join(u' ').toStdString();
    }
}

TEST(ExternalEditor, TheSourceTabHandsOverThePageUpToItsEnd)
{
    DesignWorld world;
    const QString given = world.Folder(QStringLiteral("given.htm"));
    Profile(world.context.localSettingsPath)
        .Write(QStringLiteral("EDITOR"), QStringLiteral("EXTEDITOR"),
               WriteEditor(world, QStringLiteral("cp \"$file\" \"%1\"").arg(given)));
    world.ShowSource();
    world.source->SetSource(
        QStringLiteral("<html lang=\"de\"><body><p>Hallo</p></body></html>\n<p>after</p>"));
    AnswerWaitWhenEdited(world, false);
    world.source->findChild<QToolButton*>(QStringLiteral("sourceExternalButton"))->click();
    const QByteArray handed = ReadBytes(given);
    EXPECT_TRUE(handed.contains("<p>Hallo</p></body></html>")) << handed.toStdString();
    EXPECT_FALSE(handed.contains("after")) << handed.toStdString();
}

TEST(ExternalEditor, OnlyOkWithAProgramStartsTheEditorAndTheDesignViewFollowsTheEdit)
{
    DesignWorld world;
    const QString editor = WriteEditor(world, QStringLiteral("sed -i 's/Old/New/' \"$file\""));
    const QString mark = world.Folder(QStringLiteral("edited"));
    world.source->SetSource(kOriginal);
    world.design->LoadHtml(kOriginal);
    world.ShowDesign();
    auto* button = world.design->findChild<QToolButton*>(QStringLiteral("externalEditorButton"));

    // OK with no program named, then Cancel after one was browsed: the choice is kept, nothing starts.
    AnswerDialog(QStringLiteral("selectEditorDialog"), [&](QDialog& dialog) {
        world.Shoot(dialog, QStringLiteral("select-editor"));
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    button->click();
    AnswerDialog(QStringLiteral("selectEditorDialog"), [&](QDialog& dialog) {
        world.files.files.push_back(editor);
        dialog.findChild<QPushButton*>(QStringLiteral("browseButton"))->click();
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("editorPathEdit"))->text(), editor);
        dialog.reject();
    });
    button->click();
    EXPECT_EQ(Profile(world.context.localSettingsPath)
                  .ReadString(QStringLiteral("EDITOR"), QStringLiteral("EXTEDITOR")),
              editor);
    EXPECT_FALSE(QFile::exists(mark));
    EXPECT_EQ(world.source->source(), kOriginal);
    EXPECT_FALSE(world.context.modified());

    // The kept choice runs at once the next time, in the data folder's temp folder.
    AnswerDialog(QStringLiteral("externalWaitDialog"), [&](QDialog& wait) {
        world.Shoot(wait, QStringLiteral("external-wait"));
        WaitUntil([&] { return QFile::exists(mark) && QFileInfo(mark).size() > 0; });
        wait.accept();
    });
    button->click();
    EXPECT_TRUE(world.source->source().contains(QStringLiteral("New offer")));
    EXPECT_TRUE(world.Document().contains(QStringLiteral("New offer")));
    EXPECT_TRUE(world.context.modified());
    QFile ran(mark);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(QDir(QString::fromLocal8Bit(ran.readAll().trimmed())).canonicalPath(),
              QDir(world.context.dataFolder + QStringLiteral("temp")).canonicalPath());
}

} // namespace
} // namespace calvetta::testing
