// The I/O-name request that names and filters a tag list, one name of a
// list, and the set of requests whose view a list has handed out.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// displayFilter bits.
inline constexpr uint32_t kTagMatchTypeClass = 0x1;
inline constexpr uint32_t kTagMatchSubTypeClass = 0x2;
inline constexpr uint32_t kTagMatchDevice = 0x4;
inline constexpr uint32_t kTagShowAll = 0x8;
inline constexpr uint32_t kTagCategoryMask = 0xFFFFF000;

// TagRec flags.
inline constexpr uint32_t kTagRecListed = 0x1;
inline constexpr uint32_t kTagRecAlwaysAccepted = 0x4;
inline constexpr uint32_t kTagRecOpenSession = 0x10000;
inline constexpr uint32_t kTagRecSearched = 0x20000;
inline constexpr uint32_t kTagRecIVISession = 0x1000;
inline constexpr uint32_t kTagRecVisaResource = 0x2000;

inline constexpr int32_t kTagNoString = -1;
inline constexpr int32_t kTagAnyTypeClass = -3;
inline constexpr int32_t kTagSeparatorClass = -2;

struct CompatibilityTagInfo {
    int32_t kind = 0;
    int32_t typeClass = kTagNoString;
    uint32_t displayFilter = 0;
    int32_t subTypeClass = kTagNoString;
    int32_t device = kTagNoString;
    int32_t flag = 0;
};

// Equal in every field but the flag.
bool SameTagFilter(CompatibilityTagInfo const& a, CompatibilityTagInfo const& b);

// One name of a list; the list owns the name handle.
struct TagRec {
    LStrHandle name = nullptr;
    int32_t typeClass = kTagNoString;
    uint32_t flags = 0;
    int32_t subTypeClass = kTagNoString;
    int32_t device = kTagNoString;
    int32_t extra = -1;
    uint8_t guid[16] = {};
};

// The requests whose view was handed out since the master last changed.
class TagInfoList {
public:
    bool Contains(CompatibilityTagInfo const& info) const;
    // A no-op when contained; 2 when memory runs out.
    MgErr Add(CompatibilityTagInfo const& info);
    void Clear() { m_infos.clear(); }
    // 1 when info was added, 0 when it was there.
    int32_t AddIfNew(CompatibilityTagInfo const& info);
    int32_t Count() const { return static_cast<int32_t>(m_infos.size()); }

private:
    std::vector<CompatibilityTagInfo> m_infos;
};
