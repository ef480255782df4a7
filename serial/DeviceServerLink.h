#pragma once

#include "codec/Mbap.h"
#include "rtuline/Endpoint.h"
#include "serial/ReceiveQueue.h"

#include <QLockFile>
#include <QString>
#include <QTcpSocket>

#include <memory>
#include <optional>

// A COM number mapped to a device server: the window still sends and receives RTU frames,
// CRC included. On a transparent server they go through as they are; on a Modbus TCP gateway
// each request is wrapped in an MBAP header here and each reply unwrapped, with a CRC made for
// it, and a reply to any request but the last one sent is dropped.
class DeviceServerLink {
public:
    explicit DeviceServerLink(RtuLine::Endpoint endpoint);

    // Takes the endpoint's lock and connects, once; empty when connected, else why not, for
    // the user. Nothing connects before this, so listing the ports reaches no server.
    QString Connect(int timeoutMs);
    // False too once the server closed the link or the link broke.
    bool IsConnected() const;

    // Empty when the frame went out within the time, else why not.
    QString Write(const char* bytes, int count, int timeoutMs);

    // Moves what the server sent into `received`, as RTU bytes.
    void TakeArrivals(ReceiveQueue& received);
    std::size_t BufferedBytes() const;

    QTcpSocket& Socket() { return m_socket; }

    // The server's serial side keeps its own rate; what the window set is kept only to be
    // read back, for the times it works out.
    long baud = 0;

private:
    RtuLine::Endpoint m_endpoint;
    QTcpSocket m_socket;
    std::unique_ptr<QLockFile> m_lock;
    Module1::MbapStream m_mbap;
    std::uint16_t m_transaction = 0;
    std::optional<std::uint16_t> m_awaited;
};
