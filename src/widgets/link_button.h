// The flat buttons of the main view and of the tabs' side panels: a theme icon and a caption, lit while
// the pointer is over it, with the hand cursor, reachable by Tab and by its caption's mnemonic. Four kinds:
// the tab band's buttons (a large icon beside the caption; the selected tab's button stays pressed), the
// bottom band's buttons (the caption under the icon), the side panels' links, and the side panels'
// section headings, which are captions only and take no focus or click.
#pragma once

#include <QToolButton>

namespace calvetta::widgets {

// A caption as it reads: "&&" shows as "&", a single "&" marks the mnemonic and is dropped.
QString CaptionWithoutMnemonics(const QString& caption);

class LinkButton : public QToolButton
{
    Q_OBJECT

public:
    enum class Kind
    {
        Tab,
        Icon,
        Link,
        Section,
    };

    LinkButton(Kind kind, const QString& caption, const QString& iconName, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }

    // A tab button marks the selected tab by staying pressed.
    void SetSelected(bool selected);
    bool IsSelected() const { return isChecked(); }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Kind m_kind;
};

} // namespace calvetta::widgets
