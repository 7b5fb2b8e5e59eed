// The TLS settings of every connection the system makes: the peer's chain and host name are checked
// against the system's store plus the file that $SSL_CERT_FILE names.
#pragma once

#include <QSslConfiguration>

namespace calvetta::mail {

QSslConfiguration TlsConfiguration();

} // namespace calvetta::mail
