#include "wizard/pages/linked_sheet.h"

#include "widgets/icon_theme.h"

#include <QApplication>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace calvetta::testing {

void FillEarlierPages(wizard::NewListData& data, quint16 sinkPort)
{
    data.draft.name = QStringLiteral("Club News");
    data.draft.description = QStringLiteral("News for the members of the club");
    data.draft.address = QStringLiteral("news@example.org");
    data.draft.friendlyName = QStringLiteral("Club News");
    data.draft.linked = true;
    data.servers.incoming.server.clear();
    data.servers.outgoing = {QStringLiteral("127.0.0.1"), storage::SmtpMode::Login, sinkPort, false, {}, {}};
}

quint16 DeadPort()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    return probe.serverPort(); // closed again when the probe goes
}

LinkedSheet::LinkedSheet(WizardWorld& world, quint16 sinkPort, int startPage)
    : m_world(world), m_sheet(std::make_unique<wizard::NewListSheet>(world.run))
{
    widgets::UseIconTheme();
    FillEarlierPages(data(), sinkPort);
    m_sheet->setStartId(startPage);
    m_sheet->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_sheet.get()));
    m_sheet->activateWindow();
}

LinkedSheet::~LinkedSheet() = default;

wizard::Wizard6& LinkedSheet::sourcePage()
{
    return *qobject_cast<wizard::Wizard6*>(m_sheet->page(wizard::DataSourcePage));
}

wizard::WizardPage& LinkedSheet::current()
{
    return *m_sheet->Page(m_sheet->currentId());
}

void LinkedSheet::ClickKind(int row)
{
    ClickRow(Find<QListWidget>(*m_sheet, "sourceKindList"), row);
}

void LinkedSheet::ClickRow(QListWidget& list, int row, Qt::KeyboardModifiers modifiers)
{
    list.scrollToItem(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                      list.visualItemRect(list.item(row)).center());
}

void LinkedSheet::ClickRow(QTreeWidget& list, int row)
{
    QTreeWidgetItem* item = list.topLevelItem(row);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
}

bool LinkedSheet::WaitFor(int page)
{
    return WaitUntil([&] { return m_sheet->currentId() == page && !current().Busy(); });
}

const RecordingDialogs::Shown& LinkedSheet::LastShown() const
{
    static const RecordingDialogs::Shown none{};
    return m_world.dialogs.shown.empty() ? none : m_world.dialogs.shown.back();
}

void AnswerNextDialog(std::function<void(QDialog&)> answer)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start();
}

} // namespace calvetta::testing
