// The bytes of a path handle, for the path modules: reading them with every walk bounded by the
// handle, and building new component lists that are stored into a handle in one step.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "manager/path/PathManager.h"

namespace pathrec {

inline constexpr int32_t kHeaderSize = 4;
inline constexpr int32_t kMaxName = 255;
// The largest consistent record: header and the most components of the longest name.
inline constexpr int32_t kMaxDataSize = kHeaderSize + kMaxPathComponents * (1 + kMaxName);

// Handles of path data.
Path_t** NewHandle(int32_t size);  // zero-filled; null when memory is short
MgErr Resize(Path_t** p, int32_t size);
int32_t HandleSize(Path_t** p);

inline unsigned char* Bytes(Path_t** p) { return reinterpret_cast<unsigned char*>(*p); }
inline unsigned char* Components(Path_t** p) { return Bytes(p) + kHeaderSize; }

// A consistent path's fields. The pointers stay valid until the handle is resized.
struct View {
    int16_t type = 0;
    int16_t count = 0;
    unsigned char* components = nullptr;
    int32_t bytes = 0;  // of all components

    // Component i (0 <= i < count) as a Pascal string.
    unsigned char* Component(int32_t i) const;
    // The bytes of the components from i on.
    int32_t BytesFrom(int32_t i) const;
};

// False for a null handle, a negative count or components that run past the handle.
bool Read(Path_t** p, View* view);

// A component list under construction. Any operation may throw std::bad_alloc.
class Builder {
public:
    // Appends a component; false (nothing added) when the list is full.
    bool Add(unsigned char const* name, int32_t length);
    bool Add(unsigned char const* pstr) { return Add(pstr + 1, pstr[0]); }
    // Appends while normalising: an up-level component directly after a named one removes both.
    bool AddNormalised(unsigned char const* pstr);
    int32_t Count() const { return static_cast<int32_t>(m_starts.size()); }
    bool FirstIsUpLevel() const { return !m_starts.empty() && m_data[0] == 0; }
    int32_t DataSize() const { return kHeaderSize + static_cast<int32_t>(m_data.size()); }

    // Writes type, count and components into the handle, resized to fit.
    MgErr Store(Path_t** out, int32_t type) const;

private:
    std::vector<unsigned char> m_data;
    std::vector<int32_t> m_starts;
};

// Whether an absolute-class path's normalised list starts by going up, above its root.
bool ClimbsAboveRoot(int32_t type, Builder const& list);

// Runs f, turning a memory shortage into error 2.
template <class F>
MgErr NoThrow(F&& f) {
    try {
        return f();
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
}

}  // namespace pathrec
