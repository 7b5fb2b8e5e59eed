// The wildcard match of the subject and sender patterns. '*' stands for any run of bytes; the text
// must begin with the part before the first star, each further segment is taken at its first
// occurrence from the left, without going back, and the last segment must end the text. Bytes compare
// exactly: the case-blind callers fold text and pattern alike (FoldedLetters).
#pragma once

#include <QByteArrayView>

namespace calvetta::service::bounce {

bool WildcardMatch(QByteArrayView text, QByteArrayView pattern);

} // namespace calvetta::service::bounce
