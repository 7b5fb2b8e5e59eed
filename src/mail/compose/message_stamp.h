// What every outgoing message is stamped with just before it leaves: its Message-ID and its mailer
// name (X-Mailer), and the host name that the HELO greeting and the Message-ID share.
#pragma once

#include <functional>

#include <QString>

namespace calvetta::storage {
struct CListRecord;
}

namespace calvetta::mail {

// The machine's host name, empty when it cannot be had.
QString ComputerHostName();

// A host name from a setting: trimmed; empty or exactly "auto" means the computer's name; only letters,
// digits, "." and "-" are kept; "MyComputer" when nothing remains.
QString HostNameFor(const QString& setting, const QString& computerName);

// "<LOW.HIGH@host>": the local time as 100-nanosecond intervals since 1601, its low and high 32 bits
// in upper-case hexadecimal. Within a process no two are alike, however fast they are asked for: one
// asked within the same interval as the last takes the next interval.
QString NewMessageId(const QString& hostPart);

// The X-Mailer name for a setting: empty gives "TAVO"; "none" nothing; "random" a new made-up name;
// "listname" and "friendlyname" the list's names with only letters, digits, blanks and ".()[]-" kept
// (each keyword in its lower-case, upper-case and capitalised form only; anything else is the name
// itself). A name holding "outl", "thunder", "eudo", "window" or "tavoki" in any case gives nothing.
QString MailerNameFor(const QString& setting, const storage::CListRecord* list,
                      const std::function<QString()>& randomName);
QString MailerNameFor(const QString& setting, const storage::CListRecord* list);

// A made-up mailer name of one to four syllables, an optional suffix such as " Mailer" and an optional
// version such as " v3.2". `draw(n)` gives a uniform number from 0 to n-1.
QString RandomMailerName(const std::function<int(int)>& draw);
// The same from a generator seeded anew from the time since the system started.
QString RandomMailerName();

} // namespace calvetta::mail
