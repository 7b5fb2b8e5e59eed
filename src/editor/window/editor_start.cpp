#include "editor/window/editor_start.h"

#include "editor/design/template_gallery.h"
#include "editor/sending/schedule_dialog.h"
#include "editor/window/main_window.h"
#include "platform/database/connection.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "storage/stored_connect_string.h"
#include "texts/editor_texts.h"
#include "widgets/fonts.h"
#include "widgets/icon_theme.h"
#include "widgets/language_start.h"
#include "widgets/logo.h"

#include <QApplication>

namespace calvetta::editor {

namespace {

const QString kTavoSection = QStringLiteral("TAVO");

// The lengths the main program writes at most.
constexpr int kLongestLanguage = 1024;
constexpr int kLongestDataFolder = 1024;
constexpr int kLongestDatabaseLink = 16000;

// Fewer characters after a switch are no file name: "-SEND a.ms" opens the dialog without a file.
constexpr int kShortestArgument = 6;

struct Switch
{
    QLatin1String word;
    StartMode mode;
};

// In the order they are looked for; "-TEMPLATE" also stands for "-TEMPLATES".
const Switch kSwitches[] = {
    {QLatin1String("-SEND"), StartMode::Schedule}, {QLatin1String("-MSG"), StartMode::NoList},
    {QLatin1String("-VIEW"), StartMode::View},     {QLatin1String("-TEMPLATE"), StartMode::TemplateGallery},
    {QLatin1String("-HTML"), StartMode::HtmlFile},
};

QString ArgumentFrom(const QString& line, qsizetype start)
{
    if (line.size() - start < kShortestArgument)
        return {};
    return line.mid(start).trimmed();
}

EditorFonts DesktopFonts()
{
    using widgets::FontRole;
    using widgets::RoleFont;
    return {RoleFont(FontRole::Header), RoleFont(FontRole::Link), RoleFont(FontRole::Text),
            RoleFont(FontRole::Text),   RoleFont(FontRole::Text), RoleFont(FontRole::List)};
}

// An unreadable list table is not reported: the list box stays empty, and saving then asks for a list.
void LoadLists(EditorContext& context)
{
    context.lists.FreeAll();
    try {
        const std::unique_ptr<db::Connection> database = db::Connection::Open(context.connectString);
        if (database)
            context.lists.LoadAll(*database, context.localSettingsPath, storage::ListLoadOptions::Editor());
    } catch (const db::DatabaseError&) {
        context.lists.FreeAll();
    }
}

// Puts the message or the HTML file of the command line into the new window.
void OpenArgument(EditorSession& session, const StartRequest& request)
{
    if (request.argument.isEmpty())
        return;
    if (request.mode == StartMode::HtmlFile) {
        BuildFromTemplate(session.workspace, request.argument, false, false);
        return;
    }
    session.workspace.messagePath = request.argument;
    session.window->LoadMessage();
}

} // namespace

StartRequest ChooseStartMode(const QStringList& arguments)
{
    QString line = arguments.join(QLatin1Char(' '));
    line.remove(QLatin1Char('"'));
    const QString upper = line.toUpper();
    for (const Switch& each : kSwitches) {
        if (!upper.startsWith(each.word))
            continue;
        if (each.mode == StartMode::TemplateGallery)
            return {each.mode, {}};
        return {each.mode, ArgumentFrom(line, each.word.size() + 1)};
    }
    return {StartMode::Draft, ArgumentFrom(line, 0)};
}

EditorSession::EditorSession(storage::LanguageTexts& texts, widgets::Dialogs& dialogs,
                             widgets::FileDialogs& files)
    : context(texts, dialogs, files), workspace(context)
{}

EditorSession::~EditorSession() = default;

bool ReadEditorSettings(EditorContext& context)
{
    const Profile local(context.localSettingsPath);
    context.dataFolder =
        WithTrailingSlash(local.ReadString(kTavoSection, QStringLiteral("DATADIR"), {}, kLongestDataFolder));
    context.connectString = storage::ReadDatabaseLink(context.localSettingsPath, kLongestDatabaseLink);
    context.fonts = DesktopFonts();
    if (context.dataFolder.isEmpty())
        return false;
    LoadLists(context);
    return true;
}

EditorStart StartEditor(const QStringList& arguments, widgets::Dialogs& dialogs, widgets::FileDialogs& files,
                        const QString& programFolder)
{
    widgets::UseIconTheme();
    QApplication::setWindowIcon(widgets::LogoIcon());
    const QString folder = programFolder.isEmpty() ? ProgramFolder() : programFolder;
    const StartRequest request = ChooseStartMode(arguments.mid(1));
    if (request.mode == StartMode::Schedule) {
        // The dialog reads the settings and the language itself.
        return {nullptr, RunSchedulingDialog(folder, LocalSettingsPath(), request.argument, dialogs)
                             ? 0
                             : kStartRefused};
    }

    auto session = std::make_unique<EditorSession>(storage::LanguageStrings(), dialogs, files);
    EditorContext& context = session->context;
    context.programFolder = folder;
    context.localSettingsPath = LocalSettingsPath();
    context.messageMode = request.mode == StartMode::NoList;
    context.viewMode = request.mode == StartMode::View;

    const QString language =
        Profile(context.localSettingsPath)
            .ReadString(kTavoSection, QStringLiteral("LANG"),
                        QString::fromLatin1(widgets::kEnglishLanguageFile), kLongestLanguage);
    if (!widgets::LoadLanguage(context.texts, folder, language, dialogs))
        return {nullptr, kStartRefused};
    widgets::UseToolkitLanguage(language);
    if (!ReadEditorSettings(context)) {
        dialogs.ShowError(nullptr, context.texts[Text::StartCaption], context.texts[Text::DataFolderMissing]);
        return {nullptr, kStartRefused};
    }

    std::optional<TemplateChoice> choice;
    if (request.mode == StartMode::TemplateGallery) {
        choice = RunTemplateGallery(context, false, nullptr);
        if (!choice)
            return {};
        context.htmlSourceMode = choice->sourceMode;
    }

    session->window = std::make_unique<MainWindow>(session->workspace);
    if (choice)
        BuildFromTemplate(session->workspace, choice->file, choice->unsubscribeBlock, choice->infoBlock);
    else
        OpenArgument(*session, request);
    session->window->show();
    session->window->raise();
    session->window->activateWindow();
    // An imported HTML file shows as modified: it is not yet a saved message.
    if (request.mode != StartMode::HtmlFile)
        context.ClearModified();
    return {std::move(session), 0};
}

int RunEditorProgram(const QStringList& arguments, widgets::Dialogs& dialogs, widgets::FileDialogs& files)
{
    EditorStart start = StartEditor(arguments, dialogs, files);
    if (!start.session)
        return start.exitCode;
    return QApplication::exec();
}

} // namespace calvetta::editor
