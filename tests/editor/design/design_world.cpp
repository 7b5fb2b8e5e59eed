#include "design_world.h"

#include "editor/design/design_view.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QTest>
#include <QTimer>

namespace calvetta::testing {

DesignWorld::DesignWorld(Language language) : language(language)
{
    if (!texts.Load(QStringLiteral(CALVETTA_PROGRAM_FOLDER "/") + LanguageFile(language)))
        throw std::runtime_error("the language file of the build cannot be read");
    context.programFolder = QStringLiteral(CALVETTA_PROGRAM_FOLDER "/");
    context.localSettingsPath = Folder(QStringLiteral("local9.brenik"));
    context.dataFolder = Folder(QStringLiteral("data/"));
    QDir().mkpath(context.dataFolder);
    Profile(context.localSettingsPath)
        .Write(QStringLiteral("TAVO"), QStringLiteral("DATADIR"), context.dataFolder);

    design = new editor::DesignPanel(workspace);
    source = new editor::HtmlSourceTab(workspace);
    workspace.design = design;
    workspace.source = source;
    window.addTab(design, texts.At(2052));
    window.addTab(source, texts.At(2054));
    window.resize(980, 640);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
}

DesignWorld::~DesignWorld() = default;

void DesignWorld::ShowDesign()
{
    window.setCurrentWidget(design);
}

void DesignWorld::ShowSource()
{
    window.setCurrentWidget(source);
}

QWidget* DesignWorld::DocumentKeys() const
{
    return design->view()->focusProxy();
}

void DesignWorld::FocusDocumentStart()
{
    ShowDesign();
    window.activateWindow();
    design->FocusSurface();
    WaitUntil([this] { return DocumentKeys() && DocumentKeys()->hasFocus(); });
    design->view()->RunScript(
        QStringLiteral("document.getSelection().collapse(document.body.firstChild || document.body, 0)"));
}

void DesignWorld::SelectContents(const QString& selector)
{
    design->view()->RunScript(
        QStringLiteral(
            "(function (s) { var r = document.createRange(); r.selectNodeContents(document.querySelector(s));"
            " var sel = document.getSelection(); sel.removeAllRanges(); sel.addRange(r); })('%1')")
            .arg(selector));
}

QString DesignWorld::Document() const
{
    return design->DocumentHtml();
}

void DesignWorld::Shoot(QWidget& widget, const QString& name) const
{
    const QString folder = qEnvironmentVariable("CALVETTA_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget.grab().save(folder + QLatin1Char('/') + name + QLatin1Char('-') + LanguageCode(language) +
                       QStringLiteral(".png"));
}

QString LongLine()
{
    QString line;
    while (line.size() < 5000)
        line += QStringLiteral("Angebot%1 ").arg(line.size());
    return line.trimmed();
}

QString WriteNewsletter(const DesignWorld& world)
{
    QDir().mkpath(world.Folder(QStringLiteral("letter/images")));
    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    logo.save(world.Folder(QStringLiteral("letter/images/logo.png")));
    const QString page =
        QStringLiteral(
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
            "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<style type=\"text/css\">\nbody { margin: 0; }\n"
            "@media only screen and (max-width: 600px) { .column { width: 100% !important; } }\n</style>\n"
            "<!--[if mso]><style>table { border-collapse: collapse; }</style><![endif]-->\n"
            "</head>\n<body>\n<table class=\"column\" width=\"600\"><tr><td><img src=\"images/logo.png\" "
            "width=\"120\"></td></tr>\n<tr><td><p id=\"greeting\">Grüße aus Köln – 10 € Rabatt</p>\n<p>") +
        LongLine() +
        QStringLiteral(
            "</p>\n<a href=\"http://example.com/u?id=##ID##&amp;m=##EMAIL##\">Abmelden</a></td></tr>"
            "</table>\n</body>\n</html>\n");
    const QString path = world.Folder(QStringLiteral("letter/newsletter.htm"));
    WriteBytes(path, page.toUtf8());
    return path;
}

void AnswerDialog(const QString& name, std::function<void(QDialog&)> answer)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != name || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start();
}

void WaitUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(20);
    if (!done())
        loop.exec();
}

} // namespace calvetta::testing
