// What the kit's message classes share on top of GMime: one-time set-up, owning pointers for its
// objects, and the conversions of header values and part contents to and from UTF-8 text.
// Internal to the kit: callers see KitEmail and KitPart only.
#pragma once

#include <gmime/gmime.h>
#include <memory>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace calvetta::mail::gmime {

// Initialises GMime once, whichever thread comes first.
void EnsureInitialised();

struct Unref
{
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <class T> using Ptr = std::unique_ptr<T, Unref>;

// Parses a message; null when GMime finds none (no header at the start). The source must have passed
// the bounds check first.
Ptr<GMimeMessage> ParseMessage(const QByteArray& source);

// An object as GMime writes it: headers and content as they were parsed.
QByteArray ObjectBytes(GMimeObject* object);

// The content of a leaf part with its transfer encoding undone.
QByteArray DecodedContent(GMimePart* part);

// Bytes in a named character set as text. An unknown or missing name reads UTF-8 when the bytes are
// valid UTF-8, else Windows-1252, so that text always comes out.
QString TextFromBytes(const QByteArray& bytes, const QByteArray& charset);

// A raw header value unfolded, trimmed and with its encoded words (and 8-bit bytes) decoded.
QString DecodeHeaderValue(QByteArrayView raw);

// Text for an unstructured field (Subject): kept when ASCII, else in encoded words.
QByteArray EncodeText(const QString& text);
// A display name as a phrase: kept when it is atoms or already encoded words, quoted when it holds
// specials, encoded when it is not ASCII.
QByteArray EncodePhrase(const QString& name);
// A value for an address field: kept when ASCII, else parsed and written with encoded names.
QByteArray EncodeAddressField(const QString& value);

// "phrase <address>", or the address alone when there is no name.
QByteArray FormatMailbox(const QString& name, const QString& address);

// True when a value of an address field is safe for GMime's address parser (see mime_bounds.h).
bool IsParsableAddressValue(QByteArrayView raw);

struct Mailbox
{
    QString name;
    QString address;
};
// The mailboxes of an address field's raw value, groups flattened; empty when it is not parsable.
std::vector<Mailbox> ParseMailboxes(QByteArrayView raw);

} // namespace calvetta::mail::gmime
