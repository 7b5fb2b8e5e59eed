// The engine is used only as an editing surface: nothing of a message may run, store or navigate.
#include "editor/design/design_view.h"

#include "html/file_helpers.h"

#include <algorithm>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

namespace calvetta::editor {

namespace {

// Only the document that the editor loads itself is shown; clicks on a message's links and its
// redirects go nowhere.
class DesignPage final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl&, NavigationType type, bool isMainFrame) override
    {
        return type == NavigationTypeTyped && isMainFrame;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override
    {}
};

// The engine's serialisation drops what stands outside the root element, so the doctype and the
// comments there are written back from the nodes.
constexpr char kDocumentScript[] = R"((function () {
  var out = '';
  for (var n = document.firstChild; n; n = n.nextSibling) {
    if (n.nodeType === 10) {
      out += '<!DOCTYPE ' + n.name;
      if (n.publicId) out += ' PUBLIC "' + n.publicId + '"';
      if (n.systemId) out += (n.publicId ? '' : ' SYSTEM') + ' "' + n.systemId + '"';
      out += '>\n';
    } else if (n.nodeType === 8) {
      out += '<!--' + n.data + '-->\n';
    } else if (n.nodeType === 1) {
      out += n.outerHTML;
    }
  }
  return out;
})())";

// Milliseconds between the user's input and the check whether it changed the document.
constexpr int kCheckDelay = 50;

bool IsLinkKey(const QKeyEvent& key)
{
    return key.key() == Qt::Key_K && (key.modifiers() & Qt::ControlModifier);
}

bool IsModifierAlone(const QKeyEvent& key)
{
    static constexpr int kModifiers[] = {Qt::Key_Control, Qt::Key_Shift,   Qt::Key_Alt,     Qt::Key_AltGr,
                                         Qt::Key_Meta,    Qt::Key_Super_L, Qt::Key_Super_R, Qt::Key_CapsLock};
    return std::ranges::find(kModifiers, key.key()) != std::end(kModifiers);
}

// The keys that change the document, as opposed to those that only move the caret or select.
bool ChangesDocument(const QKeyEvent& key)
{
    if (key.modifiers() & Qt::ControlModifier) {
        static constexpr int kEditingShortcuts[] = {Qt::Key_V, Qt::Key_X, Qt::Key_Z, Qt::Key_Y,
                                                    Qt::Key_B, Qt::Key_I, Qt::Key_U};
        return std::ranges::find(kEditingShortcuts, key.key()) != std::end(kEditingShortcuts);
    }
    return key.key() == Qt::Key_Delete || key.key() == Qt::Key_Backspace || !key.text().isEmpty();
}

} // namespace

QString FoldBlanks(QString html)
{
    html.remove(QLatin1Char('\r'));
    html.remove(QLatin1Char('\t'));
    for (int pass = 0; pass < 2; ++pass)
        html.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    html.replace(QStringLiteral("    "), QStringLiteral(" "));
    html.replace(QStringLiteral("   "), QStringLiteral(" "));
    for (int pass = 0; pass < 2; ++pass)
        html.replace(QStringLiteral("  "), QStringLiteral(" "));
    return html;
}

DesignView::DesignView(QWidget* parent) : QWebEngineView(parent)
{
    // A profile without a storage name keeps nothing on disk: no cookies, cache or local storage.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings* settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                           true); // web images and styles
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    setPage(new DesignPage(m_profile, this));
    setContextMenuPolicy(Qt::NoContextMenu);
    // The engine applies an input shortly after Qt delivered it; the check comes after that.
    m_checkTimer = new QTimer(this);
    m_checkTimer->setSingleShot(true);
    m_checkTimer->setInterval(kCheckDelay);
    connect(m_checkTimer, &QTimer::timeout, this, &DesignView::CheckForChange);
}

DesignView::~DesignView()
{
    // The page must go before its profile.
    delete page();
}

bool DesignView::LoadDocument(const QString& html, bool editable)
{
    // A file of our own folder, not setHtml: that fails from about 0.7 MB, and a file base lets the
    // local images show. The mark makes the engine read UTF-8 whatever the page declares.
    const QString previous = m_documentPath;
    m_documentPath = m_folder.isValid()
                         ? QDir(m_folder.path()).filePath(QStringLiteral("document-%1.htm").arg(++m_loads))
                         : QString();
    const bool written = !m_documentPath.isEmpty() &&
                         html::WriteNarrowFile(QByteArray("\xEF\xBB\xBF") + html.toUtf8(), m_documentPath);

    QEventLoop loop;
    const auto finished = connect(page(), &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kLoadWait, &loop, &QEventLoop::quit);
    // Without its file the engine would show an error page of its own; an empty page offers nothing
    // that could reach the message.
    if (written)
        page()->load(QUrl::fromLocalFile(m_documentPath));
    else
        page()->setHtml(QString());
    loop.exec();
    disconnect(finished);
    if (!previous.isEmpty())
        QFile::remove(previous);
    SetDesignMode(written && editable);
    WatchFocusProxy();
    TakeDocumentAsLoaded();
    return written;
}

QString DesignView::DocumentHtml()
{
    return RunScript(QString::fromLatin1(kDocumentScript)).toString();
}

void DesignView::TakeDocumentAsLoaded()
{
    // Kept in the application world, where the page cannot see it; the order of the engine's scripts
    // puts it before any later check.
    page()->runJavaScript(QStringLiteral("window.loadedDocument = ") + QString::fromLatin1(kDocumentScript),
                          QWebEngineScript::ApplicationWorld);
    // A check that work in the old document asked for is answered by the old document's account.
    m_checkTimer->stop();
    m_changeSeen = false;
    ++m_baseline; // an answer to a check asked before this one measured against the old document
}

void DesignView::CheckSoon()
{
    if (!m_changeSeen)
        m_checkTimer->start();
}

void DesignView::CheckForChange()
{
    ++m_checksAsked;
    const int baseline = m_baseline;
    page()->runJavaScript(QStringLiteral("window.loadedDocument !== ") + QString::fromLatin1(kDocumentScript),
                          QWebEngineScript::ApplicationWorld, [this, baseline](const QVariant& changed) {
                              --m_checksAsked;
                              if (baseline != m_baseline || m_changeSeen || !changed.toBool())
                                  return;
                              m_changeSeen = true;
                              Q_EMIT documentChanged();
                          });
}

void DesignView::SettleChecks()
{
    if (m_checkTimer->isActive()) {
        m_checkTimer->stop();
        CheckForChange();
    }
    if (m_checksAsked > 0)
        RunScript(QStringLiteral("0")); // answered after every check asked before it
}

QVariant DesignView::RunScript(const QString& script)
{
    QVariant result;
    bool answered = false;
    QEventLoop loop;
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
        result = value;
        answered = true;
        loop.quit();
    });
    if (!answered)
        loop.exec();
    return result;
}

void DesignView::SetDesignMode(bool on)
{
    RunScript(on ? QStringLiteral("document.designMode = 'on'")
                 : QStringLiteral("document.designMode = 'off'"));
}

bool DesignView::event(QEvent* event)
{
    // The engine makes the widget that takes the keys only once it shows a page.
    if (event->type() == QEvent::ChildPolished)
        WatchFocusProxy();
    return QWebEngineView::event(event);
}

void DesignView::WatchFocusProxy()
{
    QWidget* proxy = focusProxy();
    if (!proxy || proxy == m_watched)
        return;
    proxy->installEventFilter(this);
    m_watched = proxy;
}

bool DesignView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_watched)
        return QWebEngineView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // The engine acts on some keys already here; Ctrl+K must come through as a key press only.
        if (IsLinkKey(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsModifierAlone(*key))
            break; // the start of a shortcut of the window, such as Ctrl+Q, edits nothing
        Q_EMIT keyTyped(ChangesDocument(*key));
        if (IsLinkKey(*key)) {
            Q_EMIT linkKeyPressed();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::Drop:
        CheckSoon();
        break;
    case QEvent::ContextMenu:
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The right button would only select a word under a menu that never comes.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
        if (event->type() == QEvent::MouseButtonRelease)
            CheckSoon(); // a middle-click paste, a drag within the document
        break;
    default:
        break;
    }
    return QWebEngineView::eventFilter(watched, event);
}

} // namespace calvetta::editor
