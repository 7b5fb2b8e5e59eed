// Makes the shipped message files from their sources in resources/default.
//
// A source is a message file written in UTF-8, so that it can be read and changed like any other
// text in the repository: the markers, the six info lines and the bodies, line by line. The lines
// keep their indentation; blank lines at the end of a body are dropped. The build stops on a source
// that lacks a marker, and on one that would not read back as written.
//
//   calvetta_msggen OUTPUT_FOLDER SOURCE.msg9.txt...   writes OUTPUT_FOLDER/SOURCE.msg9
#include "platform/text_file.h"
#include "storage/message_file.h"

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

using calvetta::storage::CTmsgMessage;

constexpr char kSourceEnding[] = ".txt";

// The markers that every message file holds, in the order in which they must come.
const QStringList kMarkers{
    QStringLiteral("<<<__TAVO__INFO__PART__>>>"), QStringLiteral("<<<__TAVO__TEXT__PART__>>>"),
    QStringLiteral("<<<__TAVO__HTML__PART__>>>"), QStringLiteral("<<<__TAVO__FILE__PART__>>>"),
    QStringLiteral("<<<__TAVO__CID__PART__>>>")};

[[noreturn]] void Fail(const QString& message)
{
    std::fprintf(stderr, "calvetta_msggen: %s\n", qPrintable(message));
    std::exit(1);
}

CTmsgMessage::LoadRules SourceRules()
{
    auto rules = CTmsgMessage::LoadRules::AsWritten();
    rules.trimBodyEnds = true;
    return rules;
}

void CheckMarkers(const QString& source, const QStringList& lines)
{
    qsizetype at = 0;
    for (const QString& marker : kMarkers) {
        at = lines.indexOf(marker, at);
        if (at < 0)
            Fail(QStringLiteral("%1: no line %2 after the markers before it").arg(source, marker));
    }
}

bool SameMessage(const CTmsgMessage& a, const CTmsgMessage& b)
{
    return a.m_strListId == b.m_strListId && a.m_strSubject == b.m_strSubject &&
           a.m_strListName == b.m_strListName && a.m_strDescription == b.m_strDescription &&
           a.m_strToForm == b.m_strToForm && a.m_strUnsubscribe == b.m_strUnsubscribe &&
           a.m_nSourceMode == b.m_nSourceMode && a.m_strText == b.m_strText && a.m_strHtml == b.m_strHtml &&
           a.m_arrFilePath == b.m_arrFilePath && a.m_arrCidPath == b.m_arrCidPath;
}

void Convert(const QString& source, const QDir& output)
{
    const auto text = calvetta::ReadTextFile(source);
    if (!text)
        Fail(QStringLiteral("cannot read %1").arg(source));
    CheckMarkers(source, calvetta::SplitTextLines(*text));

    CTmsgMessage message;
    message.Parse(*text, SourceRules());
    QString name = QFileInfo(source).fileName();
    name.chop(qsizetype(sizeof kSourceEnding) - 1);
    const QString target = output.filePath(name);
    if (!message.Save(target))
        Fail(QStringLiteral("cannot write %1").arg(target));
    // Shipped files are read by whichever account runs the programs, not only by the builder.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther);

    CTmsgMessage written;
    if (!written.Load(target, SourceRules()) || !SameMessage(message, written))
        Fail(QStringLiteral("%1 does not read back as written: does a body line look like a marker?")
                 .arg(source));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() < 2)
        Fail(QStringLiteral("usage: calvetta_msggen OUTPUT_FOLDER SOURCE.msg9.txt..."));
    const QDir output(arguments[0]);
    if (!QDir().mkpath(output.path()))
        Fail(QStringLiteral("cannot make %1").arg(output.path()));
    for (const QString& source : arguments.mid(1)) {
        if (!source.endsWith(QLatin1String(kSourceEnding)))
            Fail(QStringLiteral("%1: a source ends in %2").arg(source, QLatin1String(kSourceEnding)));
        Convert(source, output);
    }
    return 0;
}
