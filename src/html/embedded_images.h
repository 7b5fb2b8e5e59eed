// Embedding the local images of a message's HTML: every image file that the HTML refers to by a path
// of this machine becomes an image entry of the message with a content id of its own, and the HTML
// then refers to it as "cid:" and that id.
#pragma once

#include "storage/message_file.h"

#include <QString>

namespace calvetta::html {

// Drops every image entry whose "cid:" reference the HTML no longer holds, then adds an entry for each
// reference (FindImageReferences) that resolves against `baseFile` to an image file that is not empty
// and whose exact text has no entry yet. New ids take the stamp of this moment and the lowest counter
// from the entry count on that no image of the message uses. The HTML is not changed. True when the
// message has an image afterwards.
bool EmbedLocalImages(const QString& html, storage::CTmsgMessage& message, const QString& baseFile);

// The HTML with every reference that is an image's source replaced by "cid:" and its id, where the
// reference stands whole as a value; the entries are brought up to date with EmbedLocalImages on the
// way. Callers run EmbedLocalImages on the HTML first and keep what this returns.
QString ApplyEmbeddedImages(const QString& html, storage::CTmsgMessage& message, const QString& baseFile);

} // namespace calvetta::html
