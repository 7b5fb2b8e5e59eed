// A bare window for the design tests: the design panel and the HTML source tab on a tab bar, with an
// editor context of their own (language texts of the build, a private documents folder with
// local9.brenik and a data folder, message boxes and choosers that the test answers). With
// CALVETTA_SHOTS naming a folder, Shoot saves a widget there as a picture, for looking at the layout.
#pragma once

#include "editor/design/design_panel.h"
#include "editor/design/html_source_tab.h"
#include "editor/window/editor_workspace.h"
#include "storage/language.h"
#include "support/recording_dialogs.h"
#include "support/recording_file_dialogs.h"
#include "support/temp_folder.h"
#include "support/test_language.h"

#include <functional>
#include <memory>

#include <QTabWidget>

class QDialog;

namespace calvetta::testing {

class DesignWorld
{
public:
    explicit DesignWorld(Language language = Language::English);
    ~DesignWorld();

    void ShowDesign();
    void ShowSource();
    // Gives the design view the keyboard and puts the caret at the start of the body.
    void FocusDocumentStart();
    // Selects what the first element that `selector` finds holds.
    void SelectContents(const QString& selector);
    QWidget* DocumentKeys() const; // the widget that takes the view's keys
    QString Document() const;      // the design view's document now

    // Saves the widget as <name>-<language>.png under CALVETTA_SHOTS, when that is set.
    void Shoot(QWidget& widget, const QString& name) const;

    QString Folder(const QString& name = {}) const { return m_folder.Path(name); }

    Language language;
    storage::LanguageTexts texts;
    RecordingDialogs dialogs;
    RecordingFileDialogs files;
    editor::EditorContext context{texts, dialogs, files};
    editor::EditorWorkspace workspace{context};
    QTabWidget window;
    editor::DesignPanel* design = nullptr;
    editor::HtmlSourceTab* source = nullptr;

private:
    TempFolder m_folder;
};

// Five thousand characters without a line break, as mail designers' tools write them.
QString LongLine();
// A table-based newsletter as such tools write it (doctype, media queries, an mso comment, non-ASCII
// text, a long line, placeholders in a link) with a local logo beside it; returns the page's path.
QString WriteNewsletter(const DesignWorld& world);

// Runs `answer` on the next modal dialog named `name` once it is shown (a shot of it first, when asked).
void AnswerDialog(const QString& name, std::function<void(QDialog&)> answer);
// Waits, with the event loop running, until `done` holds.
void WaitUntil(const std::function<bool()>& done);

} // namespace calvetta::testing
