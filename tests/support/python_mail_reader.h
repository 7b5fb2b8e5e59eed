// An independent reader of MIME messages for the tests: Python's email package with its strict modern
// policy, run as a separate process. It reports every defect it notices, in the message, in each header
// field and in each part, and what each field and part decodes to.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace calvetta::testing {

struct ReadPart
{
    QString contentType; // "text/plain"
    QString path;        // its place in the tree: "", "1", "1.2" ...
    QString filename;
    QString contentId;
    QString charset;
    QByteArray content; // the decoded body; empty for a multipart
};

struct ReadMessage
{
    QStringList defects;   // "where: defect", for every defect found anywhere
    QString structure;     // "multipart/mixed(multipart/alternative(text/plain,text/html),application/pdf)"
    QJsonObject headers;   // field name (lower case) to its decoded text
    QJsonObject addresses; // field name (lower case) to [[display name, address], ...]
    std::vector<ReadPart> parts;
    qsizetype longestLine = 0;
    bool onlyCrLf = true; // every line ends in CR LF

    const ReadPart* Find(const QString& contentType, int nth = 0) const;
};

// Fails the current test (and returns an empty message) when python3 cannot be run.
ReadMessage ReadWithPython(const QByteArray& message);

} // namespace calvetta::testing
