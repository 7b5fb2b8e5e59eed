// The standard form of a message, as it is written on the wire and into a pickup file, whatever the
// builder, the job-message code or a forwarded mail handed over:
// - every line ends in CR LF and no line is longer than 998 bytes: quoted-printable parts get soft line
//   breaks (and trailing blanks encoded), Base64 is re-wrapped, a plain part with longer lines becomes
//   quoted-printable, and header fields are folded;
// - encoded words are at most 75 characters, split at character boundaries, and never inside quotes;
//   raw 8-bit header text becomes encoded words, and a non-ASCII file name uses RFC 2231;
// - display names are quoted where they must be, escapes included;
// - MIME-Version is present, and no multipart carries a transfer encoding.
// Whatever is already standard is left as it stands, byte for byte.
//
// It needs nothing but Qt Core, so that the kit's SMTP client can call it as the pickup writer does.
#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayView>

namespace calvetta::mail {

QByteArray MakeStandardMail(const QByteArray& message);
// The lines of the standard form in order, each without its line end, as MakeStandardMail ends each
// with CR LF. A view is valid during its call only.
void ForEachStandardLine(const QByteArray& message, const std::function<void(QByteArrayView line)>& take);

} // namespace calvetta::mail
