/*
 * Keeps the local and remote references of a client connection side by side and translates between
 * them by linear search. CRefPairBase holds the pairs and the logic common to the kinds; each
 * CRefPair specialization supplies only the call that gives up a local reference of its kind.
 * CRefPairTables groups the five tables and empties them when the connection ends. Nothing here
 * takes a lock, so callers must keep two threads from using a table at once.
 */
#include "server/tcp/client/CRefPair.h"

#include <new>

#include "context/app/AppRefCookies.h"
#include "context/app/ZBTargetRef.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/CookieJar.h"
#include "server/base/ServerLog.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/AppRefs.h"
#include "server/vis/refs/VIRef.h"

static const char _rcsid_[] = "";

namespace {
constexpr char kSource[] = "server/tcpserver";
}  // namespace

// Only reports. ReleaseLocal cannot be reached from here, as the derived part of the object is
// already destroyed, so ReleaseLocalRefs has to be called beforehand.
CRefPairBase::~CRefPairBase() {
    if (!m_pairs.empty())
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "~CRefPair client list still has " << Count() << " elts!";
}

bool CRefPairBase::GetPair(int32_t i, uint32_t* local, uint32_t* remote) const {
    if (i < 0 || i >= Count())
        return false;
    if (local)
        *local = m_pairs[static_cast<size_t>(i)].first;
    if (remote)
        *remote = m_pairs[static_cast<size_t>(i)].second;
    return true;
}

// Later pairs move down by one: after RemoveAt(1) the former pair 2 is pair 1, which a loop by
// index must allow for. An index out of range does nothing.
void CRefPairBase::RemoveAt(int32_t i) {
    if (i >= 0 && i < Count())
        m_pairs.erase(m_pairs.begin() + i);
}

// Duplicates are not looked for; the searches find the pair added first. When memory runs out the
// table is left as it was.
MgErr CRefPairBase::AddPair(uint32_t local, uint32_t remote) {
    try {
        m_pairs.emplace_back(local, remote);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

uint32_t CRefPairBase::FindRemote(uint32_t local, bool remove) {
    for (auto it = m_pairs.begin(); it != m_pairs.end(); ++it)
        if (it->first == local) {
            // Copied before the erase, which invalidates the iterator.
            uint32_t const remote = it->second;
            if (remove)
                m_pairs.erase(it);
            return remote;
        }
    return 0;
}

uint32_t CRefPairBase::FindLocal(uint32_t remote) const {
    for (auto const& [local, r] : m_pairs)
        if (r == remote)
            return local;
    return 0;
}

MgErr CRefPairBase::ReleaseLocalRefs() {
    MgErr err = mgNoErr;
    while (!m_pairs.empty()) {
        // The pair leaves the table before its reference is released, so the table no longer lists
        // a reference that is being given up.
        uint32_t const local = m_pairs.back().first;
        m_pairs.pop_back();
        if (gTS.trace)
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "CRefPair::ReleaseLocalRefs: releasing leftover client ref " << DbgFmtCookie(local);
        err = ReleaseLocal(local);
    }
    return err;
}

template <>
MgErr CRefPair<kTSVIRefs>::ReleaseLocal(uint32_t local) {
    return VIRefRelease(local);
}

template <>
MgErr CRefPair<kTSObjRefs>::ReleaseLocal(uint32_t local) {
    return ZBObjRefRelease(local);
}

template <>
MgErr CRefPair<kTSProjRefs>::ReleaseLocal(uint32_t local) {
    // The pointer is loaded once, so the one tested is the one called.
    auto const release = GetTSRefReleaseHooks().projRefRelease.load(std::memory_order_acquire);
    return release ? release(local) : MgErr{mgNotSupported};
}

template <>
MgErr CRefPair<kTSTargetRefs>::ReleaseLocal(uint32_t local) {
    return CloseZBTargetRef(local);
}

template <>
MgErr CRefPair<kTSAppRefs>::ReleaseLocal(uint32_t local) {
    return ZBAppRefRelease(RefWord<ZBAppReference_t>(local));
}

// Kinds without a case of their own, kTSRefKinds included, end at the object table, so the result
// is always a valid table.
CRefPairBase& CRefPairTables::Of(TSRefKind kind) {
    switch (kind) {
    case kTSVIRefs:
        return vis;
    case kTSProjRefs:
        return projs;
    case kTSTargetRefs:
        return targets;
    case kTSAppRefs:
        return apps;
    case kTSObjRefs:
    case kTSRefKinds:
        break;
    }
    return objs;
}

MgErr CRefPairTables::ReleaseLocalRefs() {
    MgErr err = mgNoErr;
    // A failing table does not stop the others. The last error other than 0 is kept: results 0, 5,
    // 0, 0, 0 give 5.
    for (CRefPairBase* table : {static_cast<CRefPairBase*>(&objs), static_cast<CRefPairBase*>(&vis),
                                static_cast<CRefPairBase*>(&projs), static_cast<CRefPairBase*>(&targets),
                                static_cast<CRefPairBase*>(&apps)})
        if (MgErr const e = table->ReleaseLocalRefs(); e != mgNoErr)
            err = e;
    return err;
}
