// Renders the shipped design templates as a reader sees them, filled with the texts of one language:
// the gallery's preview picture of each (AA-….png beside the template) and, when asked, a full-length
// picture of each to look at. scripts/render-template-previews runs it on a private display.
//
//   template_previews <templates folder> <language file> <preview folder or -> [<full pictures folder>]
//   [<width>]
#include "editor/design/template_catalogue.h"
#include "editor/design/template_fill.h"
#include "storage/language.h"

#include <cstdio>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

using namespace calvetta;

constexpr int kPageWidth = 660;
constexpr QSize kPreviewSize(260, 300);

bool Wait(auto* sender, auto signal, int milliseconds)
{
    QEventLoop loop;
    bool arrived = false;
    QObject::connect(sender, signal, &loop, [&] {
        arrived = true;
        loop.quit();
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return arrived;
}

void Settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("USER") == "root" || getuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr,
                     "usage: template_previews <templates> <language file> <previews or -> [<full pictures>] "
                     "[<width>]\n");
        return 2;
    }
    storage::LanguageTexts texts;
    if (!storage::LoadLanguageFile(texts, arguments[2])) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments[2]));
        return 1;
    }
    const QString previewFolder = arguments[3] == QLatin1String("-") ? QString() : arguments[3];
    const QString fullFolder = arguments.value(4);
    const int width = arguments.value(5, QString::number(kPageWidth)).toInt();

    QWebEngineProfile profile; // off the record
    QWebEngineView view;
    QWebEnginePage page(&profile, &view);
    page.settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    view.setPage(&page);
    view.resize(width, 800);
    view.show();

    QTemporaryDir scratch;
    int failures = 0;
    for (const editor::TemplateEntry& entry : editor::FindTemplates(arguments[1])) {
        const auto html = editor::PrepareTemplateHtml(entry.path, texts, false, true, true);
        const QString file = scratch.filePath(QFileInfo(entry.path).fileName());
        QFile out(file);
        if (!html || !out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot prepare %s\n", qPrintable(entry.path));
            ++failures;
            continue;
        }
        out.write(html->toUtf8());
        out.close();
        view.resize(width, 800);
        view.load(QUrl::fromLocalFile(file));
        if (!Wait(&view, &QWebEngineView::loadFinished, 15000)) {
            std::fprintf(stderr, "%s did not load\n", qPrintable(entry.path));
            ++failures;
            continue;
        }
        Settle(300);
        // The whole page, as tall as its content.
        view.resize(width, qMax(int(page.contentsSize().height()), 400));
        Settle(600);
        const QImage picture = view.grab().toImage();
        const QImage top = picture.copy(0, 0, picture.width(),
                                        picture.width() * kPreviewSize.height() / kPreviewSize.width());
        const QString preview = QDir(previewFolder).filePath(QFileInfo(entry.preview).fileName());
        if (!previewFolder.isEmpty() &&
            !top.scaled(kPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(preview)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(preview));
            ++failures;
        }
        if (!fullFolder.isEmpty())
            picture.save(QDir(fullFolder)
                             .filePath(QFileInfo(entry.path).completeBaseName() +
                                       QStringLiteral("-%1.png").arg(width)));
        std::printf("%s\n", qPrintable(entry.path));
    }
    return failures ? 1 : 0;
}
