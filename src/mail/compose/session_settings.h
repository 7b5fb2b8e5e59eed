// What a mail session gives the kit for a list: the SMTP mode's host, credentials and transport, the
// mailbox, the HELO name and the time-outs.
#pragma once

#include <QString>

namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::mail {

// What Init gives the kit, worked out from the list alone so that a test can read it.
struct SessionSettings
{
    QString heloName;
    bool pickupFolder = false; // SMTP mode 4: no SMTP host, user or password
    QString smtpHost;
    int smtpPort = 0; // 0: the kit's default
    QString smtpUser, smtpPassword;
    bool smtpSsl = false, startTls = false;
    QString popHost;
    int popPort = 0;
    QString popUser, popPassword;
    bool popSsl = false;
    int timeoutSeconds = 0; // both the connect and the read time-out
};

// The settings of a session for the list (nullptr: only the HELO name is set). The HELO name follows
// HostNameFor; a mailing (`sending`) runs under the list's SMTP time-out, a synchronisation pass, its
// responses included, under the mailbox time-out.
SessionSettings SessionSettingsFor(const storage::CListRecord* list, const QString& heloName, bool sending,
                                   const QString& computerName);

} // namespace calvetta::mail
