// The access keys of a page: Alt and a letter must reach one control only.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

namespace calvetta::testing {

// The letter after a single "&", lower case; none when the caption has no access key.
inline QChar AccessKey(const QString& caption)
{
    static const QRegularExpression key(QStringLiteral("(?<!&)&([^&\\s])"));
    const QRegularExpressionMatch found = key.match(caption);
    return found.hasMatch() ? found.captured(1).at(0).toLower() : QChar();
}

// No key used twice on the page, nor by the captions `alsoShown` with it (the buttons of a wizard); with
// `everyControl`, each button and each label of a control has one.
inline void ExpectAccessKeysOfItsOwn(QWidget& page, bool everyControl, const QStringList& alsoShown = {})
{
    const std::string where = page.objectName().toStdString();
    QStringList captions = alsoShown, needKeys;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        captions << label->text();
        if (label->buddy()) {
            needKeys << label->text();
            // Alt and the key give the focus to the buddy, which must be able to take it.
            EXPECT_NE(label->buddy()->focusPolicy(), Qt::NoFocus)
                << where << ": " << label->text().toStdString();
        }
    }
    for (const QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
        captions << button->text();
        needKeys << button->text();
    }
    QString keys;
    for (const QString& caption : captions) {
        EXPECT_FALSE(caption.isEmpty()) << where;
        if (const QChar key = AccessKey(caption); !key.isNull()) {
            EXPECT_FALSE(keys.contains(key)) << where << ": " << caption.toStdString();
            keys += key;
        }
    }
    if (!everyControl)
        return;
    for (const QString& caption : needKeys) {
        EXPECT_FALSE(AccessKey(caption).isNull()) << where << ": " << caption.toStdString();
    }
}

} // namespace calvetta::testing
