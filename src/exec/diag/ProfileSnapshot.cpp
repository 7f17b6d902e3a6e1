/*
 * Turns the profile records of a context's VIs into rows, keeps them per context in gRows and
 * writes them out. Gathering selects the VIs, fills a row from the main data space, merges the
 * further data spaces into it, computes averages and then swaps the finished rows in. gRowsLock
 * guards the map, while FillRow and MergeFurther hold a data space's dsRights as they read its
 * record. Readers get copies, so no lock is held while a snapshot is written.
 */
#include "exec/diag/ProfileSnapshot.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/diag/VIProfiler.h"
#include "exec/sched/ElementTracing.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/VICodeVIServices.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"
#include "manager/time/TimeManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "exec/ProfileSnapshot";
constexpr int16_t kGlobalVIType = 4;

std::mutex gRowsLock;
// The context is just a key here and is not dereferenced through the map; its rows stay until they
// are replaced or FreeSnapshotData erases them.
std::map<ZBContext const*, std::vector<ProfRow>> gRows;

// A host may write one snapshot while another is gathered.
std::atomic_ref<uint32_t> SnapshotTime() {
    // The time is a plain field of a shared structure, so both the store and the load go through
    // this reference to stay atomic.
    return std::atomic_ref<uint32_t>(gVIProfile.snapshotTime);
}

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kModule, line, _rcsid_, level);
}

std::string Name(VirtualInstrument* vi) {
    ConstPStr name = ExecVIName(vi);
    // The first byte is the length: 3 followed by "abc" gives "abc". A VI without a name gives an
    // empty string.
    return name ? std::string(reinterpret_cast<char const*>(name + 1), name[0]) : std::string();
}

// Null when the hook is not installed, the VI has no main data space or that space has no header.
DSHeader* MainHeader(VirtualInstrument* vi) {
    auto const mainDS = gVICodeVIHooks.mainDataSpace.load();
    DataSpace* space = mainDS ? mainDS(vi) : nullptr;
    return space ? space->Header() : nullptr;
}

// Four runs that total 2 seconds average 0.5; with no runs the average is 0 rather than a division
// by zero.
void Average(ProfStats const& s, double* average) {
    *average = s.runs ? HRTimeToSeconds(s.times[kProfTotal]) / s.runs : 0;
}

// The main data space's statistics and sub-rows.
void FillRow(ProfRow* row, DSHeader* ds) {
    // The record is used without a null test: GatherSnapshotDataOf selects a non-global VI only if
    // its main data space has one.
    ThMutexLock rights(ds->viEntry.dsRights);
    ProfileRecord const* record = ProfRecordOf(ds);
    row->stats = record->accumulated;
    // SubVIs go in first and in record order, so sub-row i belongs to subVIs[i]. MergeFurther
    // relies on that position.
    for (int32_t i = 0; i < record->subVICount; ++i) {
        auto* sub = static_cast<VirtualInstrument*>(record->subVIs[i].key);
        ProfSubRow s;
        s.stats = record->subVIs[i].stats;
        s.kind = kProfSubVI;
        s.displayName = VIProfileName(sub, false);
        s.qualifiedName = Name(sub);
        s.context = ExecVIContext(sub);
        row->subRows.push_back(std::move(s));
    }
    for (int32_t i = 0; i < record->callByRefCount; ++i) {
        ProfSubRow s;
        s.stats = record->callByRefs[i].stats;
        s.kind = kProfCallByRef;
        char name[48];
        // Numbered from 1: the call at index 0 is shown as "Call By Ref.#1".
        std::snprintf(name, sizeof name, "Call By Ref.#%ld", static_cast<long>(i + 1));
        s.displayName = name;
        // The key is narrowed to 32 bits here, and MergeFurther narrows its keys the same way
        // before it compares them.
        s.key = static_cast<int32_t>(reinterpret_cast<uintptr_t>(record->callByRefs[i].key));
        row->subRows.push_back(std::move(s));
    }
}

// A further data space of a reentrant VI merged into the row.
void MergeFurther(ProfRow* row, DSHeader* ds, int32_t mainSubVIs, bool memory) {
    ThMutexLock rights(ds->viEntry.dsRights);
    ProfileRecord const* record = ProfRecordOf(ds);
    if (!record)
        return;
    MergeProfStats(record->accumulated, &row->stats, memory, ProfMerge::kAdditive);
    // SubVIs are matched by position, which needs equal counts. On a mismatch the VI's own totals
    // are already merged, but its sub-rows stay as they were.
    if (record->subVICount != mainSubVIs) {
        Report(__LINE__, kDWarn) << "nSubTimes doesn't match on re-entrant VI";
        return;
    }
    for (int32_t i = 0; i < record->subVICount; ++i)
        MergeProfStats(record->subVIs[i].stats, &row->subRows[static_cast<size_t>(i)].stats, memory,
                       ProfMerge::kAdditive);
    // Calls by reference are matched by key, since their position may differ between data spaces.
    // A key without a sub-row from the main data space adds nothing to the sub-rows.
    for (int32_t i = 0; i < record->callByRefCount; ++i)
        for (ProfSubRow& s : row->subRows)
            if (s.kind == kProfCallByRef &&
                s.key == static_cast<int32_t>(reinterpret_cast<uintptr_t>(record->callByRefs[i].key)))
                MergeProfStats(record->callByRefs[i].stats, &s.stats, memory, ProfMerge::kAdditive);
}

}  // namespace

std::string VIProfileName(VirtualInstrument* vi, bool) {
    return Name(vi);
}

MgErr AllocSnapshotData(int32_t count, ZBContext* context) {
    if (count < 0) {
        Report(__LINE__, kDWarnInternal) << "AllocSnapshotData precondition violated: negative instrument count";
        return 1;
    }
    std::lock_guard<std::mutex> lock(gRowsLock);
    // Rows kept from before for this context are dropped by the assignment.
    gRows[context] = std::vector<ProfRow>(static_cast<size_t>(count));
    return mgNoErr;
}

void FreeSnapshotData(ZBContext* context) {
    std::lock_guard<std::mutex> lock(gRowsLock);
    gRows.erase(context);
}

std::vector<ProfRow> SnapshotRows(ZBContext* context) {
    std::lock_guard<std::mutex> lock(gRowsLock);
    auto const it = gRows.find(context);
    // A context without rows gives an empty vector, and the lookup does not create an entry for
    // it.
    return it == gRows.end() ? std::vector<ProfRow>() : it->second;
}

MgErr GatherSnapshotData(ZBContext* context, int32_t* rowCount) {
    std::vector<VirtualInstrument*> vis;
    auto const next = GetContextServices().nextVI;
    // A null context gives an empty list, and without the nextVI service the walk ends after the
    // first VI.
    for (VirtualInstrument* vi = context ? context->FirstVI() : nullptr; vi; vi = next ? next(vi) : nullptr)
        vis.push_back(vi);
    return GatherSnapshotDataOf(context, vis, rowCount);
}

MgErr GatherSnapshotDataOf(ZBContext* context, std::vector<VirtualInstrument*> const& vis, int32_t* rowCount) {
    if (!rowCount || VIProfileState() == 0) {
        Report(__LINE__, kDPrintf) << "GatherSnapshotData: nDataRows==" << static_cast<void const*>(rowCount)
                                   << ",gVIProfile.state==" << VIProfileState();
        return 1;
    }
    SnapshotTime().store(TimeInSecs(), std::memory_order_relaxed);
    std::vector<VirtualInstrument*> selected;
    for (VirtualInstrument* vi : vis) {
        // A clone gets no row of its own.
        if (ExecVIFlags3(vi) & kVIFlag3Clone)
            continue;
        DSHeader* const ds = MainHeader(vi);
        // A global VI is taken whatever its flags or record; another VI needs both the host's
        // request and a record.
        if (((ExecVIFlags4(vi) & kVIFlag4ProfileRequested) && ProfRecordOf(ds)) || ExecVIType(vi) == kGlobalVIType)
            selected.push_back(vi);
    }
    // One row per selected VI at the same index, sized up front so that the references taken below
    // stay valid.
    std::vector<ProfRow> rows(selected.size());
    bool const memory = gVIProfile.memory != 0;
    for (size_t r = 0; r < selected.size(); ++r) {
        VirtualInstrument* const vi = selected[r];
        ProfRow& row = rows[r];
        row.displayName = VIProfileName(vi, true);
        row.qualifiedName = Name(vi);
        row.context = ExecVIContext(vi);
        row.viType = ExecVIType(vi);
        // A global may have no record, so it must leave before FillRow; its statistics remain
        // zero.
        if (row.viType == kGlobalVIType)
            continue;
        if (!ProfilableVIType(row.viType)) {
            Report(__LINE__, kDWarn) << "GatherSnapshotData: Wrong VI Type!";
            // The row stays, with its names and type but zero statistics, so the row count still
            // equals the number selected.
            continue;
        }
        DSHeader* const ds = MainHeader(vi);
        FillRow(&row, ds);
        int32_t const mainSubVIs = ProfRecordOf(ds)->subVICount;
        auto* further = static_cast<DataSpace*>(ds->nextDataSpace);
        // Follows the chain from the main data space's successor and ends at a null link or a
        // space without a header.
        for (; further && further->Header(); further = static_cast<DataSpace*>(further->Header()->nextDataSpace))
            MergeFurther(&row, further->Header(), mainSubVIs, memory);
    }
    // Averages wait until the merging is done, because each merged data space can change both the
    // total time and the runs.
    for (ProfRow& row : rows) {
        Average(row.stats, &row.average);
        for (ProfSubRow& s : row.subRows)
            Average(s.stats, &s.average);
    }
    // Published in one step: a snapshot written meanwhile never sees the
    // rows empty.
    {
        std::lock_guard<std::mutex> lock(gRowsLock);
        gRows[context] = std::move(rows);
    }
    *rowCount = static_cast<int32_t>(selected.size());
    return mgNoErr;
}

void WriteProfileSnapshot(ProfWriter* w, ZBContext* context) {
    std::vector<ProfRow> const rows = SnapshotRows(context);
    // Read once, because the flag written in the heading must agree with the form of the
    // statistics that follow.
    bool const memory = gVIProfile.memory != 0;
    auto text = [](std::string const& s) { return reinterpret_cast<unsigned char const*>(s.data()); };
    auto pstr = [w](std::string const& s) {
        unsigned char buffer[256];
        // The length byte limits the text to 255 bytes: a name of 300 is cut to its first 255,
        // which with the length fills the buffer exactly.
        buffer[0] = static_cast<unsigned char>(s.size() > 255 ? 255 : s.size());
        s.copy(reinterpret_cast<char*>(buffer + 1), buffer[0]);
        w->PStr(buffer);
    };
    w->U32(gVIProfile.reserved16);
    w->U32(SnapshotTime().load(std::memory_order_relaxed));
    w->U8(memory ? 1 : 0);
    w->U32(static_cast<uint32_t>(rows.size()));
    for (ProfRow const& row : rows) {
        w->U16(static_cast<uint16_t>(row.viType));
        // The qualified name goes out with its full length, while the display name is subject to
        // the 255-byte limit.
        w->LString(text(row.qualifiedName), row.qualifiedName.size());
        pstr(row.displayName);
        w->Stats(row.stats, memory);
        w->F64(row.average);
        w->U32(static_cast<uint32_t>(row.subRows.size()));
        for (ProfSubRow const& s : row.subRows) {
            w->U16(static_cast<uint16_t>(s.kind));
            w->Stats(s.stats, memory);
            w->F64(s.average);
            // The kind, written first, tells a reader which strings follow. A subVI or call by
            // reference has two names before its key; a global has none there.
            if (s.kind != kProfGlobal) {
                w->LString(text(s.qualifiedName), s.qualifiedName.size());
                pstr(s.displayName);
            }
            w->U32(static_cast<uint32_t>(s.key));
            // A global's name follows its key unless the row is itself a global VI, which a reader
            // can tell from the type at the row's start.
            if (s.kind == kProfGlobal && row.viType != kGlobalVIType)
                w->LString(text(s.globalName), s.globalName.size());
        }
    }
}
