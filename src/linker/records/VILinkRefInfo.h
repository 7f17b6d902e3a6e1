// What a VI-to-VI reference records of the VI it refers to: its library's
// access scope and version and, for a VI of no library, its three
// identification words.
#pragma once

#include <cstdint>

#include "linker/records/LibVersion.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;
class ZBDataReader;
class ZBDataWriter;


// Streams up to this version hold no scope and library version.
inline constexpr uint32_t kLastUnscopedVIInfoVersion = 0x08006007;

class VILinkRefInfo {
public:
    static constexpr uint32_t kOutOfScope = 0;
    static constexpr uint32_t kInScope = 1;
    static constexpr uint32_t kScopeUnknown = 2;

    VILinkRefInfo() = default;
    VILinkRefInfo(uint32_t scope, uint16_t major, uint16_t minor, uint16_t fix, uint16_t build, uint32_t code1,
                  uint32_t code2, int32_t word)
        : m_scope(scope), m_libVersion{major, minor, fix, build}, m_viCode1(code1), m_viCode2(code2), m_viWord(word) {}
    virtual ~VILinkRefInfo() = default;
    VILinkRefInfo(VILinkRefInfo const&) = default;
    VILinkRefInfo& operator=(VILinkRefInfo const&) = default;

    // The scope and the version (only above kLastUnscopedVIInfoVersion, the
    // streams that hold them), then the three words.
    virtual MgErr Flatten(ZBDataWriter* writer) const;
    // Older streams give scope 1 and version 1.0.0.0.
    virtual MgErr UnFlatten(ZBDataReader* reader);
    // Recomputed from the referenced VI for the referring one (may be
    // null); the referring VI is re-evaluated when the scope moves between
    // 0 and another value. Built with the VI link objects.
    void Update(VirtualInstrument* refee, VirtualInstrument* refer);

    bool operator==(VILinkRefInfo const& o) const {
        return m_scope == o.m_scope && m_libVersion == o.m_libVersion && m_viCode1 == o.m_viCode1 &&
               m_viCode2 == o.m_viCode2 && m_viWord == o.m_viWord;
    }

    uint32_t m_scope = kScopeUnknown;
    LibVersion m_libVersion;
    uint32_t m_viCode1 = 0;
    uint32_t m_viCode2 = 0;
    int32_t m_viWord = 0;
};
