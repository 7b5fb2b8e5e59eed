// File and colour choosers that a test answers: each question takes the next answer of its queue (an
// empty queue cancels) and is recorded with what it asked.
#pragma once

#include "widgets/file_dialogs.h"

#include <deque>
#include <vector>

namespace calvetta::testing {

class RecordingFileDialogs final : public widgets::FileDialogs
{
public:
    struct Asked
    {
        QString caption;
        QString filter;
        QString start; // the folder or the suggested name
    };

    QString OpenFile(QWidget*, const QString& caption, const QString& filter, const QString& folder) override
    {
        asked.push_back({caption, filter, folder});
        return Next(files);
    }
    QString SaveFile(QWidget*, const QString& caption, const QString& filter, const QString& suggested,
                     const QString&) override
    {
        asked.push_back({caption, filter, suggested});
        return Next(files);
    }
    std::optional<QColor> ChooseColor(QWidget*, const QColor& initial) override
    {
        asked.push_back({{}, {}, initial.name()});
        if (colors.empty())
            return std::nullopt;
        const QColor chosen = colors.front();
        colors.pop_front();
        return chosen;
    }

    QString ChooseFolder(QWidget*, const QString& caption) override
    {
        asked.push_back({caption, {}, {}});
        return Next(folders);
    }

    std::deque<QString> files; // answers of OpenFile and SaveFile in turn
    std::deque<QString> folders;
    std::deque<QColor> colors;
    std::vector<Asked> asked;

private:
    static QString Next(std::deque<QString>& queue)
    {
        if (queue.empty())
            return {};
        const QString answer = queue.front();
        queue.pop_front();
        return answer;
    }
};

} // namespace calvetta::testing
