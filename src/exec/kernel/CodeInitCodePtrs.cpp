/*
 * Manages the procedure table that a data space's header points to, from filling through first use
 * to disposal. CodeInitCodePtrsMsg supplies the table, and InitVICodePtrs then calls the Init
 * procedure found in it, so the message has to come first. Proxy callers share one static table,
 * which clearing and disposal both recognise by address and leave alone. Unusable code is tested
 * before anything else in both entry points.
 */
#include "exec/kernel/CodeInitCodePtrs.h"

#include <cstring>

#include "exec/code/CodeBlock.h"
#include "exec/code/CodeProcMessages.h"
#include "exec/sched/ExecRunServices.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/kernel/PriorityInheritance.h"
#include "exec/code/VICodeTables.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "exec/CodeInitCodePtrs";
// Word-2 flag: the front-panel protocol supplies the table.
constexpr uint32_t kVIFlag2ProtocolPanel = 0x40000000;
constexpr int16_t kPxCalleeVIType = 9;

VICodePtrs* TableOf(DSHeader* h) {
    return static_cast<VICodePtrs*>(h->codePtrs);
}

// Only the contents go; the block stays attached, so a later fill needs no allocation. The shared
// table is skipped because clearing it would take the procedures from every proxy caller.
void ClearTable(DSHeader* h) {
    if (VICodePtrs* const t = TableOf(h); t && t != &gVIProxyCallerCodePtrs)
        std::memset(static_cast<void*>(t), 0, sizeof *t);
}

// Types 0, 8 and 9 are accepted here but not by HasCode. Type 9, for instance, gets its table from
// the proxy-callee hook and not from a code block.
bool HasPriority(int16_t type) {
    switch (type) {
    case 0: case 1: case 2: case 4: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
        return true;
    default:
        return false;
    }
}

bool HasCode(int16_t type) {
    switch (type) {
    case 1: case 2: case 4: case 6: case 7: case 10: case 11: case 12: case 13:
        return true;
    default:
        return false;
    }
}

// The routine at the block's start plus the offset in its word 0 (code run
// on the host lies outside the block, the sum wraps); null without a block
// header or with offset 0.
CodeBlockInitProc BlockInitProc(VirtualInstrument const* vi) {
    int32_t size = 0;
    uint8_t* const block = CodeBlockOf(static_cast<UHandle>(ExecVICodeHandle(vi)), &size);
    // The size is tested first because the offset is read from inside the block's header.
    if (!block || size < static_cast<int32_t>(kCodeHeaderWords * sizeof(CodeWord)))
        return nullptr;
    CodeWord offset = 0;
    std::memcpy(&offset, block + kCodeInitCodePtrsWord * sizeof(CodeWord), sizeof offset);
    if (offset == 0)
        return nullptr;
    return reinterpret_cast<CodeBlockInitProc>(reinterpret_cast<uintptr_t>(block) + offset);
}

}  // namespace

extern "C" {

MgErr InitVICodePtrs(DataSpace* ds) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return mgArgErr;
    if (CodeUnusable(h)) {
        ClearTable(h);
        return kCodeProcUnusable;
    }
    VirtualInstrument* const vi = ds->VI();
    // Other types succeed with the header untouched.
    if (!HasPriority(ExecVIType(vi)))
        return mgNoErr;
    auto const priority = static_cast<uint8_t>(ExecVIPriority(vi));
    // The header's priorities and class are set before Init is called, so an Init procedure that
    // reads them finds this VI's values.
    h->ownPriority = h->priority = priority;
    h->execClass = static_cast<uint8_t>(ExecVIPrefExecSystem(vi));
    DSFollowPriority(h, priority);
    VICodePtrs* const t = TableOf(h);
    return t && t->init ? t->init(h) : kCodeProcUnusable;
}

void CodeInitCodePtrsMsg(DataSpace* ds, void* arg) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h)
        return;
    if (CodeUnusable(h)) {
        ClearTable(h);
        return;
    }
    VirtualInstrument* const vi = ds->VI();
    // The flag outranks the type: such a panel goes to the hook whatever its VI type is.
    if (ExecVIFlags2(vi) & kVIFlag2ProtocolPanel) {
        CallRunHook(gExecRunHooks.fppInitCodePtrs, ds, arg);
        return;
    }
    int16_t const type = ExecVIType(vi);
    if (type == kPxCallerVIType) {
        VIProxyInitCodePtrProc(h);
        return;
    }
    if (type == kPxCalleeVIType) {
        CallRunHook(gExecRunHooks.pxCalleeInitCodePtrs, ds, arg);
        return;
    }
    if (!HasCode(type))
        return;
    // An existing table is reused. If allocation fails the pointer stays null, and InitVICodePtrs
    // later answers kCodeProcUnusable.
    if (!h->codePtrs && !(h->codePtrs = DSNewPClr(sizeof(VICodePtrs))))
        return;
    // A freshly cleared table has null here, so the first fill falls through to the code block's
    // routine. A table that already holds this procedure is refilled by it, without looking at the
    // block.
    if (auto const own = TableOf(h)->initCodePtrs) {
        own(h);
        return;
    }
    if (CodeBlockInitProc const fromBlock = BlockInitProc(vi)) {
        fromBlock(h, arg);
        return;
    }
    DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "CodeInitCodePtrsMsg: proc pointer is NULL";
}

}  // extern "C"

void DisposeVICodePtrs(DataSpace* ds) {
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h || !h->codePtrs || h->codePtrs == &gVIProxyCallerCodePtrs)
        return;
    DSDisposePtr(static_cast<UPtr>(h->codePtrs));
    // Nulling the pointer makes a second disposal do nothing and lets a later message allocate
    // afresh.
    h->codePtrs = nullptr;
}
