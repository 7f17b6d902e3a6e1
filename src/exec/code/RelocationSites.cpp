#include "exec/code/RelocationSites.h"

#include "manager/report/NativeBytes.h"

namespace {

uint32_t LoadBig32(uint8_t const* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

void StoreBig32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

uint32_t Low32(uintptr_t v) {
    return static_cast<uint32_t>(v);
}

// Instruction pairs: only the immediate fields (bytes 2-3 of each) change.
class PowerPCSites final : public RelocationSites {
public:
    size_t AddressSiteSize() const override { return 8; }
    size_t SelfRelativeSiteSize() const override { return 8; }

    void StoreAddress(uint8_t* site, uintptr_t address) const override { StorePair(site, Low32(address)); }

    void Rebase(uint8_t* site, uint32_t oldBase, uintptr_t base) const override {
        uint32_t const value = uint32_t{site[2]} << 24 | uint32_t{site[3]} << 16 | uint32_t{site[6]} << 8 | site[7];
        StorePair(site, value + (Low32(base) - oldBase));
    }

    void StoreSelfRelative(uint8_t* site, bool undo) const override {
        uint32_t const own = Low32(reinterpret_cast<uintptr_t>(site));
        StoreBig32(site, undo ? 0 : own + 4 + LoadBig32(site + 4));
    }

private:
    static void StorePair(uint8_t* site, uint32_t value) {
        site[2] = static_cast<uint8_t>(value >> 24);
        site[3] = static_cast<uint8_t>(value >> 16);
        site[6] = static_cast<uint8_t>(value >> 8);
        site[7] = static_cast<uint8_t>(value);
    }
};

class HostSites final : public RelocationSites {
public:
    size_t AddressSiteSize() const override { return sizeof(uintptr_t); }
    size_t SelfRelativeSiteSize() const override { return 2 * sizeof(uintptr_t); }

    void StoreAddress(uint8_t* site, uintptr_t address) const override { zb::StoreNative(site, address); }

    // The list keeps only 32 bits of the old base, so the offset is taken
    // from the low word and the sum made again in pointer width.
    void Rebase(uint8_t* site, uint32_t oldBase, uintptr_t base) const override {
        auto const offset = static_cast<int32_t>(Low32(zb::LoadNative<uintptr_t>(site)) - oldBase);
        zb::StoreNative(site, base + static_cast<uintptr_t>(static_cast<intptr_t>(offset)));
    }

    void StoreSelfRelative(uint8_t* site, bool undo) const override {
        uintptr_t const after = zb::LoadNative<uintptr_t>(site + sizeof(uintptr_t));
        uintptr_t const own = reinterpret_cast<uintptr_t>(site);
        zb::StoreNative(site, undo ? uintptr_t{0} : own + sizeof(uintptr_t) + after);
    }
};

}  // namespace

RelocationSites const& PowerPCRelocationSites() {
    static PowerPCSites const sites;
    return sites;
}

RelocationSites const& HostRelocationSites() {
    static HostSites const sites;
    return sites;
}

RelocationSites const& ProfileRelocationSites() {
    return kPowerPCCodeProfile ? PowerPCRelocationSites() : HostRelocationSites();
}
