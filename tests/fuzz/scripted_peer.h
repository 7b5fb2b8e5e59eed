// The peer of the targets that fuzz a client's reply reader: the scripted server sends the input as
// it stands and half-closes, so that the client reads exactly those bytes, then the end of the
// connection, and never waits for its read time-out.
#pragma once

#include "support/mail_servers.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QCoreApplication>

namespace calvetta::fuzz {

// Every client of the targets meets its peer within this: the connection is on loopback, and the
// peer's bytes are all there before the first read.
inline constexpr std::chrono::seconds kPeerTimeout{2};
// A client that opens its connection again after a failure hears the same bytes again, rather than
// waiting in the listen queue for its time-out.
inline constexpr int kPeerConnections = 1000;

inline std::unique_ptr<testing::ScriptedServer> PeerSaying(const std::uint8_t* data, std::size_t size)
{
    // The sockets want an application object, as in every program of the system.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static const QCoreApplication application(argc, argv);

    using Server = testing::ScriptedServer;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    return std::make_unique<Server>(std::vector<Server::Step>{Server::SendRaw(bytes), Server::HalfClose()},
                                    kPeerConnections);
}

} // namespace calvetta::fuzz
