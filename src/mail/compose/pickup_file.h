// Pickup-folder files: in SMTP mode 4 a list sends nothing itself, and each message is dropped as a file
// into a folder from which a local mail server collects it. The file is the envelope (sender and one
// recipient, one line each) followed by the message in its standard form.
#pragma once

#include <QString>

namespace calvetta::mail {

// A new file name in the folder: "<folder>/TAVO-<uuid>.eml", the folder with or without its trailing
// slash. Empty for an empty folder, since no pickup folder is configured: nothing may be written then.
QString PickupFileName(const QString& folder);

// Writes "x-sender: <sender>", "x-receiver: <recipient>" (trimmed; a line end in either becomes a blank)
// and the saved message made standard (MakeStandardMail), every line ending in CR LF. The file appears
// under its name only when complete, so the mail server never collects half a message. False for an
// empty recipient or pickup path, an unreadable saved message or a file that cannot be written.
bool WritePickupFile(const QString& savedMessage, const QString& pickupFile, const QString& sender,
                     const QString& recipient);

} // namespace calvetta::mail
