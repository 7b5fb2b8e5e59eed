#include "gui/settings/program_options.h"

#include "gui/settings/options_pages.h"
#include "gui/shell/app_state.h"
#include "gui/shell/commands.h"

#include <QTabWidget>

namespace calvetta::gui {

bool StoreProgramSettings(AppState& state)
{
    QStringList failed;
    if (state.settings.SaveConfig(&failed))
        return true;
    state.ShowError(state.texts[Text::OptionsCaption],
                    state.texts.Format(Text::OptionsNotSaved, {failed.join(QStringLiteral(", "))}));
    return false;
}

ProgramOptionsCommand::ProgramOptionsCommand(AppState& state) : m_state(state)
{
    state.commands->Handle(Command::ProgramOptions, [this] { Run(); });
}

void ProgramOptionsCommand::Run()
{
    AppState::PollPause pause(m_state);
    OptionsValues values = ShownOptions(m_state.settings, m_state.texts);
    PropertySheet sheet(m_state.texts[Text::OptionsCaption], m_state.mainWindow);
    sheet.setObjectName(QStringLiteral("programOptionsSheet"));
    struct Page
    {
        OptionsPage* page;
        Text title;
    };
    const Page pages[] = {
        {new Options3(m_state), Text::OptionsListsTitle},
        {new Options1(m_state), Text::OptionsCoreTitle},
        {new Options4(m_state, values), Text::OptionsTimerTitle},
        {new Options2(m_state, values), Text::OptionsOutgoingTitle},
        {new Options7(m_state, values), Text::OptionsLimitsTitle},
        {new Options5(m_state), Text::OptionsResponsesTitle},
        {new Options6(m_state, values), Text::OptionsReturnedTitle},
        {new Options8(m_state, values), Text::OptionsArchiveTitle},
        {new Options9(m_state), Text::OptionsBlacklistTitle},
    };
    for (const Page& page : pages)
        sheet.AddPage(page.page, m_state.texts[page.title]);
    // Nine titles: the sheet grows to show them all rather than hide some behind scroll arrows.
    sheet.tabs()->setUsesScrollButtons(false);
    if (sheet.exec() != QDialog::Accepted)
        return;

    for (const Page& page : pages)
        page.page->Take(values);
    TakeOptions(values, m_state.settings, m_state.texts);
    // Logged only once stored: the service reads the file, not this program's memory.
    if (StoreProgramSettings(m_state))
        m_state.Log(m_state.texts[Text::OptionsSaved]);
}

} // namespace calvetta::gui
