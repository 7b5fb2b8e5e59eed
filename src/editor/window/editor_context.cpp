#include "editor/window/editor_context.h"

#include "platform/process.h"
#include "texts/tavo_texts.h"
#include "widgets/desktop_open.h"

#include <QFileInfo>

namespace calvetta::editor {

using gui::Text;

namespace {

QString ProgramPath(const QString& program, const QString& programFolder)
{
    return program.contains(QLatin1Char('/')) ? program : programFolder + program;
}

// Why a program cannot be started, before anything is started: a detached start never learns of it.
QString WhyNotStartable(const QString& path, const storage::LanguageTexts& texts)
{
    const QFileInfo file(path);
    if (!file.exists())
        return texts[Text::ProgramNotFound];
    if (!file.isFile() || !file.isExecutable())
        return texts[Text::NotAProgram];
    return {};
}

} // namespace

bool EditorContext::OpenAddress(const QString& target, QWidget* owner)
{
    if (widgets::OpenWithDesktop(target, programFolder))
        return true;
    dialogs.ShowError(owner, texts[Text::CannotOpenCaption], texts.Format(Text::CannotOpenTarget, {target}));
    return false;
}

bool EditorContext::StartProcess(const QString& program, const QStringList& arguments, QWidget* owner,
                                 const QString& workingFolder)
{
    const QString path = ProgramPath(program, programFolder);
    QString reason = WhyNotStartable(path, texts);
    if (reason.isEmpty() &&
        StartDetached(path, arguments, workingFolder.isEmpty() ? programFolder : workingFolder))
        return true;
    if (reason.isEmpty())
        reason = texts[Text::NotAProgram];
    dialogs.ShowError(owner, texts[Text::CannotStartCaption],
                      texts.Format(Text::CannotStartProgram, {path, reason}));
    return false;
}

} // namespace calvetta::editor
