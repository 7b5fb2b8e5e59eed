#include "gui/shell/menu_table.h"

namespace calvetta::gui {

namespace {

using C = Command;
using T = Text;

constexpr MenuEntry kMenu[] = {
    {0, C::OpenServiceLogfile, T::MenuOpenServiceLog, "text-x-generic"},
    {0, C::ExploreServiceLogfiles, T::MenuExploreServiceLogs, "folder-open"},
    {0, C::ClearSpoolFiles, T::MenuClearSpool, "edit-clear"},
    {0, C::ExploreDataDirectory, T::MenuExploreDataDirectory, "folder", false, true},
    {0, C::ProgramOptions, T::MenuProgramOptions, "configure", false, true},
    {0, C::UpdateManager, T::MenuUpdateManager, "system-software-update"},
    {0, C::Exit, T::MenuExit, "application-exit", false, true},
    {1, C::StartService, T::MenuStartService, "media-playback-start"},
    {1, C::StopService, T::MenuStopService, "media-playback-stop"},
    {1, C::Synchronize, T::MenuSynchronize, "view-refresh", false, true},
    {2, C::NewMemberList, T::MenuNewMemberList, "list-add"},
    {2, C::ListSettings, T::MenuListSettings, "configure"},
    {2, C::DeleteList, T::MenuDeleteList, "edit-delete"},
    {2, C::EditListMembers, T::MenuEditListMembers, "system-users", false, true},
    {2, C::EditSubscribers, T::MenuEditSubscribers, "list-add-user"},
    {2, C::EditUnsubscribers, T::MenuEditUnsubscribers, "list-remove-user"},
    {2, C::EditReturned, T::MenuEditReturned, "mail-mark-junk"},
    {2, C::ImportMembers, T::MenuImportMembers, "document-import", false, true},
    {2, C::ExportMembers, T::MenuExportMembers, "document-export"},
    {2, C::WebformGenerator, T::MenuWebformGenerator, "text-html", false, true},
    {3, C::SendMessageNow, T::MenuSendMessageNow, "mail-send"},
    {3, C::CancelMessage, T::MenuCancelMessage, "dialog-cancel"},
    {4, C::ShowReport, T::MenuShowReport, "document-preview"},
    {4, C::DeleteReport, T::MenuDeleteReport, "edit-delete"},
    {4, C::RetryUnsent, T::MenuRetryUnsent, "mail-queue"},
    {4, C::CustomizeReportDraft, T::MenuCustomizeReportDraft, "document-edit", false, true},
    {5, C::ShowDetails, T::MenuShowDetails, "view-statistics"},
    {6, C::NewAccount, T::MenuNewAccount, "contact-new"},
    {6, C::AccountSettings, T::MenuAccountSettings, "configure"},
    {6, C::DeleteAccount, T::MenuDeleteAccount, "edit-delete"},
    {6, C::EditInitialMessage, T::MenuEditInitialMessage, "mail-message-new", false, true},
    {6, C::EditConfirmationMessage, T::MenuEditConfirmationMessage, "mail-message-new"},
    {6, C::EditReportMessage, T::MenuEditReportMessage, "mail-message-new"},
    {7, C::NewMessage, T::MenuNewMessage, "mail-message-new"},
    {7, C::MessageTemplates, T::DraftsPanelTemplates, "document-new-from-template"},
    {7, C::EditMessage, T::MenuEditMessage, "document-edit", false, true},
    {7, C::DeleteMessage, T::MenuDeleteMessage, "edit-delete"},
    {7, C::SendMessage, T::MenuSendMessage, "mail-send"},
    {7, C::TrackingHowTo, T::MenuTrackingHowTo, "help-contents", true},
    {7, C::ClickTrackingHelp, T::MenuClickTracking, "help-contents", true},
    {7, C::OpenTrackingHelp, T::MenuOpenTracking, "help-contents", true},
    {7, C::AnalyticsHelp, T::MenuAnalyticsHelp, "help-contents", true},
    {8, C::HelpAndSupport, T::MenuHelpAndSupport, "help-browser"},
    {8, C::UserManual, T::MenuUserManual, "help-contents"},
    {8, C::About, T::MenuAbout, "help-about", false, true},
};

} // namespace

std::span<const MenuEntry> MenuTable()
{
    return kMenu;
}

} // namespace calvetta::gui
