/*
 * Carries the state word and the common close that every protocol connection shares. StartRead and
 * StartWrite add a direction to the state and the Complete calls take it away, so one read and one
 * write may overlap but neither starts twice. Close tears the object down unless the peer's
 * closing message goes out first.
 */
#include "server/net/Connection.h"

#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "manager/net/TCPConnections.h"

Connection::Connection(unsigned char const* peerName, uint32_t peerAddr, int32_t peerPort)
    : ipAddr(peerAddr), port(peerPort) {
    // The length byte is at most 255, so with itself it fills the 256 bytes of name at most.
    if (peerName)
        std::memcpy(name, peerName, static_cast<size_t>(peerName[0]) + 1);
}

Connection::~Connection() {
    if (ConnWriteQueElm* const elm = currentWriteElm) {
        currentWriteElm = nullptr;
        elm->DeleteSelf();
    }
}

namespace {

// Moves the state from `from[i]` to `to[i]` in one step, whichever thread
// reads and writes at once; `done` is a state that needs no move.
bool Move(std::atomic<int32_t>& state, int32_t const (&from)[2], int32_t const (&to)[2], int32_t done = -1) {
    int32_t s = state.load();
    for (;;) {
        if (s == done)
            return true;
        // For StartRead, idle (1) becomes reading (4) and writing (5) becomes read-write (6);
        // other states are refused.
        int32_t const next = s == from[0] ? to[0] : s == from[1] ? to[1] : -1;
        if (next < 0)
            return false;
        // A failed exchange reloads s, so the next turn judges the state another thread left.
        if (state.compare_exchange_weak(s, next))
            return true;
    }
}

}  // namespace

int32_t Connection::SendAttrVector(DataSpace*, unsigned char* flat, int32_t, void*, AsyncRef*, int32_t, int32_t) {
    DSDisposePtr(flat);
    return 0;
}

bool Connection::StartRead() {
    return Move(state, {kConnIdle, kConnWriting}, {kConnReading, kConnReadWrite});
}

bool Connection::ReadComplete() {
    return Move(state, {kConnReading, kConnReadWrite}, {kConnIdle, kConnWriting});
}

bool Connection::StartWrite() {
    return Move(state, {kConnIdle, kConnReading}, {kConnWriting, kConnReadWrite});
}

bool Connection::WriteComplete() {
    // A write that ends after Close began still succeeds and leaves kConnClosing standing.
    return Move(state, {kConnWriting, kConnReadWrite}, {kConnIdle, kConnReading}, kConnClosing);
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
    // Must stay last: no member may be touched once the object has deleted itself.
    DeleteSelf();
    return 0;
}
