// Every caption and tooltip of the design view, the source tab and their dialogs has its text in both
// languages. With CALVETTA_SHOTS set, each window is saved as a picture for looking at the layout.
#include "design_world.h"
#include "editor/design/design_sync.h"
#include "editor/design/external_editor.h"
#include "editor/design/insert_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace calvetta::testing {
namespace {

void ExpectNoEmptyCaption(const QWidget& widget, const QString& name)
{
    for (const QToolButton* button : widget.findChildren<QToolButton*>())
        EXPECT_FALSE(button->toolTip().isEmpty())
            << name.toStdString() << ": " << button->objectName().toStdString();
    for (const QAbstractButton* button : widget.findChildren<QAbstractButton*>()) {
        if (qobject_cast<const QToolButton*>(button))
            continue;
        EXPECT_FALSE(button->text().isEmpty())
            << name.toStdString() << ": " << button->objectName().toStdString();
    }
    for (const QLabel* label : widget.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().isEmpty()) << name.toStdString();
}

void CheckDialog(DesignWorld& world, const QString& objectName, const QString& shot)
{
    AnswerDialog(objectName, [&world, shot](QDialog& dialog) {
        EXPECT_FALSE(dialog.windowTitle().isEmpty()) << shot.toStdString();
        ExpectNoEmptyCaption(dialog, shot);
        QTest::qWait(50);
        world.Shoot(dialog, shot);
        dialog.reject();
    });
}

class Captions : public ::testing::TestWithParam<Language>
{};

TEST_P(Captions, EveryWindowShowsItsTexts)
{
    DesignWorld world(GetParam());
    world.ShowSource();
    world.files.files.push_back(WriteNewsletter(world));
    world.source->OnImportHtml();
    ExpectNoEmptyCaption(*world.source, QStringLiteral("source"));
    world.Shoot(world.window, QStringLiteral("source-tab"));

    editor::SyncSourceToDesign(world.workspace);
    world.ShowDesign();
    ExpectNoEmptyCaption(*world.design, QStringLiteral("design"));
    EXPECT_EQ(world.design->findChildren<QToolButton*>().size(), 26);
    QTest::qWait(300); // the engine paints its first frame on its own time; only the picture needs it
    world.Shoot(world.window, QStringLiteral("design-tab"));

    CheckDialog(world, QStringLiteral("insertLinkDialog"), QStringLiteral("insert-link"));
    editor::AskLinkAddress(world.context, &world.window);
    CheckDialog(world, QStringLiteral("insertImageDialog"), QStringLiteral("insert-image"));
    editor::AskImageSource(world.context, &world.window);
    CheckDialog(world, QStringLiteral("selectEditorDialog"), QStringLiteral("select-editor"));
    editor::RunSelectExternalEditor(world.context, QStringLiteral("/usr/bin/editor"), &world.window);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, Captions, ::testing::Values(Language::English, Language::German),
                         [](const auto& info) {
                             return info.param == Language::English ? std::string("English")
                                                                    : std::string("German");
                         });

} // namespace
} // namespace calvetta::testing
