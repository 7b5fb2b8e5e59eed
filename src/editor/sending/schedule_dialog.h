// The editor's send mode: the "Send Message" dialog that hands one saved message copy over to the
// service as a scheduled mailing of its list, at once or at a chosen time, to all members or to a
// subset, and then ends the program.
#pragma once

#include "editor/scheduling_start.h"
#include "editor/subset_choices.h"
#include "editor/window/editor_context.h"
#include "widgets/dialogs.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace calvetta::editor {

// Shows the dialog for the message copy at `messagePath` and returns when it closes. It reads the
// settings and the language itself. False when the language file is missing or damaged (the user has
// been told): the program then ends with -1; a refusal told to the user still counts as a run.
bool RunSchedulingDialog(const QString& programFolder, const QString& localSettingsPath,
                         const QString& messagePath, widgets::Dialogs& dialogs);

// The dialog on a scheduling that StartScheduling found. OK hands the mailing over and closes; a
// refused condition or a failed hand-over is told and leaves the dialog open with nothing written.
class ScheduleDialog : public QDialog
{
    Q_OBJECT
public:
    ScheduleDialog(EditorContext& context, SchedulingStart& start, QWidget* parent = nullptr);

private:
    void ShowWhen();
    void ShowRecipients();
    void FillChoices();
    void OpenSubsetBuilder();
    void ResetChoices();
    void HandOver();

    EditorContext& m_context;
    SchedulingStart& m_start;
    const QDateTime m_openedAt; // the due time of a mailing sent at once
    SubsetChoices m_choices;

    QLineEdit* m_description = nullptr;
    QRadioButton* m_sendNow = nullptr;
    QRadioButton* m_later = nullptr;
    QDateEdit* m_day = nullptr;
    QTimeEdit* m_time = nullptr;
    QRadioButton* m_allMembers = nullptr;
    QRadioButton* m_subset = nullptr;
    QPushButton* m_builder = nullptr;
    QPushButton* m_reset = nullptr;
    QComboBox* m_subsetBox = nullptr;
};

} // namespace calvetta::editor
