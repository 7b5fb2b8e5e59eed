// A small disk of the test's own that it can fill up: a size-limited tmpfs mounted in a private mount
// namespace, held by a child process for as long as the object lives (and no longer than the test
// program: the child ends when its pipe from the program closes, and the mount goes with it). Other
// processes reach it through that child's root, /proc/<pid>/root/.... A program that resolves links in
// its paths (SQLite does) must run inside the namespace, where the same paths lead to the same disk: it
// is started through Enter(). Root mounts it directly; another user needs user namespaces to be allowed.
#pragma once

#include "support/temp_folder.h"

#include <memory>

#include <QProcess>
#include <QString>

namespace calvetta::testing {

class SmallDisk
{
public:
    // Throws std::runtime_error saying why, when no such disk can be made here.
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // The path of a file on the disk, with a trailing slash for "" (the disk's top folder).
    QString Path(const QString& name = {}) const;

    // The command line before a program's own that starts it inside the disk's namespace.
    QStringList Enter() const;

    // Takes every free byte, as a disk that has filled up; Free gives them back.
    void Fill();
    void Free();
    qint64 FreeBytes() const;

private:
    TempFolder m_mountPoint;
    std::unique_ptr<QProcess> m_holder;
    QString m_root;
};

} // namespace calvetta::testing
