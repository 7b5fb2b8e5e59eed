#include "mail/compose/session_settings.h"

#include "mail/compose/message_stamp.h"
#include "storage/list_record.h"

namespace calvetta::mail {

using storage::SmtpMode;

SessionSettings SessionSettingsFor(const storage::CListRecord* list, const QString& heloName, bool sending,
                                   const QString& computerName)
{
    SessionSettings settings;
    settings.heloName = HostNameFor(heloName, computerName);
    if (!list)
        return settings;

    const auto mode = static_cast<SmtpMode>(list->smtp.mode);
    settings.pickupFolder = mode == SmtpMode::PickupFolder;
    // In pickup mode the server setting names the folder, and nothing goes over the network.
    if (!settings.pickupFolder)
        settings.smtpHost = list->smtp.server;
    settings.smtpPort = list->smtp.port;
    if (mode != SmtpMode::PopBeforeSmtp && !settings.pickupFolder) {
        settings.smtpUser = list->smtp.user;
        settings.smtpPassword = list->smtp.password;
    }
    settings.smtpSsl = mode == SmtpMode::Ssl;
    settings.startTls = mode == SmtpMode::StartTls;

    settings.popHost = list->pop.server;
    settings.popPort = list->pop.port;
    settings.popUser = list->pop.user;
    settings.popPassword = list->pop.password;
    settings.popSsl = list->pop.ssl;

    settings.timeoutSeconds = sending ? list->smtp.timeout : list->pop.timeout;
    return settings;
}

} // namespace calvetta::mail
