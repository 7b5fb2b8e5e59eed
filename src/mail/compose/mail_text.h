// The text conversions of message composition: message texts become UTF-8 bytes, text parts become
// quoted-printable, and an HTML message gets its plain-text alternative.
//
// Texts are Unicode (QString) until they are written; what goes into a message is their UTF-8 form,
// which is the narrow text of this system.
#pragma once

#include <QByteArray>
#include <QString>

namespace calvetta::mail {

// The UTF-8 bytes of a message text. A text holding "<html>" or "<HTML>" is cut down to its document:
// everything before its first "<" goes, and so does everything after the first "</HTML>" (or, without
// one, "</html>"), the closing tag staying.
QByteArray HtmlToUtf8(const QString& text);

// The same, back as a text: what the builder is given from a message file.
QString HtmlToUtf8Text(const QString& text);

// Quoted-printable of the UTF-8 bytes, exactly as the message files expect to be filled later: printable
// ASCII but "=", and CR, LF, TAB and space, stay as they are; everything else is "=XX". No soft line
// breaks are inserted, so a placeholder in the text stays whole in the encoded form (the standard form
// of a message, made when it is sent, breaks the lines).
QString QuotedPrintableEncode(const QString& text);

// The plain-text alternative of an HTML text: the body's text with one line per paragraph, line break,
// table cell, heading and list item ("- " in front), tags and comments removed, &quot; &amp; &lt; &gt;
// and &nbsp; decoded, blank lines run together. Lines end in LF.
QString HtmlToPlainText(const QString& html);

// A value as it may stand in a header or an envelope line: every CR and LF becomes a blank, so that no
// name, subject or address can start a line of its own.
QString OneLine(const QString& value);

// A value in double quotes, on one line (OneLine), with its double quotes and backslashes escaped, so
// that a name or a file name holding either still ends where it should.
QString QuotedText(const QString& value);

// The List-Unsubscribe field of a list for one recipient:
// "List-Unsubscribe: <mailto:LISTEMAIL?subject=KEYWORD&body=Email:RECIPIENT>". Anything in the three
// values that would end or split the address (blanks, "&", "?", "#", ">", "%", line ends, non-ASCII) is
// percent-encoded; an ordinary address and keyword are inserted as they are.
QString ListUnsubscribeField(const QString& listAddress, const QString& removeKeyword,
                             const QString& recipient);

} // namespace calvetta::mail
