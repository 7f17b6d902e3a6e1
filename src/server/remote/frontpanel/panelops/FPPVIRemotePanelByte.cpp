#include "server/remote/frontpanel/panelops/FPPVIRemotePanelByte.h"

#include <map>
#include <mutex>

namespace {

struct Bytes {
    std::mutex lock;
    std::map<DataSpace const*, uint8_t> of;
};

Bytes& TheBytes() {
    static Bytes bytes;
    return bytes;
}

}  // namespace

void FPPSetRemotePanelByte(DataSpace const* ds, uint8_t value) {
    if (!ds)
        return;
    Bytes& b = TheBytes();
    std::lock_guard<std::mutex> const hold(b.lock);
    if (value)
        b.of[ds] = value;
    else
        b.of.erase(ds);
}

uint8_t FPPRemotePanelByteOf(DataSpace const* ds) {
    Bytes& b = TheBytes();
    std::lock_guard<std::mutex> const hold(b.lock);
    auto const at = b.of.find(ds);
    return at == b.of.end() ? 0 : at->second;
}

void FPPForgetRemotePanelByte(DataSpace const* ds) {
    FPPSetRemotePanelByte(ds, 0);
}
