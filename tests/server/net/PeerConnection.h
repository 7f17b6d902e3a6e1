// A connection from a peer address, doing nothing else: what a request's
// checks of its caller need; with a proxifier of its own when given one.
#pragma once

#include <cstdint>

#include "server/net/Connection.h"

class PeerConnection final : public Connection {
public:
    explicit PeerConnection(uint32_t address, ConnProxifyingProc proc = nullptr)
        : Connection(nullptr, address, 3363), m_proc(proc) {}
    unsigned char* GetCurrentPacketPtr(uint32_t*) override { return nullptr; }
    int32_t GetCurrentMsgLength() override { return 0; }
    uint32_t GetHeaderSize() override { return 16; }
    unsigned char* GetHeaderPtr() override { return nullptr; }
    int32_t ReceivedError() override { return 0; }
    int32_t SendClose() override { return 0; }
    void CloseSelf(int32_t) override {}
    void DeleteSelf() override {}
    ConnProxifyingProc GetProxifyingProc() override { return m_proc; }

private:
    ConnProxifyingProc m_proc;
};
