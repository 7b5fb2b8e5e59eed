// The web form wizard: the six pages around one list, with help on every page.
#pragma once

#include "gui/shell/app_state.h"
#include "gui/webform/webform_state.h"
#include "storage/list_record.h"

#include <QWizard>

namespace calvetta::gui {

class WebformWizard : public QWizard
{
    Q_OBJECT

public:
    enum PageId
    {
        IntroPage,
        TypePage,
        FieldsPage,
        FilesPage,
        OptionsPage,
        SummaryPage,
    };

    // The script is first named after the list: "tavo", its LISTID, ".php". The page is chosen with
    // the program's file choosers.
    WebformWizard(AppState& state, WebformState& form, const storage::CListRecord& list,
                  QWidget* parent = nullptr);
};

} // namespace calvetta::gui
