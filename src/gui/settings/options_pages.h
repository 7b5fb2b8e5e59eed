// The nine pages of the program options. Each shows its part of the sheet's values when it is made and,
// when the sheet ends with OK, gives its values back; the pages that only show or start something give
// nothing back.
#pragma once

#include "gui/settings/options_values.h"
#include "gui/settings/settings_page.h"

#include <vector>

class QCheckBox;
class QComboBox;

namespace calvetta::widgets {
class IconListBox;
}

namespace calvetta::gui {

class OptionsPage : public SettingsPage
{
public:
    using SettingsPage::SettingsPage;
    virtual void Take(OptionsValues&) const {}
};

// Every list, each opening its list settings.
class Options3 : public OptionsPage
{
public:
    explicit Options3(AppState& state);
    void OnChangeListSettings();

private:
    void Shown() override;
    void FillListBox();

    widgets::IconListBox* m_lists;
    std::vector<QString> m_listIds; // an item's number is the index of its list here
};

// The core setup: what it chose, and the button that runs it again.
class Options1 : public OptionsPage
{
public:
    explicit Options1(AppState& state);
    void OnCoreSetup();
};

class Options4 : public OptionsPage
{
public:
    Options4(AppState& state, const OptionsValues& values);
    void Take(OptionsValues& values) const override;

private:
    QLineEdit* m_interval;
};

// Outgoing messages: retries, the greeting's host name, the Message-ID and the X-Mailer header.
class Options2 : public OptionsPage
{
public:
    Options2(AppState& state, const OptionsValues& values);
    void Take(OptionsValues& values) const override;

private:
    void Initialise() override;

    QLineEdit *m_retry, *m_heloHostName, *m_messageId;
    QComboBox* m_mailer;
    QString m_mailerEntry; // selected once the entries are there
};

class Options7 : public OptionsPage
{
public:
    Options7(AppState& state, const OptionsValues& values);
    void Take(OptionsValues& values) const override;

private:
    QLineEdit *m_messagesPerConnection, *m_maxPop;
};

// The default response messages, each opened in the editor.
class Options5 : public OptionsPage
{
public:
    explicit Options5(AppState& state);
};

// Returned-mail detection: the main switch, what is done with members, the kinds acted on and the
// patterns of the keyword detector.
class Options6 : public OptionsPage
{
public:
    Options6(AppState& state, const OptionsValues& values);
    void Take(OptionsValues& values) const override;
    void OnDetectToggled();
    void OnCustomizeKeywords();

private:
    void Initialise() override;

    QCheckBox *m_detect, *m_remove;
    std::vector<QCheckBox*> m_kinds; // in the order of ReturnedKinds()
    QPushButton* m_customize;
};

class Options8 : public OptionsPage
{
public:
    Options8(AppState& state, const OptionsValues& values);
    void Take(OptionsValues& values) const override;

private:
    QCheckBox* m_archive;
};

class Options9 : public OptionsPage
{
public:
    explicit Options9(AppState& state);
    void OnEditBlacklist();
};

} // namespace calvetta::gui
