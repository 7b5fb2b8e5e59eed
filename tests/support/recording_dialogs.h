// Message boxes that a test answers and reads: what a user would have been shown is recorded, and the
// questions are answered from a queue (No when it is empty).
#pragma once

#include "widgets/dialogs.h"

#include <deque>
#include <vector>

namespace calvetta::testing {

class RecordingDialogs final : public widgets::Dialogs
{
public:
    struct Shown
    {
        widgets::Severity severity;
        QString caption;
        QString text;
        bool question = false;
    };

    widgets::Answer AskYesNo(QWidget*, const QString& caption, const QString& text) override
    {
        shown.push_back({widgets::Severity::Information, caption, text, true});
        if (answers.empty())
            return widgets::Answer::No;
        const widgets::Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Cancel when the queue is empty.
    widgets::Answer AskYesNoCancel(QWidget*, const QString& caption, const QString& text) override
    {
        shown.push_back({widgets::Severity::Information, caption, text, true});
        if (answers.empty())
            return widgets::Answer::Cancel;
        const widgets::Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Tell(QWidget*, widgets::Severity severity, const QString& caption, const QString& text) override
    {
        shown.push_back({severity, caption, text, false});
    }

    std::deque<widgets::Answer> answers;
    std::vector<Shown> shown;
};

} // namespace calvetta::testing
