#include "editor/sending/preview_panel.h"

#include "editor/design/html_source_tab.h"
#include "editor/sending/link_info_dialog.h"
#include "editor/sending/member_values.h"
#include "editor/window/header_form.h"
#include "editor/window/text_panel.h"
#include "texts/editor_texts.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace calvetta::editor {

namespace {

// A page that shows what it is given and follows nothing: every navigation but the loading of the
// preview itself is refused and reported as a clicked link.
class PreviewPage : public QWebEnginePage
{
public:
    PreviewPage(QWebEngineProfile* profile, std::function<void(const QUrl&)> clicked, QObject* parent)
        : QWebEnginePage(profile, parent), m_clicked(std::move(clicked))
    {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeTyped || url.scheme() == QLatin1String("about"))
            return true;
        if (isMainFrame || type == NavigationTypeLinkClicked)
            m_clicked(url);
        return false;
    }

    // A link that asks for a window of its own lands here and is reported the same way.
    QWebEnginePage* createWindow(WebWindowType) override
    {
        auto* page = new PreviewPage(profile(), m_clicked, this);
        connect(page, &QWebEnginePage::loadStarted, page, &QObject::deleteLater);
        return page;
    }

private:
    std::function<void(const QUrl&)> m_clicked;
};

// The text part shown as the member reads it: as text, markup and all, in a fixed-pitch font.
QString TextAsPage(const QString& text)
{
    QString body = text.toHtmlEscaped();
    body.remove(QLatin1Char('\r'));
    body.replace(QLatin1Char('\n'), QStringLiteral("<br>\n"));
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><font face=\"monospace\">\n") +
           body + QStringLiteral("</font></body></html>\n");
}

} // namespace

struct PreviewPanel::Shown
{
    QString body, subject, to;
};

PreviewPanel::PreviewPanel(EditorWorkspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("previewPanel"));
    chosenList = [this]() -> const storage::CListRecord* {
        return m_workspace.form ? m_workspace.form->selectedList() : nullptr;
    };
    body = [this](Mode mode) -> QString {
        if (mode == Mode::Text)
            return m_workspace.text ? m_workspace.text->text() : m_workspace.message.m_strText;
        return m_workspace.source ? m_workspace.source->source() : m_workspace.message.m_strHtml;
    };

    const storage::LanguageTexts& texts = workspace.context.texts;
    auto* previous = new QToolButton(this);
    previous->setObjectName(QStringLiteral("previousButton"));
    previous->setIcon(QIcon::fromTheme(QStringLiteral("go-previous")));
    previous->setToolTip(texts[Text::PreviewPrevious]);
    auto* next = new QToolButton(this);
    next->setObjectName(QStringLiteral("nextButton"));
    next->setIcon(QIcon::fromTheme(QStringLiteral("go-next")));
    next->setToolTip(texts[Text::PreviewNext]);
    m_counter = new QLabel(QStringLiteral("0"), this);
    m_counter->setObjectName(QStringLiteral("counterLabel"));
    m_counter->setFont(workspace.context.fonts.dialog);
    m_counter->setMinimumWidth(m_counter->fontMetrics().horizontalAdvance(QStringLiteral("00000")));
    m_counter->setAlignment(Qt::AlignCenter);
    connect(previous, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(next, &QToolButton::clicked, this, [this] { Step(1); });

    m_to = new QLineEdit(this);
    m_to->setObjectName(QStringLiteral("toLine"));
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("subjectLine"));
    for (QLineEdit* line : {m_to, m_subject}) {
        line->setReadOnly(true);
        line->setFrame(false);
        line->setFont(workspace.context.fonts.text);
    }

    // Off the record, and without scripts: nothing of a message runs or stays behind. Images, style
    // sheets and fonts on the web show as the member would see them.
    auto* profile = new QWebEngineProfile(this);
    auto* page = new PreviewPage(
        profile, [this](const QUrl& url) { LinkClicked(url); }, this);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("previewView"));
    m_view->setPage(page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_view, &QWebEngineView::loadFinished, this, [this] { Q_EMIT shown(); });

    auto* layout = new QGridLayout(this);
    auto* steps = new QHBoxLayout;
    steps->addWidget(previous);
    steps->addWidget(m_counter);
    steps->addWidget(next);
    steps->addStretch(1);
    layout->addLayout(steps, 0, 0);
    layout->addWidget(m_to, 1, 0);
    layout->addWidget(m_subject, 2, 0);
    layout->addWidget(m_view, 3, 0);
    layout->setRowStretch(3, 1);
}

PreviewPanel::~PreviewPanel()
{
    // The page goes before its profile, which would otherwise outlive nothing that uses it.
    QWebEnginePage* page = m_view->page();
    delete m_view;
    delete page;
}

void PreviewPanel::Enter(Mode mode)
{
    m_mode = mode;
    m_record = 1;
    Update();
}

void PreviewPanel::ListChanged()
{
    m_record = 0;
    Update();
}

void PreviewPanel::Step(int by)
{
    // Forward without end: past the last member the message shows unfilled, as a member without
    // values would get it.
    m_record = std::max(0, m_record + by);
    Update();
}

void PreviewPanel::Update()
{
    const storage::CListRecord* list = chosenList();
    if (!list) {
        m_to->clear();
        m_subject->clear();
        m_counter->setText(QStringLiteral("0"));
        Show(TextAsPage(m_workspace.context.texts[Text::PreviewNoList]));
        return;
    }
    const Shown shown = Personalise(*list, body(m_mode), m_mode);
    QString page = m_mode == Mode::Text ? TextAsPage(shown.body) : shown.body;
    if (m_mode == Mode::Html) {
        // Embedded images are shown from the files they are embedded from.
        const storage::CTmsgMessage& message = m_workspace.message;
        for (int i = 0; i < message.m_arrCidId.size() && i < message.m_arrCidPath.size(); ++i)
            page.replace(QStringLiteral("cid:") + message.m_arrCidId[i],
                         QUrl::fromLocalFile(message.m_arrCidPath[i]).toString());
    }
    Show(page);
    m_to->setText(QStringLiteral("To: ") + shown.to);
    m_subject->setText(QStringLiteral("Subject: ") + shown.subject);
    m_counter->setText(QString::number(m_record));
}

PreviewPanel::Shown PreviewPanel::Personalise(const storage::CListRecord& list, QString text, Mode)
{
    Shown shown{std::move(text), m_workspace.message.m_strSubject, m_workspace.message.m_strToForm};
    const MemberSource members(list, m_workspace.context.connectString);
    std::unique_ptr<db::Connection> database;
    try {
        database = members.Open();
    } catch (const db::DatabaseError&) {
        m_record = 0;
        return shown;
    }
    MemberValues member;
    try {
        const std::optional<QString> address = members.AddressAt(*database, m_record);
        if (!address)
            return shown;
        member.address = *address;
        member.values = members.ValuesOf(*database, member.address);
    } catch (const db::DatabaseError&) {
        if (member.address.isEmpty())
            return shown;
    }
    for (QString* part : {&shown.body, &shown.subject, &shown.to})
        *part = ExpandPlaceholders(*part, member, list);
    return shown;
}

void PreviewPanel::Show(const QString& html)
{
    const QString path = m_scratch.filePath(QStringLiteral("preview.html"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_view->setHtml(html.toHtmlEscaped());
        return;
    }
    file.write(html.toUtf8());
    file.close();
    m_view->load(QUrl::fromLocalFile(path));
}

void PreviewPanel::LinkClicked(const QUrl& url)
{
    // Out of the engine's call first: the dialog runs a loop of its own.
    QMetaObject::invokeMethod(
        this, [this, url] { ShowLinkInfo(m_workspace.context, url.toString(), this); }, Qt::QueuedConnection);
}

} // namespace calvetta::editor
