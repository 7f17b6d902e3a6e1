/*
 * Fills in the fixed elements of a data space header and the clone array that starts offset bytes
 * from it, so that each element can reach its data space.
 */
#include "exec/dataspace/DataSpaceElements.h"

#include <cstring>

namespace {

constexpr int32_t kTopIndex = 1;
constexpr int32_t kVIIndex = 2;
constexpr int32_t kFirstCloneIndex = 3;

}  // namespace

void InitEmbeddedElements(DSHeader* ds) {
    QElement& vi = ds->viEntry.element;
    vi.ds = ds;
    vi.shortCount = 1;
    vi.index = kVIIndex;
    ds->topElement.ds = ds;
    ds->topElement.index = kTopIndex;
}

void InitCloneElements(DSHeader* ds, int32_t count, int32_t offset) {
    ds->cloneCount = count;
    ds->clones = count > 0 ? reinterpret_cast<QElement*>(reinterpret_cast<uint8_t*>(ds) + offset) : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        QElement& e = ds->clones[i];
        std::memset(&e, 0, sizeof e);
        e.ds = ds;
        e.shortCount = 1;
        // With count 3 the clones get indices 3, 4 and 5.
        e.index = kFirstCloneIndex + i;
    }
}
