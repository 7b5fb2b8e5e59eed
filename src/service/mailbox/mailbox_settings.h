// The settings that a synchronisation pass reads afresh at its start from config9.brenik: how messages are
// stamped, how returned mail is recognised and what is done about it, and the limits of one mailbox read.
// The defaults are the service's own; the main program shows some keys with other defaults.
#pragma once

#include "service/mailing/mailing_run.h"

#include <array>

#include <QString>

namespace calvetta::service {

struct ReturnedMailSettings
{
    static constexpr int kPatterns = 20;

    std::array<QString, kPatterns> from;    // FROM0..FROM19: sender patterns of the keyword detector
    std::array<QString, kPatterns> subject; // SUBJECT0..SUBJECT19: its subject patterns
    QString remove = QStringLiteral("0");   // REMOVE "1": a returned member of a regular list is deleted
    QString detect = QStringLiteral("1");   // DETECT "0": no returned-mail detection at all
    QString filter;                         // FILTER "1": the keyword detector is on
    // The kind switches: "1" acts on (or, for the last two, logs) that kind of returned mail.
    QString hardBounce, softBounce, generalBounce, mailBlock, challenge;
    QString autoReply, transient;

    bool DetectionOn() const { return detect != QLatin1String("0"); }
    // True when all seven kind switches are empty texts ("0" is not empty): the classifier is not asked.
    bool NoKindSwitch() const;
};

struct MailboxSettings
{
    // MESSAGEID, XMAILER, HELOHOSTNAME and EXTMAXCON (responses over one SMTP connection) of section
    // TAVO, read as a mailing reads them; RETRY is a mailing's alone.
    MailingSettings mailing;
    int maxMessages = 0;           // TAVO MAXPOP: messages read from one mailbox in a pass, 0 all
    int archive = 0;               // TAVO ARCHIVE 1: keep the source of subscribe mail
    ReturnedMailSettings returned; // section RETURNED

    // Missing files, sections or keys give the defaults; texts are read to at most 1024 characters.
    static MailboxSettings Load(const QString& sharedSettingsPath);
};

} // namespace calvetta::service
