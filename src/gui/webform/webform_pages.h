// The six pages of the web form wizard, numbered as they have always been: the fields page Webform4
// comes third and the page and script page Webform3 fourth. Each page shows its part of WebformState
// when it is shown and writes the choices back at fixed moments: the form type as it is
// chosen, the captions on Next, the fields as they are ticked, the page when it is accepted, the
// script on Next, and the rest when Finish writes the files. The result page alone keeps its choices
// in its own controls: they start afresh at each run and stay as typed while it lasts.
#pragma once

#include "gui/shell/app_state.h"
#include "gui/webform/webform_state.h"
#include "gui/webform/webform_writer.h"
#include "storage/list_record.h"
#include "texts/tavo_texts.h"

#include <array>
#include <optional>

#include <QWizardPage>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

namespace calvetta::gui {

class WebformPage : public QWizardPage
{
    Q_OBJECT

public:
    WebformPage(AppState& state, WebformState& form, const char* name, Text title,
                std::optional<Text> subTitle = std::nullopt);
    // Each time the page is shown, also when it is reached by Back.
    virtual void Activate() {}

protected:
    const QString& T(Text text) const { return m_state.texts[text]; }
    QLabel* AddNote(Text text);
    QLineEdit* AddEdit(QGridLayout* grid, int row, Text label, const char* name);

    AppState& m_state;
    WebformState& m_form;
    QVBoxLayout* m_layout;
};

// The introduction.
class Webform1 final : public WebformPage
{
    Q_OBJECT
public:
    Webform1(AppState& state, WebformState& form);
};

// The kind of form and the captions of its buttons.
class Webform2 final : public WebformPage
{
    Q_OBJECT
public:
    Webform2(AppState& state, WebformState& form);
    bool validatePage() override;

private:
    void Choose(FormType type);

    QButtonGroup* m_types;
    QLineEdit* m_subscribe;
    QLineEdit* m_unsubscribe;
    QLineEdit* m_bothSubscribe;
    QLineEdit* m_bothUnsubscribe;
};

// The fields of the form and their labels; the address is always asked for.
class Webform4 final : public WebformPage
{
    Q_OBJECT
public:
    Webform4(AppState& state, WebformState& form, const storage::CListRecord& list);
    void Activate() override;

private:
    void Show();

    QLineEdit* m_addressLabel;
    std::array<QCheckBox*, kFormFieldCount> m_boxes{};
    std::array<QLineEdit*, kFormFieldCount> m_labels{};
};

// The administrator's page and the name of the mail script beside it.
class Webform3 final : public WebformPage
{
    Q_OBJECT
public:
    Webform3(AppState& state, WebformState& form, const QString& scriptName);
    void Activate() override;
    bool isComplete() const override;
    bool validatePage() override;

private:
    void SelectFile();
    // An unreadable page or one without a placeholder is refused with the reason.
    bool AcceptPage(const QString& path);

    QLineEdit* m_pagePath;
    QLineEdit* m_scriptName;
};

// The result page and the look of the form, with the same first values at each run; Finish here writes
// the files.
class Webform5 final : public WebformPage
{
    Q_OBJECT
public:
    Webform5(AppState& state, WebformState& form, const storage::CListRecord& list);
    bool isComplete() const override;
    bool validatePage() override;

private:
    void TellOutcome(WebformOutcome outcome);

    storage::CListRecord m_list;
    QLineEdit* m_result;
    QButtonGroup* m_layouts;
    QLineEdit* m_inputSize;
    QLineEdit* m_fontFamily;
    QLineEdit* m_fontSize;
};

// What was written where.
class Webform6 final : public WebformPage
{
    Q_OBJECT
public:
    Webform6(AppState& state, WebformState& form);
    void Activate() override;

private:
    QLineEdit* m_page;
    QLineEdit* m_script;
    QLineEdit* m_backup;
};

// Whether Finish is offered for this result address (trimmed): at least 5 characters, and a full
// address long enough to name a host after "http://" or "https://".
bool ResultAddressPasses(const QString& address);

} // namespace calvetta::gui
