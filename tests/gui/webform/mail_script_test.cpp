// The mail script as it is written, and PHP's own judgement of it: every value of the list and the
// wizard is a literal of its own, whatever quotes, backslashes or PHP syntax it holds.
#include "gui/webform/mail_script.h"
#include "gui/webform/webform_sample.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace calvetta::testing {
namespace {

// What `php -l` says of the script: "No syntax errors detected" when PHP can run it.
QString Lint(const QString& script)
{
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("form.php"));
    WriteBytes(path, script.toUtf8());
    QProcess php;
    php.setProcessChannelMode(QProcess::MergedChannels);
    php.start(QStringLiteral("php"), {QStringLiteral("-l"), path});
    EXPECT_TRUE(php.waitForFinished()) << "php-cli is needed for this test";
    return QString::fromUtf8(php.readAll());
}

TEST(MailScript, TheScriptMailsTheTickedFieldsByTheirNamesAndRedirects)
{
    TempFolder folder;
    const storage::CListRecord list = SampleList();
    gui::WebformState form = SampleForm(list, folder);
    form.fields[1].ticked = false;
    form.fields[2].label = QStringLiteral("Your age");

    const QString script = gui::PhpScript(form, list);
    EXPECT_TRUE(
        script.startsWith(QStringLiteral("<?php\n\n# SUBJECT\nif (isset($_POST['s1']))\n{\n"
                                         "$subject='subscribe';\n}\nelse\n{\n$subject='remove';\n}\n")));
    EXPECT_TRUE(
        script.contains(QStringLiteral("\n# LIST EMAIL ADDRESS\n$recipient = 'jazz@example.org';\n")));
    EXPECT_TRUE(script.contains(QStringLiteral("$body = '';\n$body .= \"Email: \".$email.\" \\n\";\n"
                                               "$body .= 'NAME'.\": \".tavo_posted('f1').\" \\n\";\n"
                                               "$body .= 'AGE'.\": \".tavo_posted('f3').\" \\n\";\n\n")));
    EXPECT_FALSE(script.contains(QStringLiteral("CITY")));
    EXPECT_TRUE(script.contains(QStringLiteral("\n# SEND MESSGAE\n")));
    EXPECT_TRUE(script.contains(
        QStringLiteral("mb_send_mail( $recipient, $subject, $body, \"From: $recipient\\r\\nMIME-Version: "
                       "1.0\\r\\nContent-type: "
                       "text/plain; charset=utf-8\") or die ('Error: Mail could not be sent.'); }\n")));
    EXPECT_TRUE(script.endsWith(QStringLiteral(
        "\n# SHOW RESULT PAGE\nheader('Location: '.'https://www.example.org/thanks.html');\n?>")));
    EXPECT_TRUE(Lint(script).startsWith(QStringLiteral("No syntax errors detected")))
        << Lint(script).toStdString();
}

TEST(MailScript, QuotesBackslashesAndPhpSyntaxInTheValuesStayLiterals)
{
    TempFolder folder;
    storage::CListRecord list = SampleList();
    list.subscribeKeyword = QStringLiteral("rock'n'roll");
    list.removeKeyword = QStringLiteral("leave\\");
    list.main.address = QStringLiteral("o'hara@example.org");
    list.ext.fieldNames = {QStringLiteral("{$x} \"$y\""), QStringLiteral("it's ?> <?php"),
                           QStringLiteral("back\\slash'")};
    gui::WebformState form = SampleForm(list, folder);
    for (int i = 0; i < 3; ++i)
        form.fields[i].name = list.ext.fieldNames[i];
    form.resultAddress = QStringLiteral("  thanks.php?a='b'  ");

    const QString script = gui::PhpScript(form, list);
    EXPECT_TRUE(script.contains(QStringLiteral("$subject='rock\\'n\\'roll';")));
    EXPECT_TRUE(script.contains(QStringLiteral("$subject='leave\\\\';")));
    EXPECT_TRUE(script.contains(QStringLiteral("$recipient = 'o\\'hara@example.org';")));
    EXPECT_TRUE(script.contains(QStringLiteral("$body .= '{$x} \"$y\"'.\": \".tavo_posted('f1')")));
    EXPECT_TRUE(script.contains(QStringLiteral("$body .= 'it\\'s ?> <?php'.\": \"")));
    EXPECT_TRUE(script.contains(QStringLiteral("$body .= 'back\\\\slash\\''.\": \"")));
    EXPECT_TRUE(script.contains(QStringLiteral("header('Location: '.'thanks.php?a=\\'b\\'');")));
    EXPECT_TRUE(Lint(script).startsWith(QStringLiteral("No syntax errors detected")))
        << Lint(script).toStdString();
}

} // namespace
} // namespace calvetta::testing
