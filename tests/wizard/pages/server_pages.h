// The sheet opened at the mailbox or outgoing page, for the tests of the three server pages: the
// installation of WizardWorld in one of the two languages, the language texts that the core's probe log
// reads, and the waits of a test whose page runs a worker.
#pragma once

#include "support/qt_print.h"
#include "wizard/pages/new_list_sheet.h"
#include "wizard/pages/page_answers.h"
#include "wizard/pages/wizard_world.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTcpServer>
#include <QTest>

namespace calvetta::testing {

class ServerPages : public ::testing::TestWithParam<Language>
{
protected:
    ServerPages() : world(GetParam()), sheet(world.run), data(sheet.data())
    {
        // The probe's closing lines come from the program's texts, as in the running wizard.
        storage::LoadLanguageFile(storage::LanguageStrings(),
                                  world.run.programFolder + LanguageFile(GetParam()));
    }

    void Open(wizard::NewListPage start)
    {
        sheet.setStartId(start);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        ASSERT_EQ(sheet.currentId(), start);
    }

    // Picks an entry of a combo box from the keyboard, as a user does.
    void Choose(const char* combo, int index)
    {
        auto& box = Find<QComboBox>(sheet, combo);
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_Home);
        for (int step = 0; step < index; ++step)
            QTest::keyClick(&box, Qt::Key_Down);
        ASSERT_EQ(box.currentIndex(), index);
    }

    bool NextEnabled() { return sheet.button(QWizard::NextButton)->isEnabled(); }
    wizard::WizardPage& Current() { return *sheet.Page(sheet.currentId()); }

    // Waits for the current page's worker to end.
    bool WaitUntilIdle()
    {
        return WaitFor([this] { return !Current().Busy(); });
    }
    // Waits for the next box and returns its text.
    QString WaitForBox()
    {
        const size_t before = world.dialogs.shown.size();
        if (!WaitFor([&] { return world.dialogs.shown.size() > before; }))
            return QStringLiteral("(no box)");
        return world.dialogs.shown.back().text;
    }

    const QString& T(wizard::Text text) const { return world.run.T(text); }

    WizardWorld world;
    wizard::NewListSheet sheet;
    wizard::NewListData& data;
};

// A loopback port that was free a moment ago: connecting to it is refused at once.
inline int ClosedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

} // namespace calvetta::testing
