// The pairs (local reference, remote reference) of a client connection, one
// table per reference kind: the local reference this engine made for each
// reference the remote server handed out. Both are 32-bit cookies. The
// tables translate in both directions and release the local references left
// over when the connection ends.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "manager/report/MgErr.h"
#include "server/tcp/server/ServerRefReleases.h"

class CRefPairBase {
public:
    CRefPairBase() = default;
    // Reports pairs still held.
    virtual ~CRefPairBase();
    CRefPairBase(CRefPairBase const&) = delete;
    CRefPairBase& operator=(CRefPairBase const&) = delete;

    int32_t Count() const { return static_cast<int32_t>(m_pairs.size()); }
    // Copies pair i (either output may be null); false when there is none.
    bool GetPair(int32_t i, uint32_t* local, uint32_t* remote) const;
    void RemoveAt(int32_t i);
    // Appends; 2 when no room can be had.
    MgErr AddPair(uint32_t local, uint32_t remote);
    // The remote reference of the first pair with the local one; 0 for none.
    uint32_t FindRemote(uint32_t local, bool remove);
    // The local reference of the first pair with the remote one; 0 for none.
    uint32_t FindLocal(uint32_t remote) const;
    // Releases every local reference left, last to first, and drops the
    // pairs: the last release's result.
    MgErr ReleaseLocalRefs();

protected:
    virtual MgErr ReleaseLocal(uint32_t local) = 0;

private:
    std::vector<std::pair<uint32_t, uint32_t>> m_pairs;
};

// The table of one kind, with the kind's release of a leftover.
template <TSRefKind Kind>
class CRefPair final : public CRefPairBase {
protected:
    MgErr ReleaseLocal(uint32_t local) override;
};

// The five tables of a client connection, by kind.
struct CRefPairTables {
    CRefPair<kTSVIRefs> vis;
    CRefPair<kTSObjRefs> objs;
    CRefPair<kTSProjRefs> projs;
    CRefPair<kTSTargetRefs> targets;
    CRefPair<kTSAppRefs> apps;

    CRefPairBase& Of(TSRefKind kind);
    CRefPairBase const& Of(TSRefKind kind) const { return const_cast<CRefPairTables*>(this)->Of(kind); }
    // Objects first, applications last.
    MgErr ReleaseLocalRefs();
};
