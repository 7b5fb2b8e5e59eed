// A delay line between a client and a server on loopback, for measuring a mail client as a distant server
// would see it. Each byte goes on a fixed time after it arrived, in both directions, and the bytes behind
// it keep coming meanwhile: the line adds a round trip of twice that time and limits nothing else.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <QtGlobal>

namespace calvetta::bench {

class DelayLine
{
public:
    // Listens on a free loopback port and connects each client that comes to 127.0.0.1:serverPort.
    // Throws std::runtime_error when it cannot listen.
    DelayLine(quint16 serverPort, std::chrono::microseconds oneWay);
    // Cuts every connection that is still open.
    ~DelayLine();
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    quint16 port() const { return m_port; }

private:
    class Connection;
    void Accept();

    const quint16 m_serverPort;
    const std::chrono::microseconds m_oneWay;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_closing{false};
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::thread m_acceptor;
};

} // namespace calvetta::bench
