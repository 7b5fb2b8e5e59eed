// An installation for the program options tests: the command on the state, the sheet answered from
// inside its loop, and the shared settings file read back as the service reads it.
#pragma once

#include "gui/settings/program_options.h"
#include "gui/settings/sheet_clicks.h"
#include "gui/tabs/tab_fixture.h"
#include "platform/profile.h"

namespace calvetta::testing {

class OptionsWorld : public TabWorld
{
public:
    explicit OptionsWorld(Language language = Language::English) : TabWorld(language), command(*state) {}

    // Writes keys into config9.brenik as an administrator's hand edit would, then loads the settings
    // as the program does at start-up.
    void EditSharedByHand(const QString& section, const QString& key, const QString& value)
    {
        Profile(state->settings.sharedSettingsPath).Write(section, key, value);
        state->settings.LoadConfig();
    }

    QString Shared(const QString& section, const QString& key, const QString& fallback = QStringLiteral("-"))
    {
        return Profile(state->settings.sharedSettingsPath).ReadString(section, key, fallback);
    }

    // Runs the command; `clicks` acts on the sheet once it is up and must close it.
    void RunOptions(std::function<void(gui::PropertySheet&)> clicks)
    {
        WhenShown<gui::PropertySheet>(std::move(clicks));
        commands->Run(gui::Command::ProgramOptions);
    }

    gui::ProgramOptionsCommand command;
};

} // namespace calvetta::testing
