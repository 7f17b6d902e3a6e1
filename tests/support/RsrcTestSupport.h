#pragma once

// Resource-file tests: a fixture with the resource manager up and a host root of its own, and a
// builder of resource-file bytes written independently of the engine's writer.

#include "manager/memory/MemoryFullInfo.h"
#include "manager/memory/MemoryManager.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/resfile/ZBResFile.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<uint8_t>;

constexpr uint32_t FourCC(char const (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

inline void PutBE32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4)
        b.resize(at + 4);
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}
inline void PutBE16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
inline uint32_t GetBE32(uint8_t const* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline uint32_t GetBE32(Bytes const& b, size_t at) {
    return GetBE32(b.data() + at);
}

inline Bytes BytesOf(std::string const& s) {
    return Bytes(s.begin(), s.end());
}

struct TestRes {
    TestRes(uint32_t t, int32_t i, std::string d, std::optional<std::string> n = {}, int32_t a = 0)
        : type(t), id(i), data(std::move(d)), name(std::move(n)), attrs(a) {}
    uint32_t type;
    int32_t id;
    std::string data;
    std::optional<std::string> name;
    int32_t attrs;
};

// A string list ("STR#") as the resource manager reads it: a big-endian 16-bit count, then the
// items as Pascal strings.
inline TestRes StringListRes(int32_t id, std::vector<std::string> const& items) {
    std::string data(2, '\0');
    data[0] = char(items.size() >> 8);
    data[1] = char(items.size() & 0xFF);
    for (std::string const& item : items) {
        data.push_back(char(item.size()));
        data += item;
    }
    return TestRes(FourCC("STR#"), id, data);
}

// The string lists of the engine's own resource file that the engine reads:
// 3063, item 1 the configuration key of the Targets folder; 10052, item 1 the
// name of the main application context; 11200, the names of the three
// floating-point precisions; 33454, item 1 the suffix of a context's
// VI-server service name and the names of the object managers (1 the
// built-in objects, 11 event registrations); 19100, item 1 the suffix of
// strict control classes; 19990, the restriction notes of class members;
// 18500, the display names of the measurement-data flavors (item = flavor);
// "STR " 15004, the format of VI interface type names; "STRG" 15005, a long
// string; "STRG" 15006, a long string whose count passes its bytes.
inline std::vector<TestRes> EngineStringLists() {
    return {StringListRes(3063, {"ZBTargets"}),
            StringListRes(10052, {"Main Application Instance"}),
            StringListRes(11200, {"Single", "Double", "Extended"}),
            StringListRes(33454, {"VI Server", "VISA", "Image", "IVI", "Shared Variable", "User Event", "", "", "",
                                  "", "Event Registration"}),
            StringListRes(19100, {" (strict)"}),
            StringListRes(18500, {"Waveform (old)", "Waveform (I16)", "Waveform (DBL)", "", "Waveform (SGL)",
                                  "Time Stamp", "Digital Data", "Digital Waveform", "Dynamic Data",
                                  "Waveform (EXT)", "Waveform (U8)", "Waveform (U16)", "Waveform (U32)",
                                  "Waveform (I8)", "Waveform (I32)", "Waveform (CSG)", "Waveform (CDB)",
                                  "Waveform (CXT)", "Waveform (I64)", "Waveform (U64)"}),
            StringListRes(19990, {"Restrictions:", "Readable only while idle", "Writable only while idle",
                                  "Not while running", "Only in edit mode", "Needs a front panel",
                                  "Not on this target", "Not remotely", "Not in run-time", "Not in built apps",
                                  "Not for subVIs", "Not for clones", "Deprecated"}),
            TestRes(FourCC("STR "), 15004, std::string("\x0d" "Interface #%d")),
            TestRes(FourCC("STRG"), 15005, std::string("\0\0\0\x05hello", 9)),
            TestRes(FourCC("STRG"), 15006, std::string("\0\0\0\x09hello", 9))};
}

// A resource file as this system lays it out: header, records in the given order from offset 32,
// then the map (types in order of first appearance, ids ascending, names in reference order).
struct BuiltImage {
    Bytes bytes;
    uint32_t mapOffset = 0;
    std::vector<uint32_t> dataOffsets;  // per resource, in the data block
    std::vector<uint32_t> refEntries;   // per resource, offset of its reference in the map
};

struct ImageSpec {
    std::vector<TestRes> res;
    uint32_t fileType = FourCC("ZBTF");
    uint32_t creator = FourCC("ZBCR");
    uint16_t version = 3;
    uint16_t marker = 0x0D0A;

    BuiltImage Build() const {
        BuiltImage out;
        Bytes& b = out.bytes;
        b.assign(32, 0);
        for (TestRes const& r : res) {
            out.dataOffsets.push_back(uint32_t(b.size() - 32));
            const size_t at = b.size();
            PutBE32(b, at, uint32_t(r.data.size()));
            b.insert(b.end(), r.data.begin(), r.data.end());
            while ((b.size() - 32) % 4)
                b.push_back(0);
        }
        const uint32_t dataSize = uint32_t(b.size() - 32);
        std::vector<uint32_t> types;
        std::map<uint32_t, std::vector<size_t>> byType;
        for (size_t i = 0; i < res.size(); ++i) {
            if (!byType.count(res[i].type))
                types.push_back(res[i].type);
            byType[res[i].type].push_back(i);
        }
        for (auto& [type, list] : byType)
            std::stable_sort(list.begin(), list.end(), [&](size_t x, size_t y) { return res[x].id < res[y].id; });
        Bytes map(52, 0);
        const size_t refsStart = types.empty() ? 52 : 52 + 4 + 12 * types.size();
        size_t refsEnd = refsStart + 20 * res.size();
        bool named = std::any_of(res.begin(), res.end(), [](TestRes const& r) { return r.name && !r.name->empty(); });
        map.resize(types.empty() ? 52 : refsEnd, 0);
        out.refEntries.assign(res.size(), 0);
        Bytes names;
        if (!types.empty()) {
            PutBE32(map, 52, uint32_t(types.size() - 1));
            size_t entry = refsStart;
            for (size_t t = 0; t < types.size(); ++t) {
                auto const& list = byType[types[t]];
                PutBE32(map, 56 + 12 * t, types[t]);
                PutBE32(map, 60 + 12 * t, uint32_t(list.size() - 1));
                PutBE32(map, 64 + 12 * t, uint32_t(entry - 52));
                for (size_t i : list) {
                    TestRes const& r = res[i];
                    out.refEntries[i] = uint32_t(entry);
                    PutBE32(map, entry, uint32_t(r.id));
                    if (r.name && !r.name->empty()) {
                        PutBE32(map, entry + 4, uint32_t(names.size()));
                        names.push_back(uint8_t(r.name->size()));
                        names.insert(names.end(), r.name->begin(), r.name->end());
                    } else {
                        PutBE32(map, entry + 4, 0xFFFFFFFF);
                    }
                    PutBE32(map, entry + 8, uint32_t(r.attrs));
                    PutBE32(map, entry + 12, out.dataOffsets[i]);
                    entry += 20;
                }
            }
        }
        PutBE32(map, 44, 52);
        PutBE32(map, 48, named ? uint32_t(refsEnd) : 0);
        map.insert(map.end(), names.begin(), names.end());
        out.mapOffset = 32 + dataSize;
        Bytes header(32, 0);
        PutBE32(header, 0, FourCC("RSRC"));
        PutBE16(header, 4, marker);
        PutBE16(header, 6, version);
        PutBE32(header, 8, fileType);
        PutBE32(header, 12, creator);
        PutBE32(header, 16, out.mapOffset);
        PutBE32(header, 20, types.empty() ? 0 : uint32_t(map.size()));
        PutBE32(header, 24, 32);
        PutBE32(header, 28, dataSize);
        std::copy(header.begin(), header.end(), b.begin());
        std::copy(header.begin(), header.end(), map.begin());
        if (!types.empty())
            b.insert(b.end(), map.begin(), map.end());
        return out;
    }
};

// A handle holding a copy of the bytes.
inline UHandle HandleOf(Bytes const& bytes) {
    UHandle h = DSNewHandle(uint32_t(bytes.size()));
    if (h && !bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

inline std::string Text(Resource const* r) {
    return std::string(static_cast<char const*>(r->GetData()), size_t(r->GetSize()));
}

inline std::string HandleText(UHandle h) {
    return h ? std::string(reinterpret_cast<char const*>(*h), size_t(DSGetHandleSize(h))) : "<null>";
}

// Every resource of a file by (type, id): data, name and attributes.
struct ResContent {
    std::string data;
    std::string name;
    int32_t attrs;
    bool operator==(ResContent const&) const = default;
};
using Snapshot = std::map<std::pair<uint32_t, int32_t>, ResContent>;

inline std::ostream& operator<<(std::ostream& os, ResContent const& c) {
    return os << "{'" << c.data << "', '" << c.name << "', " << c.attrs << "}";
}

// Reads every resource; attributes are kept without the changed bit.
inline Snapshot TakeSnapshot(ResFile* f) {
    Snapshot out;
    int32_t types = 0;
    EXPECT_EQ(f->RCountTypes(&types), mgNoErr);
    for (int32_t t = 1; t <= types; ++t) {
        uint32_t type = 0;
        EXPECT_EQ(f->RGetIndType(&type, t), mgNoErr);
        int32_t count = 0;
        EXPECT_EQ(f->RCount(type, &count), mgNoErr);
        for (int32_t i = 1; i <= count; ++i) {
            Resource* r = nullptr;
            MgErr err = f->RGetInd(type, i, &r);
            EXPECT_EQ(err, mgNoErr);
            if (err)
                continue;
            int32_t id = 0;
            unsigned char name[256] = {};
            int32_t attrs = 0;
            EXPECT_EQ(r->RGetInfo(&id, nullptr, name), mgNoErr);
            EXPECT_EQ(r->RGetAttrs(&attrs), mgNoErr);
            out[{type, id}] = {Text(r), std::string(reinterpret_cast<char*>(name + 1), name[0]), attrs & ~0x02};
        }
    }
    return out;
}

struct FileDeleter {
    void operator()(ResFile* f) const { delete f; }
};
using OwnedResFile = std::unique_ptr<ResFile, FileDeleter>;

class RsrcTest : public ::testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ASSERT_EQ(InitResourceManager(), mgNoErr);
        std::filesystem::create_directories(m_box.Host("/c/r"));
        gUID = 128;
    }

    OwnedPath PathOf(std::string const& name) { return Owned(0, {"c", "r", name}); }
    std::filesystem::path HostOf(std::string const& name) { return m_box.Host("/c/r/" + name); }

    void WriteFile(std::string const& name, Bytes const& bytes) {
        std::ofstream out(HostOf(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes ReadFile(std::string const& name) {
        std::ifstream in(HostOf(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Opens the file at the name; null on failure with the error in *err.
    OwnedResFile OpenFile(std::string const& name, int32_t permission, MgErr* err = nullptr) {
        ResFile* f = nullptr;
        OwnedPath p = PathOf(name);
        const MgErr e = ResFileFactory::ROpenFile(p.get(), permission, &f, nullptr, nullptr);
        if (err)
            *err = e;
        return OwnedResFile(f);
    }
    OwnedResFile OpenBytes(Bytes const& bytes, int32_t permission, MgErr* err = nullptr) {
        WriteFile("f.rsrc", bytes);
        return OpenFile("f.rsrc", permission, err);
    }
    // Opens an image; on failure the handle is freed here.
    OwnedResFile OpenImage(Bytes const& bytes, MgErr* err = nullptr) {
        UHandle h = HandleOf(bytes);
        ResFile* f = nullptr;
        const MgErr e = ResFileFactory::ROpenMemFile(h, &f, nullptr, nullptr);
        if (e)
            DSDisposeHandle(h);
        if (err)
            *err = e;
        return OwnedResFile(f);
    }
    static OwnedResFile NewMemFile() {
        ResFile* f = nullptr;
        EXPECT_EQ(ResFileFactory::RNewMemFile(&f, FourCC("ZBCR"), FourCC("ZBTF")), mgNoErr);
        return OwnedResFile(f);
    }

    static std::string Get(ResFile* f, uint32_t type, int32_t id, MgErr* err = nullptr) {
        Resource* r = nullptr;
        const MgErr e = f->RGet(type, id, &r);
        if (err)
            *err = e;
        return e ? "<" + std::to_string(e) + ">" : Text(r);
    }

    HostRootSandbox m_box;
};
