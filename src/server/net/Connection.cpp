#include "server/net/Connection.h"

#include <cstring>

#include "manager/net/TCPConnections.h"

Connection::Connection(unsigned char const* peerName, uint32_t peerAddr, int32_t peerPort)
    : ipAddr(peerAddr), port(peerPort) {
    if (peerName)
        std::memcpy(name, peerName, static_cast<size_t>(peerName[0]) + 1);
}

Connection::~Connection() {
    if (ConnWriteQueElm* const elm = currentWriteElm) {
        currentWriteElm = nullptr;
        elm->DeleteSelf();
    }
}

bool Connection::StartRead() {
    if (state != kConnIdle && state != kConnWriting)
        return false;
    state = state == kConnIdle ? kConnReading : kConnReadWrite;
    return true;
}

bool Connection::ReadComplete() {
    if (state != kConnReading && state != kConnReadWrite)
        return false;
    state = state == kConnReading ? kConnIdle : kConnWriting;
    return true;
}

bool Connection::StartWrite() {
    if (state != kConnIdle && state != kConnReading)
        return false;
    state = state == kConnIdle ? kConnWriting : kConnReadWrite;
    return true;
}

bool Connection::WriteComplete() {
    switch (state) {
    case kConnClosing:
        return true;
    case kConnWriting:
        state = kConnIdle;
        return true;
    case kConnReadWrite:
        state = kConnReading;
        return true;
    default:
        return false;
    }
}

int32_t Connection::Close(int32_t forced) {
    if (state == kConnClosed)
        return 1;
    if (state == kConnClosing)
        return 0;
    if (!forced && state != kConnConnecting && SendClose() == 0)
        return 0;
    state = kConnClosing;
    CloseSelf(forced);
    if (nc) {
        NCClose(nc);
        nc = 0;
    }
    DeleteSelf();
    return 0;
}
