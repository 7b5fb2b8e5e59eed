// The follow-up offer after a regular list. The started programs are on their own: the wizard ends
// right after, whatever they do.
#include "wizard/whats_next.h"

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"

namespace calvetta::wizard {

namespace {

const QString kSection = QStringLiteral("TAVOWIZ");
const QString kShowKey = QStringLiteral("SHOWWN");

} // namespace

bool ShowsWhatsNext(const QString& localSettingsPath)
{
    return Profile(localSettingsPath).ReadInt(kSection, kShowKey, 1) == 1;
}

bool HideWhatsNext(const QString& localSettingsPath)
{
    return Profile(localSettingsPath).Write(kSection, kShowKey, QStringLiteral("0"));
}

std::optional<ProgramStart> NextStepProgram(NextStep step, const QString& programFolder,
                                            const QString& listId, const QString& memberTable)
{
    const QString folder = WithTrailingSlash(programFolder);
    switch (step) {
    case NextStep::None:
        return std::nullopt;
    case NextStep::AddMembers:
        return ProgramStart{
            folder + QStringLiteral("quilbo"), {QStringLiteral("-TAB0"), memberTable}, folder};
    case NextStep::ImportMembers:
        return ProgramStart{folder + QStringLiteral("ferrant"), {QStringLiteral("-IMPORT"), listId}, folder};
    }
    return std::nullopt;
}

bool StartNextStep(const ProgramStart& start)
{
    return StartDetached(start.program, start.arguments, start.workingFolder);
}

} // namespace calvetta::wizard
