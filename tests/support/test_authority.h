// A certificate authority of the tests' own and a server certificate that it signed for "localhost" alone,
// so that a client which checks host names refuses the servers when it reaches them as 127.0.0.1.
// Elliptic-curve keys take no time to make.
#pragma once

#include "support/temp_folder.h"

#include <QString>

namespace calvetta::testing {

struct TestAuthority
{
    TestAuthority();
    // Made on first use and kept until the test program ends.
    static const TestAuthority& Shared();

    TempFolder folder;
    QString authority = folder.Path(QStringLiteral("authority.pem")); // what a client is to trust
    QString certificate = folder.Path(QStringLiteral("localhost.pem"));
    QString key = folder.Path(QStringLiteral("localhost.key"));
};

} // namespace calvetta::testing
