// One run of the test message, without a window: the message personalised with the first member's values
// when asked, composed for the test address and delivered the way the list's mailings go out (SMTP,
// POP before SMTP, or a file in the pickup folder). Every step is reported as a log line; the texts of
// the lines are the system's own, but for the few that the language file gives.
#pragma once

#include "storage/language.h"
#include "storage/list_record.h"
#include "storage/message_file.h"

#include <functional>

#include <QString>

namespace calvetta::editor {

struct TestSending
{
    storage::CListRecord list;
    storage::CTmsgMessage message; // as loaded; every run personalises a copy of its own
    QString localSettingsPath;     // the data folder and the mail settings are read afresh at each run
    QString systemConnect;         // DBLINK, where a list with its own member table keeps its members
};

// An address the test can go to: it holds "@" and none of the characters that would make it several
// addresses or break its quoting (semicolon, comma, angle brackets, quotes, blank). Trim it first.
bool AcceptableTestAddress(const QString& address);

// Runs the test to `to` and returns when it has ended, handing each log line to `log` as it comes.
// Every run that reaches the delivery ends with an empty line and "Ready". Runs on any thread: it
// touches nothing but its arguments, the scratch files under the data folder's send/ and the network.
void RunTestSending(const TestSending& setup, const QString& to, bool fillFromFirst,
                    const storage::LanguageTexts& texts, const std::function<void(const QString&)>& log);

} // namespace calvetta::editor
