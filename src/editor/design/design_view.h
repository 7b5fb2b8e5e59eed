// The web view under the design panel's strip: a private, off-the-record engine profile with the
// page's own scripts off, a document loaded from a file of a private folder (so that local images show
// and large pages load), design mode on, and only navigation that the editor itself asks for. The
// editor's own scripts run in the application world, where the page's scripts can neither see nor
// hinder them.
#pragma once

#include <QTemporaryDir>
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
    explicit DesignView(QWidget* parent = nullptr);
    ~DesignView() override;

    // Replaces the document by `html` as it stands and switches design mode on; returns when the
    // engine has loaded it.
    void LoadDocument(const QString& html);
    // The document as the engine holds it: doctype, comments outside the root and the root element.
    QString DocumentHtml();
    // Runs `script` in the application world and returns its result once the engine has answered.
    QVariant RunScript(const QString& script);
    void SetDesignMode(bool on);

Q_SIGNALS:
    // A key was pressed in the document; `changesDocument` when it types, deletes, pastes or formats
    // rather than moves the caret.
    void keyTyped(bool changesDocument);
    // Ctrl+K, which never reaches the document.
    void linkKeyPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void WatchFocusProxy();

    QWebEngineProfile* m_profile = nullptr;
    QTemporaryDir m_folder;
    QString m_documentPath;
    int m_loads = 0;
    QObject* m_watched = nullptr;
};

} // namespace calvetta::editor
