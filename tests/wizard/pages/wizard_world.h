// An installation as the main program leaves it, for the tests that click through the wizard's sheets:
// a private documents folder with local9.brenik, a data folder with its embedded database, the
// language texts of the build, and message boxes that a test answers and reads. With CALVETTA_SHOTS
// naming a folder, Shoot saves the sheet there as a picture, for looking at the layout.
#pragma once

#include "platform/database/connection.h"
#include "storage/language.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"
#include "support/test_language.h"
#include "support/wizard_clicks.h"
#include "wizard/pages/wizard_run.h"

#include <memory>

namespace calvetta::testing {

class WizardWorld
{
public:
    explicit WizardWorld(Language language = Language::English);
    ~WizardWorld();

    QString LocalSettings() const;
    QString DataFolder(const QString& name = {}) const; // ends with "/" for an empty name
    // The main database as DBLINK names it.
    std::unique_ptr<db::Connection> OpenDatabase() const;
    // Points DBLINK at another database, such as a PostgreSQL one of the test.
    void SetDatabaseLink(const QString& link) const;
    // The refresh request that the main program reads: "UA" after a Finish that created something.
    QString CommandFileRequest() const;

    // Checks that the current page shows no empty caption, then saves it when pictures are asked for.
    void Shoot(QWizard& sheet, const QString& name) const;

    Language language;
    RecordingDialogs dialogs;
    wizard::WizardRun run;

private:
    TempFolder m_folder;
    QString m_savedDocuments;
    storage::LanguageTexts m_texts;
};

} // namespace calvetta::testing
