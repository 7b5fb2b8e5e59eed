#include "gui/webform/mail_script.h"

#include "gui/webform/page_rewrite.h"
#include "storage/list_record.h"

namespace calvetta::gui {

namespace {

// Any s1 subscribes: a subscribe button with an empty caption posts an empty s1.
constexpr char kSubject[] =
    "\n# SUBJECT\nif (isset($_POST['s1']))\n{\n$subject=%1;\n}\nelse\n{\n$subject=%2;\n}\n";

constexpr char kRecipient[] = "\n# LIST EMAIL ADDRESS\n$recipient = %1;\n";

// One line of the mail holds one value: its line breaks go. A value that is not text (f1[]=...) is
// empty.
constexpr char kPosted[] = "\n# ONE LINE OF THE FORM\n"
                           "function tavo_posted($name)\n{\n"
                           "if (!isset($_POST[$name]) || !is_string($_POST[$name])) return '';\n"
                           "return str_replace(array(\"\\r\", \"\\n\"), '', $_POST[$name]);\n}\n";

constexpr char kVerify[] = "\n# VERIFY SYNTAX\n$email = tavo_posted('f16');\n"
                           "if(!filter_var($email, FILTER_VALIDATE_EMAIL))\n{\n"
                           "die ('Error: Invalid Email Address');\n}\n\n# FORM VALUES\n"
                           "$body = '';\n$body .= \"Email: \".$email.\" \\n\";\n";

// The name is a literal of its own, outside the double quotes, so that it cannot interpolate.
constexpr char kField[] = "$body .= %1.\": \".tavo_posted('f%2').\" \\n\";\n";

constexpr char kSend[] =
    "\n# SEND MESSGAE\n"
    "\nif (function_exists('mb_send_mail'))\n"
    "{ mb_language('uni'); mb_internal_encoding('UTF-8'); mb_send_mail( $recipient, $subject, $body, "
    "\"From: $recipient\\r\\nMIME-Version: 1.0\\r\\nContent-type: text/plain; charset=utf-8\") or die "
    "('Error: Mail could not be sent.'); }\n"
    "else\n"
    "{ mail( $recipient, $subject, $body, \"From: $recipient\") or die ('Error: Mail could not be sent.'); "
    "}\n";

constexpr char kResult[] = "\n# SHOW RESULT PAGE\nheader('Location: '.%1);\n?>";

QString Piece(const char* piece)
{
    return QString::fromLatin1(piece);
}

} // namespace

QString PhpQuoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}

QString PhpScript(const WebformState& form, const storage::CListRecord& list)
{
    QString script = QStringLiteral("<?php\n");
    script += Piece(kSubject).arg(PhpQuoted(list.subscribeKeyword), PhpQuoted(list.removeKeyword));
    script += Piece(kRecipient).arg(PhpQuoted(list.main.address));
    script += Piece(kPosted);
    script += Piece(kVerify);
    for (int n = 1; n <= kFormFieldCount; ++n) {
        const FormField& field = form.fields[n - 1];
        if (field.ticked)
            script += Piece(kField).arg(PhpQuoted(field.name), QString::number(n));
    }
    script += Piece(kSend);
    // A line break in the address would end the header: the server refuses that, so it is left out.
    QString result = form.resultAddress.trimmed();
    result.remove(u'\r').remove(u'\n');
    script += Piece(kResult).arg(PhpQuoted(result));
    return script;
}

bool WritePhpScript(const WebformState& form, const storage::CListRecord& list)
{
    return WriteWebFile(form.scriptPath, PhpScript(form, list));
}

} // namespace calvetta::gui
