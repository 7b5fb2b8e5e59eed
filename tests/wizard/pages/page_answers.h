// What the tests of the wizard's pages share beyond the world: waiting for a page's worker, answering a
// modal dialog of a page as a user would, and a picture of such a dialog.
#pragma once

#include "support/test_language.h"

#include <functional>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWizard>

namespace calvetta::testing {

// Long enough for a database on loopback; a guard against a hang, not a measure of speed.
inline constexpr int kPagePatienceMs = 30'000;

inline bool WaitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, kPagePatienceMs);
}

// Waits until the current page's Next or Finish is on again after its worker.
inline bool WaitForButton(QWizard& sheet, QWizard::WizardButton which)
{
    return WaitFor([&] { return sheet.button(which)->isEnabled(); });
}

// Clicks a button of the modal dialog of type `Dialog` as soon as one is shown, after `look` has seen it.
template <class Dialog> class ModalAnswer
{
public:
    ModalAnswer(const char* button, std::function<void(Dialog&)> look = {})
        : m_button(button), m_look(std::move(look))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_timer.stop();
            ++shown;
            if (m_look)
                m_look(*dialog);
            auto* answer = dialog->template findChild<QAbstractButton*>(QLatin1String(m_button));
            ASSERT_NE(answer, nullptr) << m_button;
            answer->click();
        });
        m_timer.start(20);
    }

    int shown = 0;

private:
    const char* m_button;
    std::function<void(Dialog&)> m_look;
    QTimer m_timer;
};

inline void ShootDialog(QDialog& dialog, Language language, const QString& name)
{
    const QString shots = qEnvironmentVariable("CALVETTA_SHOTS");
    if (!shots.isEmpty())
        dialog.grab().save(QStringLiteral("%1/wizard-%2-%3.png").arg(shots, LanguageCode(language), name));
}

} // namespace calvetta::testing
