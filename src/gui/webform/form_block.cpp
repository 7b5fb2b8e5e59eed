// The pieces of the block. Both layouts have the same rows in the same order; only the markup of a row
// differs, so each layout is one table of row patterns and one writer serves both.
#include "gui/webform/form_block.h"

#include "storage/language.h"
#include "texts/tavo_texts.h"

namespace calvetta::gui {

namespace {

struct LayoutPieces
{
    const char* field; // %1 label, %2 input name, %3 size
    const char* bothButtons;
    const char* subscribeButton;
    const char* unsubscribeButton;
    const char* credit; // %1 maker, %2 product, %3 caption
};

constexpr LayoutPieces kTable = {
    "<tr><td class=\"tavoform\">%1:&nbsp;</td><td class=\"tavoform\"><input type=\"text\" name=\"%2\" "
    "size=\"%3\"></td></tr>",
    "<tr><td colspan=\"2\" class=\"tavoform\" align=\"center\"><input type=\"submit\" name=\"s1\" "
    "value=\"%1\">&nbsp;&nbsp;-&nbsp;&nbsp;<input type=\"submit\" name=\"s2\" value=\"%2\"></td></tr>\r\n",
    "<tr><td>&nbsp;</td><td class=\"tavoform\"><input type=\"submit\" name=\"s1\" "
    "value=\"%1\"></td></tr>\r\n",
    "<tr><td>&nbsp;</td><td class=\"tavoform\"><input type=\"submit\" name=\"s2\" "
    "value=\"%1\"></td></tr>\r\n",
    "<tr><td colspan=\"2\" class=\"tavoforml\" align=\"center\">Powered by&nbsp;<a href=\"%1\" "
    "target=\"_blank\">Brenik</a>&nbsp;<a href=\"%2\" target=\"_blank\">%3</a></td></tr>\r\n",
};

constexpr LayoutPieces kStacked = {
    "<tr><td class=\"tavoform\">%1:<br><input type=\"text\" name=\"%2\" size=\"%3\"></td></tr>",
    "<tr><td class=\"tavoform\"><input type=\"submit\" name=\"s1\" value=\"%1\"></td></tr><tr><td "
    "class=\"tavoform\"><input type=\"submit\" name=\"s2\" value=\"%2\"></td></tr>\r\n",
    "<tr><td class=\"tavoform\"><input type=\"submit\" name=\"s1\" value=\"%1\"></td></tr>\r\n",
    "<tr><td class=\"tavoform\"><input type=\"submit\" name=\"s2\" value=\"%1\"></td></tr>\r\n",
    "<tr><td class=\"tavoforml\">Powered by<br><a href=\"%1\" target=\"_blank\">Brenik</a>&nbsp;<a "
    "href=\"%2\" target=\"_blank\">%3</a></td></tr>\r\n",
};

// The row of field 13 has always been followed directly by the next row on its line; pages that were
// made before keep comparing equal.
constexpr int kJoinedFieldRow = 13;

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// A font value goes into the style sheet, where markup is not read: what could close the rule or the
// style element is left out.
QString StyleValue(QString value)
{
    for (const QChar bad : {u'<', u'>', u'{', u'}', u';'})
        value.remove(bad);
    return value;
}

QString Pattern(const char* piece)
{
    return QString::fromLatin1(piece);
}

QString FieldRow(const LayoutPieces& pieces, const QString& label, const QString& name, int size, bool join)
{
    return Pattern(pieces.field).arg(Escaped(label), name, QString::number(size)) +
           (join ? QString() : QStringLiteral("\r\n"));
}

QString ButtonRow(const LayoutPieces& pieces, const WebformState& form)
{
    switch (form.formType) {
    case FormType::SubscribeOnly:
        return Pattern(pieces.subscribeButton).arg(Escaped(form.subscribeCaption));
    case FormType::UnsubscribeOnly:
        return Pattern(pieces.unsubscribeButton).arg(Escaped(form.unsubscribeCaption));
    case FormType::Both:
        break;
    }
    return Pattern(pieces.bothButtons)
        .arg(Escaped(form.bothSubscribeCaption), Escaped(form.bothUnsubscribeCaption));
}

QString WriteFormIn(const LayoutPieces& pieces, const WebformState& form, const CreditLinks& credit)
{
    QString text = QStringLiteral("<form method=\"POST\" action=\"%1\"><table border=\"0\" cellspacing=\"0\" "
                                  "cellpadding=\"3\" class=\"tavoform\">\r\n")
                       .arg(Escaped(form.scriptName));
    text += FieldRow(pieces, form.addressLabel, QStringLiteral("f16"), form.inputSize, false);
    for (int n = 1; n <= kFormFieldCount; ++n) {
        const FormField& field = form.fields[n - 1];
        if (field.ticked)
            text += FieldRow(pieces, field.label, QStringLiteral("f%1").arg(n), form.inputSize,
                             n == kJoinedFieldRow);
    }
    text += ButtonRow(pieces, form);
    text += Pattern(pieces.credit)
                .arg(Escaped(credit.makerAddress), Escaped(credit.productAddress), Escaped(credit.caption));
    text += QStringLiteral("</table></form>\r\n");
    return text;
}

} // namespace

CreditLinks CreditLinksOf(const storage::LanguageTexts& texts, QDate day)
{
    const int d = day.day();
    const Text caption = d % 3 == 0   ? Text::WebformCreditThird
                         : d % 2 == 0 ? Text::WebformCreditSecond
                                      : Text::WebformCreditFirst;
    return {texts[Text::WebformMakerAddress], texts[Text::WebformProductAddress], texts[caption]};
}

QString WriteStyle(const WebformState& form)
{
    const QString family = StyleValue(form.fontFamily), size = StyleValue(form.fontSize);
    return QStringLiteral("<style type=\"text/css\">\r\n") +
           QStringLiteral(".tavoform {font-family:%1; font-size:%2;}\r\n").arg(family, size) +
           QStringLiteral(".tavoforml {font-family:Arial; font-size:9px; color:#666666}\r\n") +
           QStringLiteral(".tavoforml a:link, .tavoforml a:visited, .tavoforml a:active, .tavoforml a:hover "
                          "{color:#666666; text-decoration: none;}\r\n") +
           QStringLiteral(".tavoform input {font-family:%1; font-size:%2;}\r\n").arg(family, size) +
           QStringLiteral("</style>\r\n");
}

QString WriteTableForm(const WebformState& form, const CreditLinks& credit)
{
    return WriteFormIn(kTable, form, credit);
}

QString WriteStackedForm(const WebformState& form, const CreditLinks& credit)
{
    return WriteFormIn(kStacked, form, credit);
}

QString FormBlock(const WebformState& form, const CreditLinks& credit)
{
    return QStringLiteral("\r\n\r\n<!-- START Brenik Calvetta Webform %1 -->\r\n").arg(credit.makerAddress) +
           WriteStyle(form) +
           (form.layout == FormLayout::Table ? WriteTableForm(form, credit)
                                             : WriteStackedForm(form, credit)) +
           QStringLiteral("<!-- END Brenik Calvetta Webform -->\r\n\r\n");
}

} // namespace calvetta::gui
