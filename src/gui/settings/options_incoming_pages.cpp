// The pages of the program options about what comes in: the default responses, returned mail, the
// archive of subscribe messages and the blacklist.
#include "gui/settings/options_pages.h"
#include "gui/settings/program_options.h"
#include "gui/settings/returned_mail_patterns.h"

#include <optional>

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace calvetta::gui {

namespace {

constexpr int kKindColumns = 2;

struct DefaultResponse
{
    std::optional<Text> heading; // the group that the message starts
    Text note, button;
    const char* buttonName;
    const char* fileName;
};
constexpr DefaultResponse kDefaultResponses[] = {
    {Text::ResponsesMembersHeading, Text::SubscribeResponseNote, Text::EditSubscribeResponse,
     "editSubscribeButton", "subscribe.msg9"},
    {{}, Text::RemoveResponseNote, Text::EditRemoveResponse, "editRemoveButton", "remove.msg9"},
    {{}, Text::ErrorResponseNote, Text::EditErrorResponse, "editErrorButton", "error.msg9"},
    {Text::DoubleOptInHeading, Text::ConfirmationRequestNote, Text::EditConfirmationRequest,
     "editConfirmationButton", "subscribedopt.msg9"},
};

} // namespace

// --- default responses

Options5::Options5(AppState& state) : OptionsPage(state, "optionsResponsesPage", Text::ResponsesHeading)
{
    AddNote(Text::ResponsesIntro);
    for (const DefaultResponse& response : kDefaultResponses) {
        if (response.heading)
            AddSection(*response.heading);
        QPushButton* button = MakeButton(response.button, response.buttonName, "document-edit");
        form()->addRow(button, MakeNote(state.texts[response.note]));
        // The editor takes the rest of its command line as the path, so blanks in it do no harm.
        const QString path =
            state.dataFolder() + QStringLiteral("default/") + QLatin1String(response.fileName);
        connect(button, &QPushButton::clicked, this, [this, path] {
            m_state.RunOwnProgram(QStringLiteral("tavoeditor"), {QStringLiteral("-MSG"), path});
        });
    }
    EndWithHelp(Text::CoreHelp, Text::ResponsesHelpAddress);
}

// --- returned mail

Options6::Options6(AppState& state, const OptionsValues& values)
    : OptionsPage(state, "optionsReturnedPage", Text::ReturnedHeading)
{
    m_detect = AddCheckBox(Text::DetectReturnedBox, "detectBox", values.detect);
    AddNote(Text::DetectReturnedNote);
    // The kinds that lead to a member action, in two columns; the keyword detector comes last, beside
    // the button that edits its patterns.
    auto* kinds = new QGridLayout;
    int shown = 0;
    QCheckBox* filter = nullptr;
    for (std::size_t i = 0; i < ReturnedKinds().size(); ++i) {
        const ReturnedKind& kind = ReturnedKinds()[i];
        auto* box = new QCheckBox(state.texts[kind.label], this);
        box->setObjectName(QLatin1String(kind.objectName));
        box->setChecked(values.kinds[i]);
        m_kinds.push_back(box);
        if (kind.setting == &storage::ProgramSettings::filterReturned) {
            filter = box;
            continue;
        }
        kinds->addWidget(box, shown / kKindColumns, shown % kKindColumns);
        ++shown;
    }
    AddRow(kinds);
    AddSpacing();
    m_remove = AddCheckBox(Text::DeleteReturnedBox, "removeBox", values.remove);
    AddNote(Text::DeleteReturnedNote);
    AddSpacing();
    AddRow(filter);
    m_customize = AddButton(Text::CustomizeKeywordsButton, "customizeKeywordsButton", "document-edit");
    EndWithHelp(Text::ReturnedHelp, Text::ReturnedHelpAddress);
    connect(m_detect, &QCheckBox::toggled, this, &Options6::OnDetectToggled);
    connect(m_customize, &QPushButton::clicked, this, &Options6::OnCustomizeKeywords);
}

void Options6::Initialise()
{
    OnDetectToggled();
}

void Options6::OnDetectToggled()
{
    const bool detect = m_detect->isChecked();
    for (QCheckBox* kind : m_kinds)
        kind->setEnabled(detect);
    m_remove->setEnabled(detect);
    m_customize->setEnabled(detect);
}

// The patterns are stored as soon as the dialog closes, however it closed and however the sheet ends;
// the other pages' values reach the settings only with OK, so they are not part of this save.
void Options6::OnCustomizeKeywords()
{
    CustomizeDetection dialog(m_state, this);
    dialog.exec();
    StoreProgramSettings(m_state);
}

void Options6::Take(OptionsValues& values) const
{
    values.detect = m_detect->isChecked();
    values.remove = m_remove->isChecked();
    for (std::size_t i = 0; i < m_kinds.size(); ++i)
        values.kinds[i] = m_kinds[i]->isChecked();
}

// --- archive

Options8::Options8(AppState& state, const OptionsValues& values)
    : OptionsPage(state, "optionsArchivePage", Text::ArchiveHeading)
{
    m_archive = AddCheckBox(Text::ArchiveBox, "archiveBox", values.archive);
    AddSpacing();
    AddNote(Text::ArchiveFolderLabel);
    auto* folder = new QLineEdit(state.dataFolder() + QStringLiteral("archive/"), this);
    folder->setObjectName(QStringLiteral("archiveFolderText"));
    folder->setReadOnly(true);
    AddRow(folder);
    EndWithHelp(Text::ArchiveHelp, Text::ArchiveHelpAddress);
}

void Options8::Take(OptionsValues& values) const
{
    values.archive = m_archive->isChecked();
}

// --- blacklist

Options9::Options9(AppState& state) : OptionsPage(state, "optionsBlacklistPage", Text::BlacklistHeading)
{
    AddNote(Text::BlacklistIntro);
    AddSpacing();
    AddReadOnlyField(Text::BlacklistFileLabel, "blacklistFileText", BlacklistPath(state.dataFolder()));
    AddSpacing();
    for (const Text note : {Text::BlacklistAddressNote, Text::BlacklistDomainNote, Text::BlacklistTextNote})
        AddNote(note);
    QPushButton* edit = AddButton(Text::EditBlacklistButton, "editBlacklistButton", "document-edit");
    EndWithHelp(Text::BlacklistHelp, Text::BlacklistHelpAddress);
    connect(edit, &QPushButton::clicked, this, &Options9::OnEditBlacklist);
}

// A file that cannot be made is still handed to the desktop, which then says that it is not there.
void Options9::OnEditBlacklist()
{
    const QString path = BlacklistPath(m_state.dataFolder());
    CreateBlacklistFile(path);
    m_state.OpenWithDesktop(path);
}

} // namespace calvetta::gui
