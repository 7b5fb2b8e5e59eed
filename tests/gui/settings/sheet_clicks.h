// Clicking through a settings sheet as a user does: bring a page to the front by its name, type into a
// field, tick a box, press OK or Cancel. The sheet's own checks run on the way, as they do for a user.
#pragma once

#include "gui/settings/property_sheet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace calvetta::testing {

template <class Control> Control& ChildOf(QWidget& window, const char* name)
{
    auto* control = window.findChild<Control*>(QLatin1String(name));
    if (!control)
        ADD_FAILURE() << "no control " << name;
    return *control;
}

// Brings the page forward; false when the page being left refused to be left.
inline bool ShowPage(gui::PropertySheet& sheet, const char* pageName)
{
    QWidget& page = ChildOf<QWidget>(sheet, pageName);
    sheet.tabs()->setCurrentWidget(&page);
    return sheet.tabs()->currentWidget() == &page;
}

inline void TypeInto(QWidget& window, const char* fieldName, const QString& text)
{
    auto& field = ChildOf<QLineEdit>(window, fieldName);
    field.setFocus();
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    QTest::keyClicks(&field, text);
}

inline void Click(QWidget& window, const char* buttonName)
{
    QTest::mouseClick(&ChildOf<QAbstractButton>(window, buttonName), Qt::LeftButton);
}

inline void SetTicked(QWidget& window, const char* boxName, bool ticked)
{
    auto& box = ChildOf<QCheckBox>(window, boxName);
    // On the box itself: a box stretched across its page takes clicks only on its mark and caption.
    if (box.isChecked() != ticked)
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.height() / 2, box.height() / 2));
}

inline void PressSheetButton(gui::PropertySheet& sheet, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(ChildOf<QDialogButtonBox>(sheet, "sheetButtons").button(which), Qt::LeftButton);
}
inline void PressOk(gui::PropertySheet& sheet)
{
    PressSheetButton(sheet, QDialogButtonBox::Ok);
}
inline void PressCancel(gui::PropertySheet& sheet)
{
    PressSheetButton(sheet, QDialogButtonBox::Cancel);
}

} // namespace calvetta::testing
