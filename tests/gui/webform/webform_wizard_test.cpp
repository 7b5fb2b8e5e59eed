// The web form wizard clicked through as an administrator does: the command that opens it for the
// selected list, the tests of each page before Next or Finish is offered, Finish with the files it
// writes, and the boxes of a page that cannot be read or holds no place for the form.
#include "gui/access_keys.h"
#include "gui/gui_world.h"
#include "gui/tabs/tab_fixture.h"
#include "gui/webform/webform_command.h"
#include "gui/webform/webform_sample.h"
#include "gui/webform/webform_wizard.h"
#include "support/recording_file_dialogs.h"
#include "support/wizard_clicks.h"
#include "texts/tavo_texts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

namespace calvetta::testing {
namespace {

using gui::Text;
using gui::WebformWizard;

const QByteArray kPage =
    "<html><head><title>Club</title></head>\n<body>\n<p>Join us:</p>\nTAVO-WEBFORM\n</body></html>";

// The program's file choosers, answered by the test.
RecordingFileDialogs& AnsweredFiles(gui::AppState& state)
{
    auto files = std::make_unique<RecordingFileDialogs>();
    RecordingFileDialogs& answered = *files;
    state.files = std::move(files);
    return answered;
}

struct WizardRun
{
    explicit WizardRun(Language language = Language::English)
        : world(language), files(AnsweredFiles(*world.state))
    {
        WriteBytes(site.Path(QStringLiteral("index.html")), kPage);
    }

    const QString& T(Text text) const { return world.state->texts[text]; }
    gui::WebformState& form() { return *world.state->webform; }

    WebformWizard& Open()
    {
        wizard = std::make_unique<WebformWizard>(*world.state, form(), list);
        wizard->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
        return *wizard;
    }
    void NextTo(int id)
    {
        while (wizard->currentId() < id)
            Next(*wizard);
        ASSERT_EQ(wizard->currentId(), id);
    }
    void ChoosePage(const QString& path)
    {
        files.files.push_back(path);
        Button(*wizard, "selectFileButton").click();
    }
    QAbstractButton* FinishOnOptions() const { return wizard->button(QWizard::CommitButton); }
    const RecordingDialogs::Shown* LastBox() const
    {
        return world.dialogs.shown.empty() ? nullptr : &world.dialogs.shown.back();
    }

    GuiWorld world;
    RecordingFileDialogs& files;
    TempFolder site;
    storage::CListRecord list = SampleList();
    std::unique_ptr<WebformWizard> wizard;
};

TEST(WebformCommand, WithNoListSelectedShowsTheListsAndSaysSoWithoutAWizard)
{
    WizardRun run;
    std::vector<gui::View> shownTabs;
    run.world.state->SetTabSelector([&](gui::View view) { shownTabs.push_back(view); });
    run.world.state->SetListSelection([] { return QString(); });
    gui::WebformCommand command(*run.world.state);
    run.world.commands->Run(gui::Command::WebformGenerator);

    EXPECT_EQ(shownTabs, std::vector<gui::View>{gui::View::Lists});
    ASSERT_NE(run.LastBox(), nullptr);
    EXPECT_EQ(run.LastBox()->caption, run.T(Text::WebformIntroTitle));
    EXPECT_EQ(run.LastBox()->text, run.T(Text::NoListSelected));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The whole way through the command: the selected list's fields, a caption and a label of the
// administrator's, and Finish on page 5, which writes three files and shows them on page 6.
TEST(WebformCommand, FinishWritesTheScriptThePageAndItsBackupAndShowsThem)
{
    WizardRun run;
    run.world.state->lists.records().push_back(run.list);
    run.world.state->SetTabSelector([](gui::View) {});
    run.world.state->SetListSelection([] { return QStringLiteral("L1"); });
    gui::WebformCommand command(*run.world.state);
    const QString page = run.site.Path(QStringLiteral("index.html"));
    run.files.files.push_back(page);

    bool finished = false;
    WhenShown<WebformWizard>([&](WebformWizard& wizard) {
        Next(wizard);
        Find<QRadioButton>(wizard, "subscribeOnlyChoice").click();
        Type(wizard, "subscribeCaptionEdit", QStringLiteral("  Sign me up  "));
        Next(wizard);
        Find<QCheckBox>(wizard, "fieldBox2").click(); // CITY off
        Type(wizard, "fieldLabelEdit1", QStringLiteral("Your name"));
        Next(wizard);
        EXPECT_EQ(Find<QLineEdit>(wizard, "scriptNameEdit").text(), QStringLiteral("tavoL1.php"));
        EXPECT_FALSE(wizard.button(QWizard::NextButton)->isEnabled()) << "no page chosen yet";
        Button(wizard, "selectFileButton").click();
        Next(wizard);
        Type(wizard, "resultAddressEdit", QStringLiteral("thanks.html"));
        Find<QRadioButton>(wizard, "stackedLayoutChoice").click();
        wizard.button(QWizard::CommitButton)->click();
        EXPECT_EQ(wizard.currentId(), WebformWizard::SummaryPage);
        EXPECT_EQ(Find<QLineEdit>(wizard, "writtenPageEdit").text(), page);
        EXPECT_EQ(Find<QLineEdit>(wizard, "writtenScriptEdit").text(),
                  run.site.Path(QStringLiteral("tavoL1.php")));
        EXPECT_EQ(Find<QLineEdit>(wizard, "backupPathEdit").text(),
                  run.site.Path(QStringLiteral("_index.html")));
        EXPECT_FALSE(wizard.button(QWizard::BackButton)->isVisible()) << "Finish alone";
        finished = true;
        Finish(wizard);
    });
    run.world.commands->Run(gui::Command::WebformGenerator);
    ASSERT_TRUE(finished);

    const QByteArray written = ReadBytes(page);
    EXPECT_TRUE(written.contains("<form method=\"POST\" action=\"tavoL1.php\">"));
    EXPECT_TRUE(written.contains("Your name:<br><input type=\"text\" name=\"f1\" size=\"20\">"));
    EXPECT_FALSE(written.contains("name=\"f2\""));
    EXPECT_TRUE(written.contains("name=\"f3\""));
    EXPECT_TRUE(written.contains("<input type=\"submit\" name=\"s1\" value=\"Sign me up\">"));
    EXPECT_FALSE(written.contains("name=\"s2\""));
    EXPECT_EQ(ReadBytes(run.site.Path(QStringLiteral("_index.html"))), kPage);
    const QByteArray script = ReadBytes(run.site.Path(QStringLiteral("tavoL1.php")));
    EXPECT_TRUE(script.contains("$body .= 'NAME'.\": \".tavo_posted('f1').\" \\n\";"));
    EXPECT_FALSE(script.contains("'CITY'"));
    EXPECT_TRUE(script.contains("header('Location: '.'thanks.html');"));
    EXPECT_EQ(run.form().subscribeCaption, QStringLiteral("Sign me up"));
}

TEST(WebformWizard, NextOnThePageOfFilesWaitsForAnAcceptedPageAndAScriptName)
{
    WizardRun run;
    run.Open();
    run.NextTo(WebformWizard::FilesPage);
    QAbstractButton& next = *run.wizard->button(QWizard::NextButton);

    // A folder cannot be read as a page; a page without a placeholder, or with one only as its
    // title, is refused.
    const struct
    {
        const char* file;
        QByteArray content;
        Text caption, text;
    } refused[] = {
        {"folder.html", {}, Text::WebformPageUnreadableCaption, Text::WebformPageUnreadable},
        {"plain.html", "<head></head><body>Hello</body>", Text::WebformNoPlaceholderCaption,
         Text::WebformNoPlaceholder},
        {"title.html", "<head><Title>TAVO-WEBFORM</Title></head><body></body>",
         Text::WebformNoPlaceholderCaption, Text::WebformNoPlaceholder},
    };
    for (const auto& c : refused) {
        const QString path = run.site.Path(QLatin1String(c.file));
        if (c.content.isEmpty())
            QDir().mkpath(path);
        else
            WriteBytes(path, c.content);
        run.ChoosePage(path);
        ASSERT_NE(run.LastBox(), nullptr) << c.file;
        EXPECT_EQ(run.LastBox()->caption, run.T(c.caption)) << c.file;
        EXPECT_EQ(run.LastBox()->text, run.T(c.text)) << c.file;
        EXPECT_TRUE(Find<QLineEdit>(*run.wizard, "pagePathEdit").text().isEmpty());
        EXPECT_TRUE(run.form().pagePath.isEmpty());
        EXPECT_FALSE(next.isEnabled()) << c.file;
    }

    // A UTF-16 page is searched as text.
    const QString utf16 = run.site.Path(QStringLiteral("wide.html"));
    const QString wide = QStringLiteral("<html><body>TAVO-WEBFORM</body></html>");
    WriteBytes(utf16, QByteArray("\xFF\xFE") +
                          QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2));
    run.ChoosePage(utf16);
    EXPECT_EQ(run.form().pagePath, utf16);
    EXPECT_EQ(run.form().backupPath, run.site.Path(QStringLiteral("_wide.html")));

    const struct
    {
        const char* name;
        bool offered;
    } names[] = {
        {"tavoL1.php", true}, {"x.php", true}, {".php", false}, {"form.ph", false}, {"form.php3", true}};
    for (const auto& c : names) {
        Type(*run.wizard, "scriptNameEdit", QLatin1String(c.name));
        EXPECT_EQ(next.isEnabled(), c.offered) << c.name;
    }
    Type(*run.wizard, "scriptNameEdit", QStringLiteral("join.php"));
    Next(*run.wizard);
    EXPECT_EQ(run.form().scriptName, QStringLiteral("join.php"));
    EXPECT_EQ(run.form().scriptPath, run.site.Path(QStringLiteral("join.php")));
}

TEST(WebformWizard, FinishWaitsForAResultAddressThatCanBeOne)
{
    WizardRun run;
    run.Open();
    run.NextTo(WebformWizard::FilesPage);
    run.ChoosePage(run.site.Path(QStringLiteral("index.html")));
    run.NextTo(WebformWizard::OptionsPage);
    const struct
    {
        const char* address;
        bool offered;
    } cases[] = {
        {"http:", false},
        {"abcd", false},
        {"  abcd  ", false},
        {"a.htm", true},
        {"http://a.org", false},    // 12
        {"http://abcd.org", true},  // 15
        {"https://abc.org", false}, // 15
        {"https://abcd.org", true}, // 16
        {"   https://abcd.org   ", true},
    };
    for (const auto& c : cases) {
        Type(*run.wizard, "resultAddressEdit", QLatin1String(c.address));
        EXPECT_EQ(run.FinishOnOptions()->isEnabled(), c.offered) << c.address;
    }
    QLineEdit& result = Find<QLineEdit>(*run.wizard, "resultAddressEdit");
    result.setFocus();
    Find<QLineEdit>(*run.wizard, "fontFamilyEdit").setFocus();
    QTest::qWait(20);
    EXPECT_EQ(result.text(), QStringLiteral("https://abcd.org")) << "the blanks are removed";

    // An input width outside 5 to 100 is refused with the reason, and nothing is written.
    Type(*run.wizard, "inputSizeEdit", QStringLiteral("101"));
    run.FinishOnOptions()->click();
    EXPECT_EQ(run.wizard->currentId(), WebformWizard::OptionsPage);
    ASSERT_NE(run.LastBox(), nullptr);
    EXPECT_TRUE(run.LastBox()->text.contains(QStringLiteral("100")));
    EXPECT_FALSE(QFile::exists(run.site.Path(QStringLiteral("tavoL1.php"))));
}

TEST(WebformWizard, AnUnsubscribeOnlyFormShowsItsFieldsUntickedEachTime)
{
    WizardRun run;
    run.Open();
    run.NextTo(WebformWizard::FieldsPage);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(Find<QCheckBox>(*run.wizard, QStringLiteral("fieldBox%1").arg(n).toLatin1()).isChecked())
            << n;
    EXPECT_FALSE(Find<QCheckBox>(*run.wizard, "fieldBox4").isVisibleTo(run.wizard.get()))
        << "the list has three";
    const QCheckBox& address = Find<QCheckBox>(*run.wizard, "addressFieldBox");
    EXPECT_TRUE(address.isChecked());
    EXPECT_FALSE(address.isEnabled());

    Back(*run.wizard);
    Find<QRadioButton>(*run.wizard, "unsubscribeOnlyChoice").click();
    EXPECT_FALSE(Find<QLineEdit>(*run.wizard, "subscribeCaptionEdit").isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(*run.wizard, "unsubscribeCaptionEdit").isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(*run.wizard, "bothSubscribeCaptionEdit").isEnabled());
    Next(*run.wizard);
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(Find<QCheckBox>(*run.wizard, QStringLiteral("fieldBox%1").arg(n).toLatin1()).isChecked())
            << n;
    // The administrator may tick one; coming back to the page unticks it again.
    Find<QCheckBox>(*run.wizard, "fieldBox1").click();
    EXPECT_TRUE(run.form().fields[0].ticked);
    Next(*run.wizard);
    Back(*run.wizard);
    EXPECT_FALSE(Find<QCheckBox>(*run.wizard, "fieldBox1").isChecked());
    EXPECT_FALSE(run.form().fields[0].ticked);
    EXPECT_EQ(run.form().formType, gui::FormType::UnsubscribeOnly);
}

// After the page was chosen it may change on disk: Finish then tells what is wrong, writes nothing and
// stays on page 5, so that the administrator can mend the page and press Finish again.
TEST(WebformWizard, APageGoneOrWithoutItsPlaceholderAtFinishKeepsTheWizardOnPageFive)
{
    WizardRun run;
    const QString page = run.site.Path(QStringLiteral("index.html"));
    const QString script = run.site.Path(QStringLiteral("tavoL1.php"));
    run.Open();
    run.NextTo(WebformWizard::FilesPage);
    run.ChoosePage(page);
    run.NextTo(WebformWizard::OptionsPage);
    Type(*run.wizard, "resultAddressEdit", QStringLiteral("thanks.html"));

    QFile::remove(page);
    run.FinishOnOptions()->click();
    EXPECT_EQ(run.wizard->currentId(), WebformWizard::OptionsPage);
    ASSERT_NE(run.LastBox(), nullptr);
    EXPECT_EQ(run.LastBox()->severity, widgets::Severity::Error);
    EXPECT_EQ(run.LastBox()->caption, QStringLiteral("Error: Could not open file (READ)"));
    EXPECT_EQ(run.LastBox()->text, page);
    EXPECT_FALSE(QFile::exists(script));

    const QByteArray withoutForm = "<html><head><Title>TAVO-WEBFORM</Title></head><body>Soon</body></html>";
    WriteBytes(page, withoutForm);
    run.FinishOnOptions()->click();
    EXPECT_EQ(run.wizard->currentId(), WebformWizard::OptionsPage);
    EXPECT_EQ(run.LastBox()->caption, run.T(Text::WebformNoPlaceholderCaption));
    EXPECT_TRUE(ReadBytes(page) == withoutForm);
    EXPECT_FALSE(QFile::exists(run.site.Path(QStringLiteral("_index.html"))));
    EXPECT_FALSE(QFile::exists(script));

    WriteBytes(page, kPage);
    run.FinishOnOptions()->click();
    EXPECT_EQ(run.wizard->currentId(), WebformWizard::SummaryPage);
    EXPECT_TRUE(QFile::exists(script));
}

// What a previous run left in the state does not reach the result page: it starts from the same values
// each run, and keeps what was typed there when the administrator goes back a page and returns.
TEST(WebformWizard, TheResultPageStartsAfreshEachRunAndKeepsWhatWasTypedWithinIt)
{
    WizardRun run;
    gui::WebformState& left = run.form();
    left.resultAddress = QStringLiteral("https://old.example/thanks.html");
    left.layout = gui::FormLayout::Stacked;
    left.inputSize = 40;
    left.fontFamily = QStringLiteral("Courier");
    left.fontSize = QStringLiteral("14px");

    run.Open();
    run.NextTo(WebformWizard::FilesPage);
    run.ChoosePage(run.site.Path(QStringLiteral("index.html")));
    run.NextTo(WebformWizard::OptionsPage);
    const struct
    {
        const char* edit;
        const char* first;
        const char* typed;
    } edits[] = {
        {"resultAddressEdit", "", "thanks.html"},
        {"inputSizeEdit", "20", "30"},
        {"fontFamilyEdit", "Arial", "Verdana"},
        {"fontSizeEdit", "11px", "13px"},
    };
    EXPECT_TRUE(Find<QRadioButton>(*run.wizard, "tableLayoutChoice").isChecked());
    for (const auto& c : edits) {
        EXPECT_EQ(Find<QLineEdit>(*run.wizard, c.edit).text(), QLatin1String(c.first)) << c.edit;
        Type(*run.wizard, c.edit, QLatin1String(c.typed));
    }
    Find<QRadioButton>(*run.wizard, "stackedLayoutChoice").click();

    Back(*run.wizard);
    Next(*run.wizard);
    ASSERT_EQ(run.wizard->currentId(), WebformWizard::OptionsPage);
    for (const auto& c : edits)
        EXPECT_EQ(Find<QLineEdit>(*run.wizard, c.edit).text(), QLatin1String(c.typed)) << c.edit;
    EXPECT_TRUE(Find<QRadioButton>(*run.wizard, "stackedLayoutChoice").isChecked());
    EXPECT_TRUE(run.FinishOnOptions()->isEnabled());
}

class WebformPages : public ::testing::TestWithParam<Language>
{};

// Every page worded in both languages with access keys of its own, none also taken by a button of the
// wizard shown with it, and a picture of each for a look.
TEST_P(WebformPages, AreWordedInEitherLanguageWithAccessKeysOfTheirOwn)
{
    WizardRun run(GetParam());
    run.list.ext.fieldCount = 15;
    for (int n = 4; n <= 15; ++n)
        run.list.ext.fieldNames << QStringLiteral("FIELD%1").arg(n);
    EXPECT_TRUE(QFile::exists(run.world.state->programFolder() + run.T(Text::WebformHelpPage)))
        << "the help button opens no page";
    run.Open();
    run.wizard->resize(run.wizard->minimumSize());
    const QString language = GetParam() == Language::English ? QStringLiteral("en") : QStringLiteral("de");
    const QString shots = QStringLiteral("/tmp/shots-webform");
    QDir().mkpath(shots);
    for (int id = WebformWizard::IntroPage; id <= WebformWizard::SummaryPage; ++id) {
        if (id > WebformWizard::IntroPage) {
            if (id == WebformWizard::OptionsPage + 1)
                run.FinishOnOptions()->click();
            else
                Next(*run.wizard);
        }
        if (id == WebformWizard::FilesPage)
            run.ChoosePage(run.site.Path(QStringLiteral("index.html")));
        if (id == WebformWizard::OptionsPage)
            Type(*run.wizard, "resultAddressEdit", QStringLiteral("https://www.example.com/thanks.html"));
        ASSERT_EQ(run.wizard->currentId(), id);
        QWizardPage& page = *run.wizard->currentPage();
        EXPECT_FALSE(page.title().isEmpty()) << id;
        QStringList buttons;
        for (const QWizard::WizardButton which :
             {QWizard::BackButton, QWizard::NextButton, QWizard::CommitButton, QWizard::FinishButton,
              QWizard::CancelButton, QWizard::HelpButton})
            if (run.wizard->button(which)->isVisible())
                buttons << run.wizard->button(which)->text();
        ExpectAccessKeysOfItsOwn(page, false, buttons);
        QTest::qWait(20);
        run.wizard->grab().save(QStringLiteral("%1/webform-%2-%3.png").arg(shots, language).arg(id));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WebformPages, ::testing::Values(Language::English, Language::German));

} // namespace
} // namespace calvetta::testing
