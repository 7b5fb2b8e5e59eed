// A private folder that lives as long as the test that made it.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace calvetta::testing {

class TempFolder
{
public:
    TempFolder();
    // The path of a file inside, with a trailing slash for "" (the folder itself).
    QString Path(const QString& name = {}) const;

private:
    QTemporaryDir m_dir;
};

// The bytes of a file, or empty when missing.
QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

} // namespace calvetta::testing
