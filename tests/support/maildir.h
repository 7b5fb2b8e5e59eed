// Mail put into and read out of a maildir as files, the way Dovecot keeps it, for tests that must see
// what a server holds without asking the server.
#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace calvetta::testing {

// Writes the message into tmp/ and moves it into new/ whole, as a delivery agent does; `prepare` sees the
// file before the move (to give it to the mail user). Dovecot sorts new files by the time in their
// names, so each delivery is named later than the last.
void DeliverToMaildir(const QString& maildir, const QByteArray& message,
                      const std::function<void(const QString& file)>& prepare = {});

// The messages of a maildir (cur/ and new/) in the order that Dovecot gave them: by UID where it has given
// one, else by the time in the file name.
std::vector<QByteArray> ReadMaildir(const QString& maildir);

} // namespace calvetta::testing
