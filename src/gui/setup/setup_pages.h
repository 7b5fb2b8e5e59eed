// The pages of the setup wizard. Each shows its part of the choices when it becomes active and writes
// every change straight back, so that Back, Next and a repeated wizard all show the same values.
#pragma once

#include "gui/setup/setup_choices.h"
#include "gui/shell/app_state.h"
#include "texts/tavo_texts.h"

#include <QWizardPage>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QVBoxLayout;

namespace calvetta::gui::setup {

class SetupPage : public QWizardPage
{
    Q_OBJECT

public:
    SetupPage(AppState& state, SetupChoices& choices, const char* name, gui::Text title, gui::Text subTitle);
    // Called each time the page is shown, also when it is reached by Back.
    virtual void Activate() {}

protected:
    const QString& T(gui::Text text) const { return m_state.texts[text]; }
    QRadioButton* AddChoice(QButtonGroup* group, int id, gui::Text text, const char* name,
                            bool major = false);
    QLabel* AddNote(gui::Text text, int indent = 1);

    AppState& m_state;
    SetupChoices& m_choices;
    QVBoxLayout* m_layout;
};

class SetupKindPage final : public SetupPage
{
    Q_OBJECT
public:
    SetupKindPage(AppState& state, SetupChoices& choices);
    void Activate() override;
    int nextId() const override;

private:
    QButtonGroup* m_kind;
};

class DataFolderPage final : public SetupPage
{
    Q_OBJECT
public:
    DataFolderPage(AppState& state, SetupChoices& choices);
    void Activate() override;
    bool validatePage() override;

private:
    void Browse();
    QLineEdit* m_folder;
};

class DatabasePage final : public SetupPage
{
    Q_OBJECT
public:
    DatabasePage(AppState& state, SetupChoices& choices);
    void Activate() override;
    bool validatePage() override;

private:
    void Choose(SetupChoices::Database database);
    QButtonGroup* m_database;
    QPlainTextEdit* m_connectString;
};

class ServiceStartPage final : public SetupPage
{
    Q_OBJECT
public:
    ServiceStartPage(AppState& state, SetupChoices& choices);
    void Activate() override;

private:
    QButtonGroup* m_start;
};

class AccountPage final : public SetupPage
{
    Q_OBJECT
public:
    AccountPage(AppState& state, SetupChoices& choices);
    void Activate() override;
    // Another account is a named one: with its name empty the page cannot be left forward.
    bool isComplete() const override;

private:
    void Choose(SetupChoices::Account account);
    void Show();
    QButtonGroup* m_account;
    QLineEdit* m_name;
};

} // namespace calvetta::gui::setup
