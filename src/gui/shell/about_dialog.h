// The About box: the product and its version, a short text, a link into the manual, and the choice of
// the user interface's language, which is stored at once and takes effect at the next start.
#pragma once

#include "gui/shell/app_state.h"

#include <QDialog>

class QComboBox;

namespace calvetta::gui {

class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    AboutDialog(AppState& state, QWidget* parent);

    // The languages offered, as their files are named without ".txt".
    static const QStringList& Languages();

private:
    void SelectCurrentLanguage();
    void OnLanguageChange(int index);

    AppState& m_state;
    QComboBox* m_language = nullptr;
};

} // namespace calvetta::gui
