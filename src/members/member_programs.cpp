#include "members/member_programs.h"

#include "members/viewer_window.h"
#include "texts/members_texts.h"
#include "widgets/icon_theme.h"
#include "widgets/logo.h"

#include <QApplication>

namespace calvetta::members {

namespace {

const QString kConditionMark = QStringLiteral("***");
constexpr int kViewerTabs = 4;

// The run's common start: the texts, then the command line, then the database and the lists.
std::unique_ptr<MemberSession> Start(const QString& programFolder, widgets::Dialogs& dialogs,
                                     bool argumentsRead, Text usage)
{
    widgets::UseIconTheme();
    QApplication::setWindowIcon(widgets::LogoIcon());
    storage::LanguageTexts& texts = storage::LanguageStrings();
    QString folder = programFolder;
    const storage::ProgramSettings settings = ReadSettings();
    if (!LoadTexts(texts, folder, settings, dialogs))
        return nullptr;
    if (!argumentsRead) {
        dialogs.ShowError(nullptr, texts[Text::ProgramCaption], texts[usage]);
        return nullptr;
    }
    return OpenSession(folder, settings, texts, dialogs);
}

} // namespace

std::optional<ViewerRequest> ParseViewerArguments(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return std::nullopt;
    const QString tabSwitch = arguments[0].toUpper();
    if (!tabSwitch.startsWith(QLatin1String("-TAB")) || tabSwitch.size() != 5)
        return std::nullopt;
    const int tab = tabSwitch.back().digitValue();
    if (tab < 0 || tab >= kViewerTabs)
        return std::nullopt;
    const QString selection = arguments.mid(1).join(QLatin1Char(' '));
    ViewerRequest request;
    request.tab = static_cast<ViewerTab>(tab);
    const qsizetype mark = selection.indexOf(kConditionMark);
    request.table = (mark < 0 ? selection : selection.left(mark)).trimmed();
    if (mark >= 0)
        request.condition = selection.mid(mark + kConditionMark.size()).trimmed();
    if (request.table.isEmpty())
        return std::nullopt;
    return request;
}

std::optional<TransferRequest> ParseTransferArguments(const QStringList& arguments)
{
    if (arguments.size() != 2 || arguments[1].trimmed().isEmpty())
        return std::nullopt;
    const QString direction = arguments[0].toUpper();
    TransferRequest request;
    if (direction == QLatin1String("-IMPORT"))
        request.direction = TransferDirection::Import;
    else if (direction == QLatin1String("-EXPORT"))
        request.direction = TransferDirection::Export;
    else
        return std::nullopt;
    request.listId = arguments[1].trimmed();
    return request;
}

int RunViewerProgram(const QStringList& arguments, widgets::Dialogs& dialogs, const QString& programFolder)
{
    const std::optional<ViewerRequest> request = ParseViewerArguments(arguments);
    const std::unique_ptr<MemberSession> session =
        Start(programFolder, dialogs, request.has_value(), Text::ViewerUsage);
    if (!session)
        return kStartRefused;
    const storage::CListRecord* list = session->FindByMemberTable(request->table);
    if (!list) {
        session->Refuse(session->texts.Format(Text::UnknownMemberTable, {request->table}));
        return kStartRefused;
    }
    std::unique_ptr<db::Connection> outside;
    if (IsLinkedList(*list)) {
        outside = OpenOutside(*session, *list);
        if (!outside)
            return kStartRefused;
    }
    // A condition that cannot be used is refused before any window opens.
    const auto checked =
        MemberPages::Make(*list, request->tab, request->condition, *session->database, outside.get());
    if (const auto* refused = std::get_if<MemberPages::Refusal>(&checked)) {
        session->Refuse(session->texts.Format(Text::ConditionRefused, {refused->reason}));
        return kStartRefused;
    }
    ViewerWindow window(*session, *list, request->tab, request->condition, outside.get());
    window.exec();
    return 0;
}

int RunTransferProgram(const QStringList& arguments, widgets::Dialogs& dialogs, widgets::FileDialogs& files,
                       const QString& programFolder)
{
    const std::optional<TransferRequest> request = ParseTransferArguments(arguments);
    const std::unique_ptr<MemberSession> session =
        Start(programFolder, dialogs, request.has_value(), Text::TransferUsage);
    if (!session)
        return kStartRefused;
    const storage::CListRecord* list = session->lists.FindLast(request->listId);
    if (!list) {
        session->Refuse(session->texts.Format(Text::UnknownList, {request->listId}));
        return kStartRefused;
    }
    const bool linked = IsLinkedList(*list);
    if (linked && request->direction == TransferDirection::Import) {
        session->Refuse(session->texts[Text::FaultLinkedList]);
        return kStartRefused;
    }
    std::unique_ptr<db::Connection> outside;
    if (linked) {
        outside = OpenOutside(*session, *list);
        if (!outside)
            return kStartRefused;
    }
    TransferWindow window(*session, *list, request->direction, files, outside.get());
    window.exec();
    return 0;
}

} // namespace calvetta::members
