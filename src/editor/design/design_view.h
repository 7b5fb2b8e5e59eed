// The web view under the design panel's strip: a private, off-the-record engine profile with the
// page's own scripts off, a document loaded from a file of a private folder (so that local images show
// and large pages load), design mode on, and only navigation that the editor itself asks for. The
// editor's own scripts run in the application world, where the page's scripts can neither see nor
// hinder them.
#pragma once

#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>
#include <QWebEngineView>

class QWebEngineProfile;

namespace calvetta::editor {

// The blanks of `html` folded as the design view takes a document: carriage returns and tabs go,
// doubled line feeds become one (two passes), runs of four, three and then two spaces become one (two
// passes for the last). Each pass replaces non-overlapping occurrences from left to right.
QString FoldBlanks(QString html);

class DesignView : public QWebEngineView
{
    Q_OBJECT
public:
    static constexpr int kLoadWait = 5000; // milliseconds

    explicit DesignView(QWidget* parent = nullptr);
    ~DesignView() override;

    // Replaces the document by `html` as it stands, with design mode on when `editable`; returns when
    // the engine has loaded it or after kLoadWait, whichever comes first (remote images that never
    // answer must not hold the editor up). False when the document file could not be written: the
    // view then shows an empty page that cannot be edited.
    bool LoadDocument(const QString& html, bool editable = true);
    // The document as the engine holds it: doctype, comments outside the root and the root element.
    QString DocumentHtml();
    // The document as it stands now becomes the one that later changes are measured against.
    void TakeDocumentAsLoaded();
    // Waits for the answers to the change checks asked for but not answered yet (none are, unless the
    // user just worked in the document).
    void SettleChecks();
    // Runs `script` in the application world and returns its result once the engine has answered.
    QVariant RunScript(const QString& script);
    void SetDesignMode(bool on);

Q_SIGNALS:
    // A key was pressed in the document; `changesDocument` when it types, deletes, pastes or formats
    // rather than moves the caret.
    void keyTyped(bool changesDocument);
    // Ctrl+K, which never reaches the document.
    void linkKeyPressed();
    // The document no longer matches the engine's own form of it right after the last load: any
    // change counts, however it was made (keys, a middle-click paste, a drop, an input method). Sent
    // once per load.
    void documentChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void WatchFocusProxy();
    // After the user worked in the document: asks the engine, without waiting, whether it changed.
    void CheckSoon();
    void CheckForChange();

    QWebEngineProfile* m_profile = nullptr;
    QTemporaryDir m_folder;
    QString m_documentPath;
    QTimer* m_checkTimer = nullptr;
    int m_checksAsked = 0;
    int m_baseline = 0; // counts the documents taken as loaded
    bool m_changeSeen = false;
    int m_loads = 0;
    QObject* m_watched = nullptr;
};

} // namespace calvetta::editor
