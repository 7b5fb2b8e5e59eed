#include "support/python_mail_reader.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QProcess>

namespace calvetta::testing {

namespace {

constexpr int kPythonTimeoutMs = 60'000;

// Reads the message from standard input and prints what it found as JSON.
constexpr char kReader[] = R"PY(
import sys, json, base64, email, email.policy
from email.parser import BytesParser
raw = sys.stdin.buffer.read()
msg = BytesParser(policy=email.policy.default).parsebytes(raw)
out = {"defects": [], "headers": {}, "addresses": {}, "parts": []}
def note(where, defects):
    for d in defects:
        out["defects"].append("%s: %s %s" % (where, type(d).__name__, d))
def fields(part, where):
    for name, value in part.items():
        note(where + " " + name, getattr(value, "defects", []))
        if where == "message":
            out["headers"][name.lower()] = str(value)
            if hasattr(value, "addresses"):
                out["addresses"][name.lower()] = [[a.display_name, a.addr_spec] for a in value.addresses]
def walk(part, path):
    where = "part " + (path or "top")
    note(where, part.defects)
    fields(part, "message" if path == "" else where)
    entry = {"type": part.get_content_type(), "path": path,
             "filename": part.get_filename() or "", "cid": part.get("Content-ID", "") or "",
             "charset": part.get_content_charset() or ""}
    if part.is_multipart():
        children = part.get_payload()
        entry["content"] = ""
        out["parts"].append(entry)
        inner = []
        for i, child in enumerate(children, 1):
            inner.append(walk(child, (path + "." if path else "") + str(i)))
        return part.get_content_type() + "(" + ",".join(inner) + ")"
    payload = part.get_payload(decode=True) or b""
    entry["content"] = base64.b64encode(payload).decode()
    out["parts"].append(entry)
    return part.get_content_type()
out["structure"] = walk(msg, "")
lines = raw.split(b"\r\n")
out["longest"] = max(len(l) for l in lines)
out["onlyCrLf"] = raw.endswith(b"\r\n") and all(b"\n" not in l and b"\r" not in l for l in lines[:-1])
print(json.dumps(out))
)PY";

} // namespace

const ReadPart* ReadMessage::Find(const QString& contentType, int nth) const
{
    for (const ReadPart& part : parts)
        if (part.contentType == contentType && nth-- == 0)
            return &part;
    return nullptr;
}

ReadMessage ReadWithPython(const QByteArray& message)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kReader)});
    if (!python.waitForStarted()) {
        ADD_FAILURE() << "python3 cannot be started: " << python.errorString().toStdString();
        return {};
    }
    python.write(message);
    python.closeWriteChannel();
    if (!python.waitForFinished(kPythonTimeoutMs) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    const QJsonObject json = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    ReadMessage read;
    for (const auto& defect : json[QLatin1String("defects")].toArray())
        read.defects << defect.toString();
    read.structure = json[QLatin1String("structure")].toString();
    read.headers = json[QLatin1String("headers")].toObject();
    read.addresses = json[QLatin1String("addresses")].toObject();
    read.longestLine = json[QLatin1String("longest")].toInteger();
    read.onlyCrLf = json[QLatin1String("onlyCrLf")].toBool();
    for (const auto& value : json[QLatin1String("parts")].toArray()) {
        const QJsonObject part = value.toObject();
        read.parts.push_back({part[QLatin1String("type")].toString(), part[QLatin1String("path")].toString(),
                              part[QLatin1String("filename")].toString(),
                              part[QLatin1String("cid")].toString(),
                              part[QLatin1String("charset")].toString(),
                              QByteArray::fromBase64(part[QLatin1String("content")].toString().toLatin1())});
    }
    return read;
}

} // namespace calvetta::testing
