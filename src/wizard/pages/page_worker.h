// A page's work that may wait on a database: a driver waits on the network for as long as its server
// takes to answer, so reading an outside source, or creating the list, runs on the page's worker while
// the page says what it is doing and keeps Back and Next off. The page hears of the outcome on the
// window's thread, or not at all when the sheet closed meanwhile.
#pragma once

#include "platform/database/connection.h"
#include "wizard/list_creation.h"
#include "wizard/list_draft.h"
#include "wizard/outside_source.h"
#include "wizard/pages/wizard_page.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QLabel>

namespace calvetta::wizard {

template <class Result> struct WorkerResult
{
    std::optional<Result> value; // empty when the database refused
    QString error;               // the driver's words, the password masked
};

// Runs `read` on the page's worker with `status` showing `doing` meanwhile, then hands its outcome to
// `done`; a db::DatabaseError that `read` throws becomes the outcome's error. False when the page's
// worker is still busy.
template <class Result>
bool RunOnWorker(WizardPage& page, QLabel& status, const QString& doing, std::function<Result()> read,
                 std::function<void(const WorkerResult<Result>&)> done)
{
    auto outcome = std::make_shared<WorkerResult<Result>>();
    const bool started = page.Task().Start(
        [read = std::move(read), outcome](const std::atomic_bool&) {
            try {
                outcome->value = read();
            } catch (const db::DatabaseError& error) {
                outcome->error = error.message();
            }
        },
        [&page, &status, outcome, done = std::move(done)] {
            status.hide();
            page.SetBusy(false);
            done(*outcome);
        });
    if (started) {
        status.setText(doing);
        status.show();
        page.SetBusy(true);
    }
    return started;
}

using ColumnsRead = WorkerResult<std::vector<SourceColumn>>;

// Reads the columns of the draft's table, with the first row's values, on the page's worker.
bool ReadDraftColumns(WizardPage& page, const WizardRun& run, QLabel& status, const ListDraft& draft,
                      std::function<void(const ColumnsRead&)> done);
// The same for a page that has nothing to show without them: a source that cannot be read is told in a
// box, and `use` is not called.
bool UseDraftColumns(WizardPage& page, const WizardRun& run, QLabel& status, const ListDraft& draft,
                     std::function<void(const std::vector<SourceColumn>&)> use);

// The Finish of a page that creates a list or a client account. The first Finish runs the creation on
// the page's worker; a refusal is shown with its reason and the sheet stays open with every entry, so
// the user can mend the cause and finish again. Once created, `created` takes the outcome and the sheet
// closes, which asks validatePage again: from then on Finish lets it through.
class CreatingFinish
{
public:
    using Create = std::function<CreationOutcome()>;
    using Created = std::function<void(const CreationOutcome&)>;

    CreatingFinish(WizardPage& page, const WizardRun& run, QLabel& status)
        : m_page(page), m_run(run), m_status(status)
    {}

    // For validatePage: true once created, otherwise false with `create` started, `status` saying
    // `doing` meanwhile. A database error that escapes `create` counts as a database that did not open.
    bool Finish(const QString& doing, Create create, Created created = {});

private:
    WizardPage& m_page;
    const WizardRun& m_run;
    QLabel& m_status;
    bool m_created = false;
};

} // namespace calvetta::wizard
