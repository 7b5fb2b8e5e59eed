#include "mail/kit/tls_configuration.h"

#include <QSslCertificate>
#include <QSslSocket>

namespace calvetta::mail {

// Qt does not read $SSL_CERT_FILE by itself.
QSslConfiguration TlsConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QByteArray extra = qgetenv("SSL_CERT_FILE");
    if (!extra.isEmpty()) {
        QList<QSslCertificate> authorities = configuration.caCertificates();
        authorities << QSslCertificate::fromPath(QString::fromLocal8Bit(extra), QSsl::Pem);
        configuration.setCaCertificates(authorities);
    }
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

} // namespace calvetta::mail
