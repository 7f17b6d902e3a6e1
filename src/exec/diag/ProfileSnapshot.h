// Profile snapshots of a context: one row per profiled VI with its
// statistics and those of its subVIs and calls by reference, kept until the
// next snapshot, and their big-endian form for the development host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exec/diag/ProfileStats.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;
class ZBContext;

// Bit of flag word 4: the host asked for the VI's profile.
inline constexpr uint32_t kVIFlag4ProfileRequested = 0x08;

enum ProfSubRowKind : int16_t { kProfSubVI = 0, kProfCallByRef = 1, kProfGlobal = 2 };

struct ProfSubRow {
    ProfStats stats{};
    double average = 0;
    std::string qualifiedName;
    std::string displayName;
    int32_t key = 0;  // call key or global index
    int16_t kind = kProfSubVI;
    std::string globalName;
    ZBContext* context = nullptr;
};

struct ProfRow {
    std::string displayName;
    std::string qualifiedName;
    ZBContext* context = nullptr;
    ProfStats stats{};
    double average = 0;
    std::vector<ProfSubRow> subRows;
    int16_t flags = 0;
    int16_t viType = 0;
};

// The display name: the VI's name, with " [" the first caller's "]" when
// asked and the VI is an instance.
std::string VIProfileName(VirtualInstrument* vi, bool withCaller);

// Builds the context's rows; 1 (with a report) while profiling is off or
// without an output.
MgErr GatherSnapshotData(ZBContext* context, int32_t* rowCount);
// The same over the VIs given, in their order, kept as the context's rows.
MgErr GatherSnapshotDataOf(ZBContext* context, std::vector<VirtualInstrument*> const& vis, int32_t* rowCount);
// Replaces the context's rows by count empty ones; 1 for a negative count.
MgErr AllocSnapshotData(int32_t count, ZBContext* context);
void FreeSnapshotData(ZBContext* context);
// A copy of the context's rows: another thread may gather or free them
// while the caller reads.
std::vector<ProfRow> SnapshotRows(ZBContext* context);

// The snapshot of the context's rows in its wire form.
void WriteProfileSnapshot(ProfWriter* writer, ZBContext* context);
