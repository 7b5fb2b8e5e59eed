#include "wizard/pages/page_worker.h"

namespace calvetta::wizard {

bool CreatingFinish::Finish(const QString& doing, Create create, Created created)
{
    if (m_created)
        return true;
    // Finish is off while the worker runs, so a busy page only hears a second click that was queued.
    if (m_page.Busy())
        return false;
    const bool started = RunOnWorker<CreationOutcome>(
        m_page, m_status, doing, std::move(create),
        [this, created = std::move(created)](const WorkerResult<CreationOutcome>& result) {
            CreationOutcome outcome = result.value.value_or(CreationOutcome{});
            if (!result.value) {
                outcome.refusal = Refusal::DatabaseNotOpened;
                outcome.detail = result.error;
            }
            if (!outcome.created()) {
                const RefusalMessage message = DescribeRefusal(outcome, m_run.texts);
                m_run.dialogs.ShowError(&m_page, message.caption, message.text);
                return;
            }
            m_created = true;
            if (created)
                created(outcome);
            m_page.CloseSheet();
        });
    if (!started)
        m_page.TellNoWorker(m_page.title());
    return false;
}

} // namespace calvetta::wizard
