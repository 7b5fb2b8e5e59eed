// The report page of a finished mailing: the administrator's template default/report9.html with its
// "##NAME##" placeholders replaced by the mailing's figures, written as send/<TASKID>.htm and shown with
// the desktop's handler. Every value is HTML-escaped on its way into the page, because a subject, a
// description or a client's name can come from outside (a client's mail, say).
#pragma once

#include "platform/database/connection.h"
#include "storage/list_chain.h"
#include "storage/records.h"

#include <QString>

namespace calvetta::gui {

// The page for the task. `list` is null when the mailing's list is gone, and then "##LISTNAME##" and
// "##SEND_MODE##" stay in the page; `client` (its address plain) is null when a client's row is gone, and
// then the three client placeholders stay. A mailing without client names the product. Trailing white space
// is dropped, and so is a first character that is not "<" (a byte-order mark, typically).
QString BuildReportPage(const QString& templateText, const storage::TaskRow& task,
                        const storage::CListRecord* list, const storage::UserRow* client);

QString ReportTemplatePath(const QString& dataFolder);
QString ReportPagePath(const QString& dataFolder, const QString& taskId);

// Reads the template and the mailing's rows and writes its page (UTF-8 without a mark, CR LF).
struct WrittenReportPage
{
    enum class Outcome
    {
        Written,
        NoTemplate,  // missing or unreadable
        NoMailing,   // the row is gone or the table cannot be read
        NotWritable, // the page file could not be replaced; an older page stays
    };
    Outcome outcome = Outcome::NoMailing;
    QString path;
    storage::TaskRow task;
    QString listText; // the list's name, or `missing` when the list is gone
};
WrittenReportPage WriteReportPage(db::Connection& connection, storage::CListChain& lists,
                                  const QString& dataFolder, const QString& taskId, const QString& missing);

} // namespace calvetta::gui
