// Answers the modal dialogs that a click opens, one after the other, as a user would fill them in:
// each answer gets the dialog that is in front when its turn comes. With CALVETTA_SHOTS naming a
// folder, Shoot saves a window there as a picture, for looking at the layout.
#pragma once

#include <deque>
#include <functional>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace calvetta::testing {

class ModalAnswers
{
public:
    ModalAnswers()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                m_waiting = 0;
                return;
            }
            // A dialog that no answer expects, or one that stays in front after its answer, would wait
            // for a user for ever: it is closed and the test fails, rather than hang.
            if (dialog == m_answered || m_answers.empty()) {
                if (++m_waiting == (dialog == m_answered ? kPatienceAfterAnswer : kPatience)) {
                    ADD_FAILURE() << (dialog == m_answered ? "dialog still open after its answer: "
                                                           : "unexpected dialog: ")
                                  << dialog->objectName().toStdString();
                    dialog->reject();
                    m_waiting = 0;
                }
                return;
            }
            m_waiting = 0;
            m_answered = dialog;
            const auto answer = std::move(m_answers.front());
            m_answers.pop_front();
            answer(*dialog);
        });
        m_timer.start();
    }

    void Then(std::function<void(QDialog&)> answer) { m_answers.push_back(std::move(answer)); }
    bool done() const { return m_answers.empty(); }

private:
    QTimer m_timer;
    std::deque<std::function<void(QDialog&)>> m_answers;
    static constexpr int kPatience = 300;             // ticks of 10 ms
    static constexpr int kPatienceAfterAnswer = 1000; // an answer may start some work in the dialog

    QPointer<QDialog> m_answered; // null again once that dialog is gone
    int m_waiting = 0;
};

inline void Shoot(QWidget& window, const QString& name)
{
    const QString shots = qEnvironmentVariable("CALVETTA_SHOTS");
    if (!shots.isEmpty())
        window.grab().save(QStringLiteral("%1/%2.png").arg(shots, name));
}

} // namespace calvetta::testing
