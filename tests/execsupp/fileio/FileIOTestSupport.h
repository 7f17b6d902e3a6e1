// Files in a host root of their own, the cleanup table, data of descriptors
// made from their flattened forms, and data read back as flattened bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/core/DefaultData.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "exec/support/CleanupTestSupport.h"
#include "execsupp/fileio/FileOpen.h"
#include "execsupp/fileio/FilePosition.h"
#include "execsupp/fileio/FileRefNums.h"
#include "manager/path/PathText.h"
#include "platform/HostRootSandbox.h"
#include "typedesc/support/FlatTestSupport.h"

using Bytes = std::vector<uint8_t>;

// An engine path of the text ("" gives the empty path); freed with the object.
class EnginePath {
public:
    explicit EnginePath(std::string const& text) {
        EXPECT_EQ(FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &m_path), mgNoErr);
    }
    ~EnginePath() { FDestroyPath(&m_path); }
    EnginePath(EnginePath const&) = delete;
    EnginePath& operator=(EnginePath const&) = delete;
    Path_t** get() const { return m_path; }
    uintptr_t Arg() const { return reinterpret_cast<uintptr_t>(m_path); }

private:
    Path_t** m_path = nullptr;
};

// A datum of a descriptor, default at first and freed with the object.
class Datum {
public:
    explicit Datum(TDR const& td) : m_td(td), m_mem((static_cast<size_t>(td.DataSizeCore(0)) + 7) / 8 + 1) {
        EXPECT_EQ(InflateDefDataTDR(m_td, m_mem.data()), mgNoErr);
    }
    // The datum the big-endian flattened bytes give.
    Datum(TDR const& td, Bytes const& flat) : Datum(td) {
        MgErr err = mgNoErr;
        UnFlattenDataTDR(flat.data(), 0, m_td, m_mem.data(), static_cast<int32_t>(flat.size()), 0, nullptr,
                         kBigEndianizer, &err);
        EXPECT_EQ(err, mgNoErr);
    }
    ~Datum() { DeflateDataTDR(m_td, m_mem.data()); }
    Datum(Datum const&) = delete;
    Datum& operator=(Datum const&) = delete;

    void* get() { return m_mem.data(); }
    // The big-endian flattened form.
    Bytes Flat() const {
        DSHandle const h = FlattenTDRToHandle(nullptr, m_td, m_mem.data(), 0, kBigEndianizer);
        EXPECT_NE(h, nullptr);
        if (!h)
            return {};
        Bytes out(*h, *h + DSGetHandleSize(h));
        DSDisposeHandle(h);
        return out;
    }

private:
    TDR m_td;
    std::vector<uint64_t> m_mem;
};

inline Bytes BE32(int32_t v) {
    uint32_t const u = static_cast<uint32_t>(v);
    return {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
}
inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (Bytes const& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
inline Bytes Text(std::string const& s) { return Bytes(s.begin(), s.end()); }

// A map of the descriptors, entry i + 1 for descriptor i (0 is the header).
class TypeMap {
public:
    explicit TypeMap(std::vector<TDR> const& tds) {
        std::vector<MapEntry> entries;
        for (TDR const& td : tds)
            entries.push_back({td, 0});
        m_map = MapOf(entries);
    }
    DSTM const* get() const { return m_map.get(); }

private:
    std::unique_ptr<DSTM> m_map;
};

// The file primitives in a host root of their own with the folder "/c",
// the cleanup table, and a VI's data space running on the calling thread.
class FileIOTest : public CleanupTableTest {
protected:
    void SetUp() override {
        CleanupTableTest::SetUp();
        std::filesystem::create_directories(m_root.Host("/c/dir"));
        ASSERT_EQ(FPInitFilePrims(), mgNoErr);
        m_vi.RunTopLevel();
        m_running = std::make_unique<RunningElement>(m_vi.Top());
    }
    void TearDown() override {
        m_running.reset();
        RunCleanupProcsForDS(m_vi.DS());
        EXPECT_EQ(FileRefNumsOpen(), 0);
        FPUnInitFilePrims();
        CleanupTableTest::TearDown();
    }

    void Put(std::string const& enginePath, Bytes const& bytes) {
        std::ofstream out(m_root.Host(enginePath), std::ios::binary);
        out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes Get(std::string const& enginePath) const {
        std::string const s = m_root.Read(enginePath);
        return Bytes(s.begin(), s.end());
    }
    bool Exists(std::string const& enginePath) const { return std::filesystem::exists(m_root.Host(enginePath)); }

    // A refnum of the file, opened by the running VI.
    uint32_t Open(std::string const& enginePath, int16_t mode = kFPOpenExisting, int16_t access = 0) {
        EnginePath p(enginePath);
        uint32_t refnum = 0;
        EXPECT_EQ(FPOpenFilePrim(p.get(), mode, access, &refnum), mgNoErr);
        return refnum;
    }
    int64_t Position(uint32_t refnum) {
        int64_t pos = -1;
        EXPECT_EQ(FPSeek(refnum, nullptr, 0, 2, nullptr, &pos, 0, 1), mgNoErr);
        return pos;
    }

    HostRootSandbox m_root;
    CleanupDS m_vi{"Files.vi"};
    std::unique_ptr<RunningElement> m_running;
};

inline TDR I32Array(int dims = 1) { return FromFlat(flat::Array(std::vector<int32_t>(dims, -1), flat::I32())); }
inline TDR I16Array2D() { return FromFlat(flat::Array({-1, -1}, flat::Num(0x02))); }
inline TDR StringTD() { return FromFlat(flat::String()); }
inline TDR StringArray() { return FromFlat(flat::Array({-1}, flat::String())); }
inline TDR I32TD() { return FromFlat(flat::I32()); }
