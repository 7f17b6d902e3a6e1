/*
 * Builds the parameter table for a call through a VI reference. The caller chain is walked first,
 * and a callee VI found on it ends the call with an error before the callee's table is touched.
 * Otherwise the node's table is copied whole and then corrected terminal by terminal, following
 * the connector pane: unwired inputs are redirected to the callee's defaults and in-place pairs
 * get a common buffer. A mask word collects one bit per in-place output. The outcome is both
 * returned and left in the node's result cell.
 */
#include "diagram/calls/CBRPrepareCall.h"

#include <cstring>

#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

HookSlot<MgErr (*)(uint32_t viRef)> gVIRefFinishNativeCall{"CallByRefHooks.VIRefFinishNativeCall"};

namespace {

constexpr char kFile[] = "diagram/calls/CBRPrepareCall";
// A caller chain longer than this is taken for a loop.
constexpr int32_t kMaxChain = 1 << 16;

DSHeader* CallerOf(DSHeader const* h) {
    auto const* const caller = static_cast<DataSpace const*>(h->callerDataSpace);
    return caller ? caller->Header() : nullptr;
}

// The callee's VI runs on the caller's chain.
bool CallsItself(DSHeader const* caller, DSHeader const* callee) {
    void* const vi = callee->vi;
    if (caller->vi == vi)
        return caller == callee;
    DSHeader const* h = caller;
    for (int32_t step = 0; step < kMaxChain; ++step) {
        DSHeader const* const up = CallerOf(h);
        if (!up)
            return false;
        // A header that names itself as its caller is the end of the chain; without this test the
        // loop would spin on it up to the limit.
        if (up == h)
            return h == callee;
        if (up->vi == vi)
            return true;
        h = up;
    }
    // A chain that reaches the limit is treated as recursion, so the call is refused.
    return true;
}

// The caller's one mask word (a word of its own without one): a bit for
// each of the first 32 terminals; terminals from 32 on have none.
class TerminalMask {
public:
    // With a null word, m_word points into the object itself. A copy would go on writing to the
    // first object's word, so pass it by reference.
    explicit TerminalMask(uint32_t* word) : m_word(word ? word : &m_own) {}
    void Set(int32_t t, bool on) {
        // The range test must come before the shift, as shifting a 32-bit value by 32 or more is
        // undefined.
        if (t < 0 || t >= 32)
            return;
        uint32_t const bit = 1u << t;
        *m_word = on ? (*m_word | bit) : (*m_word & ~bit);
    }

private:
    uint32_t m_own = 0;
    uint32_t* m_word;
};

// The in-place map names partner j for terminal t (count word, then a byte
// a terminal); a map without that byte names none.
bool MapKeeps(uint8_t** map, int32_t t, int32_t j) {
    if (!map || !*map)
        return false;
    int32_t count = 0;
    // Copied out bytewise because the map is a plain byte buffer; the terminal bytes follow
    // directly after this word.
    std::memcpy(&count, *map, sizeof count);
    return t < count && (*map)[sizeof count + static_cast<size_t>(t)] != j;
}

// The table "to" must already hold a copy of "node". Flags are read from the node's own table,
// while buffer pointers are taken from the copy, so a pointer changed by an earlier pass is seen
// by later ones.
void FillTerminals(ConnectorPane const& pane, DSHeader const* callee, ParamTable* to, ParamTable const* node,
                   uint8_t** inplaceMap, TerminalMask& mask) {
    auto const* const defaults = static_cast<ParamTable*>(callee->paramTable);
    for (int32_t i = 0, n = pane.Count(); i < n; ++i) {
        uint16_t const e = pane.Flags(i);
        ParamTableTerminal& mine = *TableTerminal(to, i);
        ParamTableTerminal const& given = *TableTerminal(const_cast<ParamTable*>(node), i);
        if (!(e & kConnFlag100)) {
            if ((given.flags & kTermUnwired) && !(e & kConnFlag200) && !pane.NamedAsPartner(i)) {
                if (defaults) {
                    ParamTableTerminal const& d = *TableTerminal(const_cast<ParamTable*>(defaults), i);
                    // The default lies behind the bytes counted by the size bits: a value at
                    // 0x1000 whose size bits give 8 yields 0x1008.
                    mine.value = static_cast<uint8_t*>(d.value) + (d.flags & kTermSizeMask);
                }
                // Assigned and not ORed, so the flags copied from the node, kTermUnwired among
                // them, are dropped.
                mine.flags = kTermRedirected;
            }
            continue;
        }
        int32_t const j = pane.OtherPartner(i);
        // A terminal whose partner index lies outside the pane keeps its copied entry and its mask
        // bit.
        if (j < 0 || j >= n)
            continue;
        uint16_t const e2 = pane.Flags(j);
        ParamTableTerminal& partner = *TableTerminal(to, j);
        // The input takes the output's buffer only if it is a plain input, nothing is wired to it
        // and the output may be shared. Otherwise the output takes the input's.
        bool const inputTakes = !(e2 & kConnFlag100) && !(given.flags & kTermNoShare) &&
                                (TableTerminal(const_cast<ParamTable*>(node), j)->flags & kTermUnwired);
        if (inputTakes) {
            if (mine.value)
                partner.value = mine.value;
        } else {
            mine.value = partner.value;
        }
        if (!MapKeeps(inplaceMap, i, j))
            mask.Set(i, false);
        // Comes after the clearing above, so a partner that also carries kConnFlag100 leaves the
        // bit set whatever the map says.
        if (e2 & kConnFlag100)
            mask.Set(i, true);
    }
}

}  // namespace

extern "C" MgErr CBRPrepareCall(uint32_t viRef, DSHeader** calleeDS, DSHeader* callerDS, ParamTable* calleeTable,
                                ParamTable* nodeTable, uint8_t** inplaceMap, uint32_t* copyMask) {
    // These checks and the tag check below return before the result cell is written, so in those
    // cases only the return value tells of the error.
    if (!calleeDS || !*calleeDS || !callerDS || !calleeTable || !nodeTable)
        return mgArgErr;
    DSHeader* const callee = *calleeDS;
    auto const* const vi = static_cast<VirtualInstrument const*>(callee->vi);
    if (!vi)
        return mgArgErr;
    ConnectorPane const pane(vi->GetConPaneTD());
    int32_t const n = pane.IsFunction() ? pane.Count() : 0;
    if (nodeTable->tag != kParamTableTag) {
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "CBRPrepareCall: unrecognizable pTab VIParamTable";
        return mgArgErr;
    }
    MgErr err = mgNoErr;
    if (CallsItself(callerDS, callee)) {
        // The call will not take place, so the native call counted on the reference has to be
        // ended here.
        if (viRef)
            if (auto const finish = gVIRefFinishNativeCall.load())
                finish(viRef);
        err = kCBRRecursionErr;
    } else {
        if (nodeTable->cell.result)
            nodeTable->cell.result[0] = viRef;
        // Copies the header and n terminals; calleeTable must have room for them, as its size is
        // not checked.
        std::memcpy(calleeTable, nodeTable, ParamTableSize(n));
        calleeTable->flags &= ~kParamCallerOnly;
        // The copy names its callee, as a call site does.
        calleeTable->vi = callee->vi;
        TerminalMask mask(copyMask);
        FillTerminals(pane, callee, calleeTable, nodeTable, inplaceMap, mask);
    }
    // Written for success and recursion alike, so word 2 never keeps the value of an earlier call;
    // word 0 changes only on success.
    if (nodeTable->cell.result)
        nodeTable->cell.result[2] = static_cast<uint32_t>(err);
    return err;
}
