// A real HTTPS server on loopback for the update check: openssl's s_server serving the files of a folder
// of its own, with the test authority's certificate for "localhost", which $SSL_CERT_FILE makes trusted.
// Every file it served shows in its output, so a test reads what the program asked for.
#pragma once

#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/test_authority.h"

#include <memory>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QTest>

namespace calvetta::testing {

class UpdateHost
{
public:
    UpdateHost() : m_port(FreeLoopbackPorts(1).front())
    {
        const QString openssl = FindProgram(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            throw std::runtime_error("openssl is missing (package openssl)");
        const TestAuthority& authority = TestAuthority::Shared();
        QDir().mkpath(m_files.Path(QStringLiteral("download")));
        QDir().mkpath(m_files.Path(QStringLiteral("install")));
        // -WWW serves paths below the working folder, which env -C sets.
        m_server = std::make_unique<ChildProcess>(
            QStringList{FindProgram(QStringLiteral("env")), QStringLiteral("-C"), m_files.Path(), openssl,
                        QStringLiteral("s_server"), QStringLiteral("-WWW"), QStringLiteral("-accept"),
                        QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("-cert"),
                        authority.certificate, QStringLiteral("-key"), authority.key},
            m_log.Path(QStringLiteral("s_server.txt")));
        if (!m_server->WaitUntilListening({m_port}, std::chrono::seconds(10)))
            throw std::runtime_error("openssl s_server did not start: " +
                                     ReadBytes(m_log.Path(QStringLiteral("s_server.txt"))).toStdString());
        Trust();
    }

    // Reached by the name that its certificate holds.
    QString host() const { return QStringLiteral("localhost:%1").arg(m_port); }
    quint16 port() const { return m_port; }

    static void Trust() { qputenv("SSL_CERT_FILE", TestAuthority::Shared().authority.toLocal8Bit()); }

    // The update information as the file on the host; empty: no file, so the host answers with its
    // error page.
    void Serve(const QByteArray& information)
    {
        const QString file = m_files.Path(QStringLiteral("download/online-update-TAVO.txt"));
        QFile::remove(file);
        if (!information.isEmpty())
            WriteBytes(file, information);
    }
    // A page for the install notice of this country code.
    void Accept(const QString& code)
    {
        WriteBytes(m_files.Path(QStringLiteral("install/TAVO-") + code), "thank you\n");
    }

    // The paths of the files served so far, in order, without their leading slash.
    QStringList Served() const
    {
        QStringList served;
        const QList<QByteArray> lines = ReadBytes(m_log.Path(QStringLiteral("s_server.txt"))).split('\n');
        for (const QByteArray& line : lines)
            if (line.startsWith("FILE:"))
                served << QString::fromLatin1(line.mid(5).trimmed());
        return served;
    }
    // The server logs a file once it has sent it, which may be just after the client has read it.
    QStringList ServedOnceSettled(qsizetype expected) const
    {
        (void)QTest::qWaitFor([&] { return Served().size() >= expected; }, 2000);
        return Served();
    }

private:
    quint16 m_port;
    TempFolder m_files;
    TempFolder m_log;
    std::unique_ptr<ChildProcess> m_server;
};

} // namespace calvetta::testing
