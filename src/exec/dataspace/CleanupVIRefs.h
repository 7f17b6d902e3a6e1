// Cleanup of the VI, project and scene references a datum holds.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class DSTM;

// Walks the datum of the map's entry by its type (clusters, arrays, refnums)
// and registers, with mode 2, the release procedure of every VI reference
// (callback slot 650, VIRefRelease) and project or scene reference (slot
// 816, ProjRefRelease) whose cookie is nonzero. 1 for a null map or datum
// or an invalid entry; else the first failed registration, or 0.
MgErr RTSetCleanupProcForVIRefs(DSTM const* map, int32_t index, void* datum);
