// One running copy of a desktop program per documents folder. The first copy holds a lock file there and
// listens on a local socket named after the folder; a second copy finds the lock, asks the first through
// the socket to show its window, and ends.
#pragma once

#include <memory>

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

namespace calvetta::widgets {

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `folder` is the documents folder; `program` names the program ("tavo"), so that the programs do
    // not keep each other out.
    SingleInstance(const QString& folder, const QString& program, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy: it now holds the lock and listens. False when another copy runs
    // (or the lock cannot be taken); the other copy has then been asked to show itself.
    bool Claim();

Q_SIGNALS:
    // A later copy asked this one to show its window.
    void showRequested();

private:
    void AskFirstToShow();

    QString m_serverName;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace calvetta::widgets
