#include "widgets/static_header.h"

#include "widgets/fonts.h"

namespace calvetta::widgets {

StaticHeader::StaticHeader(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("dialogHeader"));
    setFont(RoleFont(FontRole::Header));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
}

} // namespace calvetta::widgets
