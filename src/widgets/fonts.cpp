#include "widgets/fonts.h"

#include <QApplication>
#include <QFontDatabase>

namespace calvetta::widgets {

namespace {

struct RoleSize
{
    FontRole role;
    double factor; // of the desktop's font size
    bool bold;
};

// The sizes keep the old proportions: the body text is the desktop's font, the heading nearly twice it.
constexpr RoleSize kRoleSizes[] = {
    {FontRole::Header, 1.6, false}, {FontRole::SubHeader, 1.15, true}, {FontRole::Text, 1.0, false},
    {FontRole::Link, 1.0, false},   {FontRole::Button, 0.9, false},    {FontRole::List, 1.0, false},
    {FontRole::Field, 0.9, false},  {FontRole::Log, 0.9, false},
};

} // namespace

QFont RoleFont(FontRole role)
{
    QFont font =
        role == FontRole::Log ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    for (const RoleSize& size : kRoleSizes) {
        if (size.role != role)
            continue;
        const double base = QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 10.0;
        font.setPointSizeF(base * size.factor);
        font.setBold(size.bold);
    }
    return font;
}

} // namespace calvetta::widgets
