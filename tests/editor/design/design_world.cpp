#include "design_world.h"

#include "editor/design/design_view.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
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
