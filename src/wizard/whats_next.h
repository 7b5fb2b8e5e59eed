// What the wizard offers once a regular list is created: adding members by hand in the member viewer,
// or importing them with the import tool, both programs in the program folder. The offer is made
// until the user asks not to see it again.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace calvetta::wizard {

enum class NextStep
{
    None,
    AddMembers,
    ImportMembers,
};

struct ProgramStart
{
    QString program; // in the program folder
    QStringList arguments;
    QString workingFolder; // the program folder
};

// True until HideWhatsNext has been chosen: [TAVOWIZ] SHOWWN of local9.brenik, 1 when missing.
bool ShowsWhatsNext(const QString& localSettingsPath);
bool HideWhatsNext(const QString& localSettingsPath);

// The program that the step starts, or nothing for NextStep::None.
std::optional<ProgramStart> NextStepProgram(NextStep step, const QString& programFolder,
                                            const QString& listId, const QString& memberTable);

// Starts it detached, in the program folder; false when it did not start, which the wizard leaves
// unsaid, as the list is made either way.
bool StartNextStep(const ProgramStart& start);

} // namespace calvetta::wizard
