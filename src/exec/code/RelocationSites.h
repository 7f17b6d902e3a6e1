// The places in a code block that the loader fills with addresses, one form
// per code profile. The relocation list names them the same way on every
// profile; only what a site looks like differs.
//
// PowerPC profile: an address site is a pair of 32-bit big-endian
// instructions whose low 16 bits hold the high half (first) and the unsigned
// low half (second) of a 32-bit value; a self-relative site is a 32-bit
// big-endian word followed by the 32-bit value it adds.
// Host profile: an address site is one pointer-sized native word; a
// self-relative site is such a word followed by the pointer-sized value it
// adds. A block-relative value there is a signed 32-bit offset from the
// block start plus the base, summed in pointer width.
#pragma once

#include <cstddef>
#include <cstdint>

// The profile of the code this build runs: compiled code is PowerPC code
// only when the engine itself is built for 32-bit PowerPC.
#if defined(__powerpc__) && !defined(__powerpc64__)
inline constexpr bool kPowerPCCodeProfile = true;
#else
inline constexpr bool kPowerPCCodeProfile = false;
#endif

class RelocationSites {
public:
    virtual ~RelocationSites() = default;

    // Bytes of a site that holds an address (callback and block-relative).
    virtual size_t AddressSiteSize() const = 0;
    // Bytes of a self-relative site: the word and the value after it.
    virtual size_t SelfRelativeSiteSize() const = 0;

    // The site holds the address (0 clears it).
    virtual void StoreAddress(uint8_t* site, uintptr_t address) const = 0;
    // A block-relative value last patched with oldBase (0: as delivered)
    // follows the block to base (0: back to the value as delivered).
    virtual void Rebase(uint8_t* site, uint32_t oldBase, uintptr_t base) const = 0;
    // The word receives its own address + its size + the value after it; 0
    // when undoing.
    virtual void StoreSelfRelative(uint8_t* site, bool undo) const = 0;
};

RelocationSites const& PowerPCRelocationSites();
RelocationSites const& HostRelocationSites();
// The sites of the code this build runs.
RelocationSites const& ProfileRelocationSites();
