#include "wizard/pages/page_worker.h"

namespace calvetta::wizard {

bool ReadDraftColumns(WizardPage& page, const WizardRun& run, QLabel& status, const ListDraft& draft,
                      std::function<void(const ColumnsRead&)> done)
{
    return RunOnWorker<std::vector<SourceColumn>>(
        page, status, run.T(Text::ReadingSource),
        [connectString = draft.connectString, table = draft.table] {
            return SourceColumns(connectString, table);
        },
        std::move(done));
}

bool UseDraftColumns(WizardPage& page, const WizardRun& run, QLabel& status, const ListDraft& draft,
                     std::function<void(const std::vector<SourceColumn>&)> use)
{
    return ReadDraftColumns(
        page, run, status, draft, [&page, &run, use = std::move(use)](const ColumnsRead& columns) {
            if (!columns.value) {
                run.dialogs.ShowError(&page, run.T(Text::DataSourceCaption),
                                      run.texts.Format(Text::SourceNotRead, {columns.error}));
                return;
            }
            use(*columns.value);
        });
}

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
            m_page.HoldCancel(false);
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
    if (started)
        m_page.HoldCancel(true);
    else
        m_page.TellNoWorker(m_page.title());
    return false;
}

} // namespace calvetta::wizard
