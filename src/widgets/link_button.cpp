#include "widgets/link_button.h"

#include "widgets/fonts.h"

#include <QEnterEvent>
#include <QStyle>

namespace calvetta::widgets {

namespace {

int IconSize(LinkButton::Kind kind)
{
    switch (kind) {
    case LinkButton::Kind::Tab:
    case LinkButton::Kind::Icon:
        return 32;
    case LinkButton::Kind::Link:
        return 16;
    case LinkButton::Kind::Section:
        return 0;
    }
    return 16;
}

} // namespace

QString CaptionWithoutMnemonics(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            plain += caption[i];
        else if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
            plain += caption[++i];
    }
    return plain;
}

LinkButton::LinkButton(Kind kind, const QString& caption, const QString& iconName, QWidget* parent)
    : QToolButton(parent), m_kind(kind)
{
    setText(caption);
    setAutoRaise(true);
    const int iconSize = IconSize(kind);
    if (iconSize > 0 && !iconName.isEmpty()) {
        setIcon(QIcon::fromTheme(iconName));
        setIconSize(QSize(iconSize, iconSize));
    }
    setToolTip(CaptionWithoutMnemonics(caption));
    setAccessibleName(toolTip());
    switch (kind) {
    case Kind::Tab:
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setCheckable(true);
        setFont(RoleFont(FontRole::SubHeader));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        break;
    case Kind::Icon:
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setFont(RoleFont(FontRole::Button));
        break;
    case Kind::Link:
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setFont(RoleFont(FontRole::Link));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        break;
    case Kind::Section: {
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        QFont font = RoleFont(FontRole::SubHeader);
        setFont(font);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setToolTip({});
        break;
    }
    }
    if (kind != Kind::Section) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

void LinkButton::SetSelected(bool selected)
{
    setChecked(selected);
}

void LinkButton::enterEvent(QEnterEvent* event)
{
    // The caption lights up with the frame, as the links of a web page do.
    if (m_kind == Kind::Link) {
        QPalette lit = palette();
        lit.setColor(QPalette::ButtonText, lit.color(QPalette::Link));
        setPalette(lit);
    }
    QToolButton::enterEvent(event);
}

void LinkButton::leaveEvent(QEvent* event)
{
    if (m_kind == Kind::Link)
        setPalette({});
    QToolButton::leaveEvent(event);
}

} // namespace calvetta::widgets
