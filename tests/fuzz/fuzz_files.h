// The file that a target hands to a reader that takes a path: the input's bytes, written afresh into a
// folder of the process's own for each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace calvetta::fuzz {

inline QString FolderPath(const QString& name)
{
    static const QTemporaryDir folder;
    return folder.filePath(name);
}

inline QString WriteInput(const QString& name, const std::uint8_t* data, std::size_t size)
{
    const QString path = FolderPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size))
        std::abort();
    return path;
}

} // namespace calvetta::fuzz
