// What every window of the message editor shares for the whole run: where the program and the
// installation are, the mode the command line chose, the language, the fonts, the list chain read
// at start-up, the source-mode switch and the modified flag. One instance lives as long as the process;
// the windows hold a reference to it.
#pragma once

#include "storage/language.h"
#include "storage/list_chain.h"
#include "widgets/dialogs.h"
#include "widgets/file_dialogs.h"

#include <functional>

#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

namespace calvetta::editor {

// The fonts of the editor's windows, by the role each plays.
struct EditorFonts
{
    QFont header; // title of the dialogs' header bands
    QFont banner; // captions under the banner buttons; the source-mode check box
    QFont dialog; // controls of the dialogs; the preview's record counter
    QFont form;   // labels, edits, boxes, buttons and tabs of the header form
    QFont text;   // the preview's To and Subject lines, the drafts and templates lists
    QFont list;   // the attachments list
};

class EditorContext
{
public:
    EditorContext(storage::LanguageTexts& texts, widgets::Dialogs& dialogs, widgets::FileDialogs& files)
        : texts(texts), dialogs(dialogs), files(files)
    {}

    QString programFolder;     // ends with "/": language files, templates, manual, sibling programs
    QString localSettingsPath; // local9.brenik
    QString dataFolder;        // DATADIR, ending with "/"; empty when the settings name none
    QString connectString;     // DBLINK

    bool messageMode = false;    // -MSG: the message belongs to no list
    bool viewMode = false;       // -VIEW: nothing can be changed
    bool htmlSourceMode = false; // the HTML is edited as source text rather than in the design view

    storage::LanguageTexts& texts;
    widgets::Dialogs& dialogs;
    widgets::FileDialogs& files;
    EditorFonts fonts;
    storage::CListChain lists; // in ascending LISTNAME order; the list box shows them in this order

    // The modified flag. Every change goes through these two, which retitle the main window.
    void MarkModified() { SetModified(true); }
    void ClearModified() { SetModified(false); }
    bool modified() const { return m_modified; }
    std::function<void(bool modified)> onModifiedChanged; // set by the main window

    // Opens a manual page (a path relative to the program folder) or a web address with the desktop's
    // handler; tells the user, in a box owned by `owner`, when nothing could open it.
    bool OpenAddress(const QString& target, QWidget* owner);

    // Starts a program detached, with `workingFolder` (the program folder when empty) as working
    // folder; tells the user which program could not be started and why. `program` is a path; a bare
    // name is one of the program folder ("tavoeditor").
    bool StartProcess(const QString& program, const QStringList& arguments, QWidget* owner,
                      const QString& workingFolder = {});

private:
    void SetModified(bool modified)
    {
        m_modified = modified;
        if (onModifiedChanged)
            onModifiedChanged(modified);
    }

    bool m_modified = false;
};

} // namespace calvetta::editor
