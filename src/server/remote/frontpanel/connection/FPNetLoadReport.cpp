/*
 * Builds the arrays that report network load and connection status, for a whole class of
 * connections or for a single VI. Each report takes two passes: the first counts the items and
 * PrepareReport sizes a cleared array with count 0, the second appends elements and raises the
 * count. The per-connection methods append behind what earlier connections left, so they share one
 * handle. The connection's VI list and the observer lists are walked under ObserversListRights,
 * and the observer pointers gathered from them are used only while it is held.
 */
#include "server/remote/frontpanel/connection/FPNetLoadReport.h"

#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "data/dataptr/ZBDataPtr.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZBSubString.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "typedesc/builtin/TDTable.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";

using Hold = std::lock_guard<std::recursive_mutex>;

// Fields of the two element clusters.
enum NetLoadField : int32_t { kLoadVIName, kLoadConnName, kLoadPort, kLoadSent, kLoadReceived };
// The values are positions handed to Elt, so their order has to match the cluster in the type
// table; a field put in the middle shifts all that follow.
enum StatusField : int32_t {
    kStatVIName,
    kStatConnName,
    kStatClientName,
    kStatPort,
    kStatStatus,
    kStatCreated,
    kStatStatusTime,
    kStatControlUntil
};
// The small cluster inside both kLoadSent and kLoadReceived.
enum LoadEntryField : int32_t { kEntryStart, kEntryInterval, kEntryCounts };

// The report array of a built-in entry over the handle variable.
ZBArrayDataPtr ReportArray(int32_t entry, UHandle* array) {
    return ZBArrayDataPtr(ZBDataPtr(GetBuiltInTD(entry), array));
}

// The element count is the first four bytes of the handle. A null handle counts as an empty array,
// which is what PrepareReport leaves for no items.
int32_t EltCount(UHandle h) {
    int32_t n = 0;
    if (h && *h)
        std::memcpy(&n, *h, sizeof n);
    return n;
}

void SetEltCount(UHandle h, int32_t n) {
    if (h && *h)
        std::memcpy(*h, &n, sizeof n);
}

// Whether the handle holds room for n elements.
bool HasRoom(ZBArrayDataPtr const& arr, UHandle h, int32_t n) {
    // Computed in 64 bits so that a large n can't wrap. With elements starting at offset 8 and 40
    // bytes each, three need 8 + 3 * 40 = 128 bytes.
    int32_t const size = ZBArrayDataPtr(arr.ArrayEltPtr()).EltSize();
    return h && static_cast<int64_t>(DSGetHandleSize(h)) >=
                    static_cast<int64_t>(arr.ArrayEltOffset()) + static_cast<int64_t>(n) * size;
}

// Element i, whatever the count says.
ZBDataPtr EltAt(ZBArrayDataPtr const& arr, int32_t i) {
    ZBArrayDataPtr const first = arr.ArrayEltPtr();
    return ZBDataPtr(first.Type(), first.Data() + static_cast<ptrdiff_t>(i) * first.EltSize());
}

// Empties *array and sizes it for n cleared elements, count 0.
MgErr PrepareReport(int32_t entry, UHandle* array, int32_t n) {
    // The old contents are released first, so the caller's variable must hold null or a valid
    // array of this entry's type.
    ZBArrayDataPtr arr = ReportArray(entry, array);
    arr.DeflateData();
    *array = nullptr;
    if (n == 0)
        return mgNoErr;
    if (MgErr const err = arr.SetArraySize(n))
        return err;
    ZBArrayDataPtr const first = arr.ArrayEltPtr();
    // FillLoadEntry reads the counts out of an element before it fills them, so they must start as
    // zeros.
    std::memset(first.Data(), 0, static_cast<size_t>(n) * static_cast<size_t>(first.EltSize()));
    // The array has room for n but shows none yet; AppendElt raises the count. After an early
    // error the array therefore shows only the elements that were begun.
    SetEltCount(*array, 0);
    return mgNoErr;
}

// The next element, the count grown by one; null data without room.
ZBDataPtr AppendElt(int32_t entry, UHandle* array) {
    // Checks the size of the handle, not the count, so the caller must have sized the array first.
    // The count rises before the element is filled.
    ZBArrayDataPtr const arr = ReportArray(entry, array);
    int32_t const count = EltCount(*array);
    if (!HasRoom(arr, *array, count + 1))
        return ZBDataPtr();
    SetEltCount(*array, count + 1);
    return EltAt(arr, count);
}

// Takes a Pascal string, whose first byte is the length: 3, 'a', 'b', 'c' gives "abc". The pointer
// must not be null.
MgErr SetPString(ZBDataPtr field, unsigned char const* p) {
    return field.SetString(ZBSubString(p + 1, p[0]));
}

// A VI's own name, not the one its client's record keeps.
unsigned char const* VIName(VirtualInstrument* vi) {
    // An empty Pascal string stands in for a missing name, so callers can pass the result to
    // SetPString unchecked.
    static unsigned char const kNoName[1] = {0};
    unsigned char const* const name = vi->Identity().GetQualifiedPName();
    return name ? name : kNoName;
}

void SetSeconds(ZBDataPtr field, int64_t seconds) {
    field.SetTimestamp(FixedPoint128(seconds, 0));
}

// The counts are copied out of the element, handed to the logger and copied back before the error
// is looked at, so the element keeps what the logger made of them on failure too.
MgErr FillLoadEntry(ZBDataPtr const& field, FPNetLoadLogger const& logger, uint32_t since) {
    ZBDataPtr counts = field.Elt(kEntryCounts);
    FPNetLoadEntry entry;
    std::memcpy(&entry.counts, counts.Data(), sizeof entry.counts);
    MgErr const err = logger.GetNetLoadData(since, &entry);
    std::memcpy(counts.Data(), &entry.counts, sizeof entry.counts);
    if (err)
        return err;
    field.Elt(kEntryStart).SetTimestamp(FixedPoint128(entry.start.WholeSeconds(), entry.start.FractionBits()));
    field.Elt(kEntryInterval).SetI32(entry.interval);
    return mgNoErr;
}

// A null viName marks the entry of the connection itself; its name field stays cleared.
MgErr FillLoadElt(ZBDataPtr const& elt, FPConnection const& conn, unsigned char const* viName,
                  FPNetLoadLogger const& sent, FPNetLoadLogger const& received, uint32_t since) {
    if (viName)
        if (MgErr const err = SetPString(elt.Elt(kLoadVIName), viName))
            return err;
    if (MgErr const err = SetPString(elt.Elt(kLoadConnName), conn.name))
        return err;
    elt.Elt(kLoadPort).SetI32(conn.port);
    if (MgErr const err = FillLoadEntry(elt.Elt(kLoadSent), sent, since))
        return err;
    return FillLoadEntry(elt.Elt(kLoadReceived), received, since);
}

// A control deadline of none is the most negative time.
int64_t DeadlineSeconds(uint32_t deadline) {
    // Widened from unsigned, so a deadline of 3000000000 stays positive.
    return deadline == kFPObsNoDeadline ? std::numeric_limits<int64_t>::min() : int64_t{deadline};
}

// Unlike FillLoadElt, this needs a viName that isn't null.
MgErr FillStatusElt(ZBDataPtr const& elt, FPServerConnection const& conn, unsigned char const* viName,
                    FPObserver const& obs) {
    if (MgErr const err = SetPString(elt.Elt(kStatVIName), viName))
        return err;
    if (MgErr const err = SetPString(elt.Elt(kStatConnName), conn.name))
        return err;
    if (MgErr const err = elt.Elt(kStatClientName).SetString(
            ZBSubString(conn.clientName.data(), static_cast<int32_t>(conn.clientName.size()))))
        return err;
    elt.Elt(kStatPort).SetI32(conn.port);
    elt.Elt(kStatStatus).SetI32(obs.Status());
    SetSeconds(elt.Elt(kStatCreated), obs.Created());
    SetSeconds(elt.Elt(kStatStatusTime), obs.StatusTime());
    SetSeconds(elt.Elt(kStatControlUntil), DeadlineSeconds(obs.controlDeadline));
    return mgNoErr;
}

// The remote-panel observers of the VI, those of conn only when given.
std::vector<FPObserver*> RemoteObservers(VirtualInstrument* vi, Connection const* conn) {
    // A null conn takes the observers of every connection. The caller must hold
    // ObserversListRights for as long as it uses the pointers.
    std::vector<FPObserver*> found;
    for (FPObserver* o = vi->GetLocalObserver(); o; o = o->next)
        if (o->IsRemotePanelObserver() && (!conn || o->GetConnection() == conn))
            found.push_back(o);
    return found;
}

// The flag is compared for equality with IsServer, so it must be the very value that returns, not
// just any nonzero one. Ids that no longer resolve are skipped.
std::vector<FPConnection*> ConnectionsOf(int32_t serverFlag) {
    std::vector<FPConnection*> found;
    for (MagicCookie_t id : FPConnectionIDs())
        if (FPConnection* const conn = ResolveConnectionID(id))
            if (conn->IsServer() == serverFlag)
                found.push_back(conn);
    return found;
}

}  // namespace

// The records of the list with their VI resolved; unresolvable ones are
// reported and left out.
std::vector<std::pair<VirtualInstrument*, FPVIRefRec const*>> FPServerConnection::ResolvedVIRefs() {
    // The pairs point into m_viRefs, so they hold only until that list changes; callers keep the
    // lock while they use them.
    std::vector<std::pair<VirtualInstrument*, FPVIRefRec const*>> found;
    for (FPVIRefRec const& rec : m_viRefs) {
        if (VirtualInstrument* const vi = PanelResolveVIRef(rec.ref))
            found.emplace_back(vi, &rec);
        else
            DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "Invalid VI Reference in Server VI Ref List";
    }
    return found;
}

// One item for the connection itself and one for each VI it observes: with three VIs listed and
// two of them observed, the result is 3. Before the list is made it is 0, and GetNetLoadData then
// appends nothing either.
int32_t FPServerConnection::GetNumOfNetLoadItems() {
    Hold const hold(ObserversListRights());
    if (!m_viRefListMade)
        return 0;
    int32_t n = 1;
    for (auto const& [vi, rec] : ResolvedVIRefs())
        if (FindRemoteFPObserver(vi, this))
            ++n;
    return n;
}

// Appends the connection's own totals first, then an element per remote observer with that
// observer's loggers. An array that runs out of room gives mFullErr and keeps what was appended.
MgErr FPServerConnection::GetNetLoadData(uint32_t since, UHandle* array) {
    Hold const hold(ObserversListRights());
    if (!m_viRefListMade)
        return mgNoErr;
    ZBDataPtr const own = AppendElt(kFPNetLoadArrayEntry, array);
    if (!own.Data()) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "FPServerConnection::GetNetLoadData: array too small";
        return mFullErr;
    }
    if (MgErr const err = FillLoadElt(own, *this, nullptr, sentLoad, receivedLoad, since))
        return err;
    for (auto const& [vi, rec] : ResolvedVIRefs()) {
        for (FPObserver* o : RemoteObservers(vi, this)) {
            // The cast relies on RemoteObservers having kept only remote-panel observers.
            auto* const obs = static_cast<RemoteFPObserver*>(o);
            ZBDataPtr const elt = AppendElt(kFPNetLoadArrayEntry, array);
            if (!elt.Data()) {
                DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "VIRemoteObserverGetNetLoad: array too small";
                return mFullErr;
            }
            if (MgErr const err = FillLoadElt(elt, *this, VIName(vi), obs->sentLoad, obs->receivedLoad, since))
                return err;
        }
    }
    return mgNoErr;
}

// With a null array it only counts, which is how FPGetConnectionStatus finds the size. *count is
// set before any check, so it is valid on failure as well.
MgErr FPServerConnection::ReportConnectionStatus(UHandle* array, int32_t* count) {
    Hold const hold(ObserversListRights());
    auto const records = ResolvedVIRefs();
    int32_t n = 0;
    for (auto const& [vi, rec] : records)
        n += static_cast<int32_t>(RemoteObservers(vi, this).size());
    *count = n;
    if (!array || n == 0)
        return mgNoErr;
    // Earlier connections may have filled part of the array. With 4 elements there and 2 to add,
    // room for 6 is required and the new ones become 4 and 5. Testing this up front means no
    // append below can run out of room.
    int32_t const before = EltCount(*array);
    if (!HasRoom(ReportArray(kFPConnStatusArrayEntry, array), *array, before + n)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
            << "FPServerConnection::ReportConnectionStatus element size too big";
        return mFullErr;
    }
    for (auto const& [vi, rec] : records)
        for (FPObserver* o : RemoteObservers(vi, this))
            if (MgErr const err = FillStatusElt(AppendElt(kFPConnStatusArrayEntry, array), *this, rec->name, *o))
                return err;
    if (EltCount(*array) != before + n)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn)
            << "FPServerConnection::ReportConnectionStatus: number of elts not right!";
    return mgNoErr;
}

// The lock is taken inside each connection's methods, not here, so the final count is compared
// with the total. Fewer items than counted only give a warning; one too many for the array ends in
// mFullErr.
MgErr FPGetNetLoadData(uint32_t since, UHandle* array, int32_t serverFlag) {
    auto const conns = ConnectionsOf(serverFlag);
    int32_t total = 0;
    for (FPConnection* conn : conns)
        total += conn->GetNumOfNetLoadItems();
    if (MgErr const err = PrepareReport(kFPNetLoadArrayEntry, array, total))
        return err;
    for (FPConnection* conn : conns)
        if (MgErr const err = conn->GetNetLoadData(since, array))
            return err;
    if (EltCount(*array) != total)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "FPGetNetLoadData: count differs from actual num of items";
    return mgNoErr;
}

MgErr FPGetConnectionStatus(UHandle* array, int32_t serverFlag) {
    auto const conns = ConnectionsOf(serverFlag);
    int32_t total = 0;
    for (FPConnection* conn : conns) {
        // Starts at 0 so that a connection which reports nothing adds nothing to the total.
        int32_t n = 0;
        conn->ReportConnectionStatus(nullptr, &n);
        total += n;
    }
    if (MgErr const err = PrepareReport(kFPConnStatusArrayEntry, array, total))
        return err;
    for (FPConnection* conn : conns) {
        int32_t n = 0;
        if (MgErr const err = conn->ReportConnectionStatus(array, &n))
            return err;
    }
    if (EltCount(*array) != total)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "FPGetConnectionStatus: ReportConnectionStatus miscount!";
    return mgNoErr;
}

// Reports one VI across all its connections and gives the array index of the observer that
// answers, or -1 for none. That -1 is stored before the arguments are checked, so it is there on
// mgArgErr too.
MgErr FPGetVIConnectionStatus(VirtualInstrument* vi, UHandle* array, int32_t* controller) {
    if (controller)
        *controller = -1;
    if (!vi || !array)
        return mgArgErr;
    // Held from the search to the last element, so the observers found are the ones reported.
    Hold const hold(ObserversListRights());
    auto const observers = RemoteObservers(vi, nullptr);
    if (MgErr const err = PrepareReport(kFPConnStatusArrayEntry, array, static_cast<int32_t>(observers.size())))
        return err;
    for (FPObserver* o : observers) {
        Connection* const c = o->GetConnection();
        // Such observers were counted for the size but get no element: of three with one skipped,
        // the array has room for 3 and a count of 2.
        if (!c || !c->IsRemotePanelServer())
            continue;
        auto* const conn = static_cast<FPServerConnection*>(c);
        // Taken before the append, so it is the new element's place in the array, not the
        // observer's in the list. If the second of three is skipped and the third answers,
        // *controller is 1.
        int32_t const index = EltCount(*array);
        if (MgErr const err = FillStatusElt(AppendElt(kFPConnStatusArrayEntry, array), *conn, VIName(vi), *o))
            return err;
        if (controller && o->Answers())
            *controller = index;
    }
    return mgNoErr;
}
