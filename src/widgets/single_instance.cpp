#include "widgets/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace calvetta::widgets {

namespace {

constexpr int kAnswerWait = 2000; // ms that a second copy gives the first to take its request
const QByteArray kShowRequest = QByteArrayLiteral("show\n");

} // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& program, QObject* parent)
    : QObject(parent), m_lock(QDir(folder).filePath(QStringLiteral(".%1.lock").arg(program)))
{
    // Socket names are short and global to the user: the folder is kept as its hash.
    const QByteArray hash =
        QCryptographicHash::hash(QDir(folder).absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    m_serverName = QStringLiteral("calvetta-%1-%2").arg(program, QString::fromLatin1(hash.left(16)));
    // Only a lock whose process is gone is stale, however old it is.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::Claim()
{
    if (!m_lock.tryLock(0)) {
        AskFirstToShow();
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a copy that crashed would refuse the name.
    QLocalServer::removeServer(m_serverName);
    m_server->listen(m_serverName);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kShowRequest.trimmed()))
                    Q_EMIT showRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

void SingleInstance::AskFirstToShow()
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kAnswerWait))
        return;
    socket.write(kShowRequest);
    socket.waitForBytesWritten(kAnswerWait);
    // The first copy closes the connection once it has read the request.
    socket.waitForDisconnected(kAnswerWait);
}

} // namespace calvetta::widgets
