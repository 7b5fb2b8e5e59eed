// The gallery clicked as a user does: it lists the shipped templates with their kinds, shows the preview
// and, for a "-Clean" template, the colour legend, and returns the template or the imported page with
// the three options.
#include "editor/design/template_gallery_dialog.h"
#include "support/recording_dialogs.h"
#include "support/recording_file_dialogs.h"
#include "support/temp_folder.h"
#include "template_texts.h"
#include "texts/editor_texts.h"
#include "widgets/fonts.h"
#include "widgets/icon_theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace calvetta::editor {
namespace {

struct GalleryWorld
{
    explicit GalleryWorld(testing::Language language = testing::Language::English)
        : texts(testing::LoadedTexts(language)), context(texts, dialogs, files)
    {
        context.programFolder = QStringLiteral(CALVETTA_PROGRAM_FOLDER "/");
        widgets::UseIconTheme();
        context.fonts.header = widgets::RoleFont(widgets::FontRole::Header);
        context.fonts.dialog = widgets::RoleFont(widgets::FontRole::Text);
        context.fonts.text = widgets::RoleFont(widgets::FontRole::List);
    }

    storage::LanguageTexts texts;
    testing::RecordingDialogs dialogs;
    testing::RecordingFileDialogs files;
    EditorContext context;
};

template <class Widget> Widget& Control(QWidget& window, const char* name)
{
    auto* found = window.findChild<Widget*>(QLatin1String(name));
    if (!found)
        throw std::runtime_error(std::string("no control ") + name);
    return *found;
}

QTreeWidgetItem* Row(QTreeWidget& list, const QString& name)
{
    const auto rows = list.findItems(name, Qt::MatchExactly, 0);
    return rows.isEmpty() ? nullptr : rows.first();
}

void ClickRow(QTreeWidget& list, QTreeWidgetItem* row, bool twice = false)
{
    const QPoint place = list.visualItemRect(row).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, place);
    if (twice)
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, place);
}

TEST(TemplateGallery, ListsTheTemplatesAndReturnsTheChosenOneWithItsOptions)
{
    GalleryWorld world;
    TemplateGallery gallery(world.context, testing::ShippedTemplates(), true);
    gallery.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
    auto& list = Control<QTreeWidget>(gallery, "templateList");
    auto& preview = Control<QLabel>(gallery, "templatePreview");
    auto& legend = Control<QLabel>(gallery, "contentSwatch");

    ASSERT_EQ(list.topLevelItemCount(), int(gallery.templates().size()));
    EXPECT_GE(list.topLevelItemCount(), 6);
    EXPECT_TRUE(list.selectedItems().isEmpty());
    QTreeWidgetItem* newsletter = Row(list, QStringLiteral("Newsletter"));
    ASSERT_TRUE(newsletter);
    EXPECT_EQ(newsletter->text(1), QStringLiteral("Blue"));
    EXPECT_EQ(newsletter->text(2), world.texts[Text::GalleryKindResponsive]);
    EXPECT_TRUE(preview.pixmap().isNull());
    EXPECT_FALSE(legend.isVisible());

    QTreeWidgetItem* clean = nullptr;
    for (int index = 0; index < list.topLevelItemCount(); ++index)
        if (list.topLevelItem(index)->text(0).contains(QLatin1String("-Clean")))
            clean = list.topLevelItem(index);
    ASSERT_TRUE(clean) << "no template with the colour legend";
    ClickRow(list, clean);
    EXPECT_TRUE(legend.isVisible());
    EXPECT_FALSE(Control<QLabel>(gallery, "galleryIcon").isVisible());
    EXPECT_FALSE(preview.pixmap().isNull());

    ClickRow(list, newsletter);
    EXPECT_FALSE(legend.isVisible());
    EXPECT_FALSE(preview.pixmap().isNull());
    EXPECT_TRUE(Control<QCheckBox>(gallery, "sourceModeCheck").isChecked());
    EXPECT_TRUE(Control<QCheckBox>(gallery, "unsubscribeBlockCheck").isChecked());
    Control<QCheckBox>(gallery, "sourceModeCheck").click();
    Control<QCheckBox>(gallery, "infoBlockCheck").click();
    Control<QPushButton>(gallery, "okButton").click();

    EXPECT_EQ(gallery.result(), QDialog::Accepted);
    const TemplateChoice choice = gallery.choice();
    EXPECT_EQ(choice.file, testing::ShippedTemplates() + QStringLiteral("AT-RES-Blue-Newsletter.htm"));
    EXPECT_FALSE(choice.sourceMode);
    EXPECT_TRUE(choice.unsubscribeBlock);
    EXPECT_TRUE(choice.infoBlock);
}

TEST(TemplateGallery, ADoubleClickOrAnImportedPageEndsTheChoice)
{
    GalleryWorld world;
    {
        TemplateGallery gallery(world.context, testing::ShippedTemplates(), false);
        gallery.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
        auto& list = Control<QTreeWidget>(gallery, "templateList");
        ClickRow(list, list.topLevelItem(0), true);
        EXPECT_EQ(gallery.result(), QDialog::Accepted);
        EXPECT_TRUE(gallery.choice().file.endsWith(QLatin1String(".htm")));
        EXPECT_FALSE(gallery.choice().infoBlock);
    }
    {
        TemplateGallery gallery(world.context, testing::ShippedTemplates(), false);
        gallery.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
        world.files.files.push_back(QStringLiteral("/home/ann/page.html"));
        Control<QPushButton>(gallery, "importCustomButton").click();
        EXPECT_EQ(gallery.result(), QDialog::Accepted);
        EXPECT_EQ(gallery.choice().file, QStringLiteral("/home/ann/page.html"));
        ASSERT_EQ(world.files.asked.size(), 1u);
        EXPECT_TRUE(world.files.asked[0].filter.startsWith(QLatin1String("Webpages (*.htm *.html)")));
    }
}

// The gallery as the editor opens it, from the program folder: OK returns the choice, Cancel nothing.
TEST(TemplateGallery, RunsFromTheProgramFolderAndCancelReturnsNothing)
{
    GalleryWorld world;
    const auto answer = [](const char* button) {
        QTimer::singleShot(0, [button] {
            QWidget* gallery = QApplication::activeModalWidget();
            ASSERT_TRUE(gallery);
            auto& list = Control<QTreeWidget>(*gallery, "templateList");
            ClickRow(list, Row(list, QStringLiteral("Letter")));
            Control<QPushButton>(*gallery, button).click();
        });
    };
    answer("okButton");
    const auto chosen = RunTemplateGallery(world.context, false, nullptr);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->file,
              world.context.programFolder + QStringLiteral("templates/AT-STA-Slate-Letter.htm"));
    EXPECT_TRUE(chosen->unsubscribeBlock);
    EXPECT_FALSE(chosen->infoBlock);

    answer("cancelButton");
    EXPECT_FALSE(RunTemplateGallery(world.context, false, nullptr));
}

TEST(TemplateGallery, AnEmptyFolderListsNothingAndReturnsNoFile)
{
    GalleryWorld world;
    testing::TempFolder empty;
    TemplateGallery gallery(world.context, empty.Path(), false);
    gallery.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
    EXPECT_EQ(Control<QTreeWidget>(gallery, "templateList").topLevelItemCount(), 0);
    Control<QPushButton>(gallery, "okButton").click();
    EXPECT_TRUE(gallery.choice().file.isEmpty());
}

TEST(TemplateGallery, LooksRightInBothLanguages)
{
    for (const auto language : {testing::Language::English, testing::Language::German}) {
        GalleryWorld world(language);
        TemplateGallery gallery(world.context, testing::ShippedTemplates(), false);
        gallery.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
        auto& list = Control<QTreeWidget>(gallery, "templateList");
        EXPECT_EQ(gallery.windowTitle(), world.texts[Text::GalleryCaption]);
        const QString code = testing::LanguageCode(language);
        EXPECT_TRUE(gallery.grab().save(QStringLiteral("/tmp/template-gallery-%1-opened.png").arg(code)));
        for (int index = 0; index < list.topLevelItemCount(); ++index)
            if (list.topLevelItem(index)->text(0).contains(QLatin1String("-Clean")))
                ClickRow(list, list.topLevelItem(index));
        EXPECT_TRUE(gallery.grab().save(QStringLiteral("/tmp/template-gallery-%1-clean.png").arg(code)));
    }
}

} // namespace
} // namespace calvetta::editor
