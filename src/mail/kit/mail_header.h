// A block of header lines as raw fields. Each field keeps its bytes as they stood (name, colon, value,
// folding and line end), so that a message whose header is edited leaves with every other field, and
// its body, byte for byte as received. Values are read unfolded and decoded to UTF-8.
//
// The block ends at the first empty line, as GMime reads it. A line that is no field (no colon, or
// blanks in the name) is kept where it stands but never matches a name.
#pragma once

#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace calvetta::mail {

class KitHeaderBlock
{
public:
    KitHeaderBlock() = default;

    // The header block at the start of `text`; `rest`, when given, receives what follows it (the
    // empty line and the body), so that Bytes() + rest gives `text` back.
    static KitHeaderBlock Parse(const QByteArray& text, QByteArray* rest = nullptr);
    // A block made of groups of header lines separated by blank lines, read as one block with the
    // blank lines dropped; only the first `maxGroups` groups count (a delivery report has one group
    // for the message and one per recipient).
    static KitHeaderBlock ParseGroups(const QByteArray& text, int maxGroups);

    QByteArray Bytes() const;
    bool IsEmpty() const { return m_fields.empty(); }

    // Reading. Names compare without regard to case.
    QString Field(const QString& name) const; // the first field's value, decoded; empty when absent
    bool HasFieldValue(const QString& name, const QString& value) const; // any field, ignoring case
    QByteArray RawValue(const QString& name) const; // the first field's value unfolded, not decoded
    std::vector<QByteArray> RawValues(const QString& name) const; // every field of that name
    QStringList FieldNames() const;                               // in order, repeats included

    // Editing. The value is the text after "Name: ", already fit for a header; a long one is folded.
    // Replaces the first field of that name where it stands and drops the others, or appends one.
    void SetField(const QByteArray& name, const QByteArray& encodedValue);
    void AppendField(const QByteArray& name, const QByteArray& encodedValue);
    void RemoveFields(const QString& name);

private:
    struct RawField
    {
        QByteArray name; // empty for a line that is no field
        QByteArray bytes;
    };

    int IndexOf(const QString& name, int from = 0) const;
    QByteArray LineEnd() const;
    QByteArray FieldBytes(const QByteArray& name, const QByteArray& encodedValue) const;

    std::vector<RawField> m_fields;
};

// A field name that can be written: printable ASCII without blanks or a colon.
bool IsValidFieldName(QByteArrayView name);

// CR, LF and NUL become blanks, so that no value can end its header line and start another.
QString WithoutLineBreaks(const QString& value);

} // namespace calvetta::mail
