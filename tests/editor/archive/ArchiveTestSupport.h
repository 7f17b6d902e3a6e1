// Archives for the tests: the directory, the packed member data and whole
// archive files built from their byte layouts, written as resource files
// with the resource-file writer, independently of any archive writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/archive/ArchiveBytes.h"
#include "editor/archive/ArchiveCache.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MemoryManager.h"
#include "manager/resfile/ResourceManager.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"

namespace archivetest {

struct Res {
    uint32_t type;
    int32_t id;
    Bytes bytes;
    std::string name;
};

inline UHandle HandleOf(Bytes const& bytes) {
    UHandle h = DSNewHandle(uint32_t(bytes.size()));
    if (h && !bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

inline Bytes BytesOf(UHandle h) {
    return h ? Bytes(*h, *h + DSGetHandleSize(h)) : Bytes{};
}

// Bytes of a recognisable pattern.
inline Bytes Pattern(size_t n, uint8_t seed = 1) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t((i * 7 + seed) % 251);
    return b;
}

class ArchiveTest : public ::testing::Test {
protected:
    // The hooks as the test found them, put back after it.
    HookSlotsRestored const m_hooks;

    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ASSERT_EQ(InitResourceManager(), mgNoErr);
        std::filesystem::create_directories(m_box.Host("/c/r"));
        std::filesystem::create_directories(m_box.Host(kTempDirText));
    }
    void TearDown() override {
        while (ArchiveCacheHoldCount() > 0)
            ArchiveCacheRelease();
        CleanUpArchive();
    }

    static OwnedPath PathOf(std::string const& name) { return Owned(0, {"c", "r", name}); }
    static OwnedPath MemberPath(std::string const& archive, std::string const& member) {
        return Owned(0, {"c", "r", archive, member});
    }
    std::filesystem::path HostOf(std::string const& name) { return m_box.Host("/c/r/" + name); }

    // Writes a resource file of the type with the resources.
    void WriteResFile(std::string const& name, std::vector<Res> const& resources, uint32_t type = Code("ZBAR"),
                      uint32_t creator = Code("ZMBL")) {
        OwnedPath path = PathOf(name);
        ASSERT_EQ(RCreateFile(path.get(), 1, creator, type, 0666), mgNoErr);
        RsrcFile_t* file = nullptr;
        ASSERT_EQ(ROpenFile(path.get(), 0, &file, nullptr, nullptr), mgNoErr);
        for (Res const& r : resources) {
            UHandle h = HandleOf(r.bytes);
            ASSERT_NE(h, nullptr);
            Bytes const rname = PStr(r.name);
            ASSERT_EQ(RAdd(h, file, r.type, r.id, rname.data()), mgNoErr);
        }
        ASSERT_EQ(RCloseFile(file), mgNoErr);
    }
    // An archive of the entries; each member's data resource as given.
    void WriteArchive(std::string const& name, std::vector<Entry> const& entries, std::vector<Res> members = {},
                      int32_t version = 2) {
        members.insert(members.begin(), Res{Code("ADir"), 0, Directory(entries, version), ""});
        WriteResFile(name, members);
    }
    // The bytes of a small resource file holding one 'TEST' resource.
    Bytes MemberImage(Bytes const& content) {
        WriteResFile("member.tmp", {{Code("TEST"), 0, content, ""}}, Code("ZBIN"), Code("ZMBL"));
        std::ifstream in(HostOf("member.tmp"), std::ios::binary);
        Bytes b((std::istreambuf_iterator<char>(in)), {});
        std::filesystem::remove(HostOf("member.tmp"));
        return b;
    }

    static bool IsOpen(RsrcFile_t* ref) {
        int32_t attrs = 0;
        return ref && RGetFileAttrs(ref, &attrs) == mgNoErr;
    }

    HostRootSandbox m_box;
    CapturedReports m_reports;
};

}  // namespace archivetest
