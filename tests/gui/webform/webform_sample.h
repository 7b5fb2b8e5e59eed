// A web form as a test fills it in: a list with three custom fields, every caption and label chosen,
// and the page, script and backup in a private folder.
#pragma once

#include "gui/webform/form_block.h"
#include "gui/webform/webform_state.h"
#include "storage/list_record.h"
#include "support/temp_folder.h"

namespace calvetta::testing {

inline storage::CListRecord SampleList()
{
    storage::CListRecord list;
    list.main.identifier = QStringLiteral("L1");
    list.main.address = QStringLiteral("jazz@example.org");
    list.subscribeKeyword = QStringLiteral("subscribe");
    list.removeKeyword = QStringLiteral("remove");
    list.ext.fieldCount = 3;
    list.ext.fieldNames = {QStringLiteral("NAME"), QStringLiteral("CITY"), QStringLiteral("AGE")};
    return list;
}

// The form for `list`, its files in `folder`: the page is index.html.
inline gui::WebformState SampleForm(const storage::CListRecord& list, const TempFolder& folder)
{
    gui::WebformState form;
    form.subscribeCaption = QStringLiteral("Join");
    form.unsubscribeCaption = QStringLiteral("Leave");
    form.bothSubscribeCaption = QStringLiteral("Join us");
    form.bothUnsubscribeCaption = QStringLiteral("Leave us");
    form.addressLabel = QStringLiteral("E-mail");
    for (int i = 0; i < list.ext.fieldCount; ++i)
        form.fields[i] = {true, list.ext.fieldNames[i], list.ext.fieldNames[i].toLower()};
    form.pageFolder = folder.Path();
    form.pagePath = folder.Path(QStringLiteral("index.html"));
    form.backupPath = folder.Path(QStringLiteral("_index.html"));
    form.scriptName = QStringLiteral("join.php");
    form.scriptPath = folder.Path(QStringLiteral("join.php"));
    form.resultAddress = QStringLiteral("https://www.example.org/thanks.html");
    return form;
}

inline gui::CreditLinks SampleCredit()
{
    return {QStringLiteral("https://maker.example/"), QStringLiteral("https://maker.example/lists"),
            QStringLiteral("Lists")};
}

} // namespace calvetta::testing
