// The test authority: made with the openssl program, once per test program.
#include "support/test_authority.h"

#include "support/child_process.h"

#include <stdexcept>

#include <QProcess>

namespace calvetta::testing {

namespace {

// A command line as words; the values (paths, which may hold spaces) go in for %1, %2 and so on.
QStringList Words(const QString& pattern, const QStringList& values)
{
    QStringList words = pattern.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words)
        for (qsizetype i = values.size(); i > 0; --i)
            word.replace(QLatin1Char('%') + QString::number(i), values[i - 1]);
    return words;
}

void Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(
            (program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))).toStdString() + " failed:\n" +
            process.readAll().toStdString());
}

} // namespace

TestAuthority::TestAuthority()
{
    const QString openssl = FindProgram(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        throw std::runtime_error("openssl is missing (package openssl)");
    const QString authorityKey = folder.Path(QStringLiteral("authority.key"));
    const QString newCertificate =
        QStringLiteral("req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30 "
                       "-keyout %1 -out %2 ");
    Run(openssl, Words(newCertificate + QStringLiteral("-subj /CN=Calvetta-Test-Authority "
                                                       "-addext basicConstraints=critical,CA:TRUE "
                                                       "-addext keyUsage=critical,keyCertSign,cRLSign"),
                       {authorityKey, authority}));
    Run(openssl, Words(newCertificate + QStringLiteral("-CA %3 -CAkey %4 -subj /CN=localhost "
                                                       "-addext subjectAltName=DNS:localhost "
                                                       "-addext basicConstraints=CA:FALSE "
                                                       "-addext extendedKeyUsage=serverAuth"),
                       {key, certificate, authority, authorityKey}));
}

const TestAuthority& TestAuthority::Shared()
{
    static const TestAuthority authority;
    return authority;
}

} // namespace calvetta::testing
