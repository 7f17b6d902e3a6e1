// The byte layouts of an archive's directory and of the zero-suppressed
// packing of its members, built from the layouts alone: for the tests and
// the fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace archivetest {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t Code(char const (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

inline void Put32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}

inline Bytes PStr(std::string const& s) {
    Bytes b(1 + s.size());
    b[0] = uint8_t(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        b[1 + i] = uint8_t(s[i]);
    return b;
}

struct Entry {
    int32_t id;
    uint32_t type;
    std::string name;
    uint32_t flags = 0;
    uint32_t version = 0;
    uint32_t modTime = 0;
    uint32_t createTime = 0;
};

// The 'ADir' bytes: header (declared count, or the number of entries), then
// each entry padded to (n + 36) rounded down to four bytes.
inline Bytes Directory(std::vector<Entry> const& entries, int32_t version = 2, int32_t count = -1) {
    Bytes b;
    Put32(b, 0);
    Put32(b, Code("adir"));
    Put32(b, uint32_t(version));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, uint32_t(count < 0 ? int32_t(entries.size()) : count));
    for (Entry const& e : entries) {
        size_t const start = b.size();
        for (uint32_t w : {uint32_t(e.id), e.type, e.version, e.flags, 0u, 0u, e.modTime, e.createTime})
            Put32(b, w);
        Bytes const name = PStr(e.name);
        b.insert(b.end(), name.begin(), name.end());
        b.resize(start + ((e.name.size() + 36) & ~size_t(3)), 0);
    }
    return b;
}

// The zero-suppressed packing of the bytes.
inline Bytes Packed(Bytes const& expanded) {
    Bytes b;
    Put32(b, uint32_t(expanded.size()));
    Bytes bitmap((expanded.size() + 7) / 8, 0), data;
    for (size_t k = 0; k < expanded.size(); ++k)
        if (expanded[k]) {
            bitmap[k / 8] = uint8_t(bitmap[k / 8] | (1u << (k % 8)));
            data.push_back(expanded[k]);
        }
    b.insert(b.end(), bitmap.begin(), bitmap.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

}  // namespace archivetest
