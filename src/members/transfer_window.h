// ferrant's window: the file to import from or export to, chosen through the file choosers, a
// progress bar while the work runs, and what came of it, with every line that an import passed over.
#pragma once

#include "members/member_session.h"
#include "members/member_transfer.h"
#include "widgets/file_dialogs.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace calvetta::members {

enum class TransferDirection
{
    Import,
    Export,
};

class TransferWindow : public QDialog
{
    Q_OBJECT

public:
    // `outside` is a linked list's own database for an export, else null.
    TransferWindow(MemberSession& session, const storage::CListRecord& list, TransferDirection direction,
                   widgets::FileDialogs& files, db::Connection* outside, QWidget* parent = nullptr);

    void Browse();
    void Start();

    // The words of an import's outcome and of one line passed over.
    static QString FaultText(const storage::LanguageTexts& texts, const ImportReport& report);
    static QString SkippedText(const storage::LanguageTexts& texts, const SkippedLine& line, int columns);

private:
    void RunImport(const QString& path);
    void RunExport(const QString& path);
    void ShowProgress(qint64 done, qint64 total);

    MemberSession& m_session;
    const storage::CListRecord& m_list;
    TransferDirection m_direction;
    widgets::FileDialogs& m_files;
    db::Connection* m_outside;
    QLineEdit* m_file = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_result = nullptr;
    QLabel* m_passedOverHeading = nullptr;
    QListWidget* m_passedOver = nullptr;
    QPushButton* m_start = nullptr;
};

} // namespace calvetta::members
