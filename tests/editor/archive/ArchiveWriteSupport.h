// For the tests of archive writing: archives made by ArchiveCreate and opened
// for writing, the bytes of the written file, and VI images holding the
// resources a VI member's palette information is read from.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/archive/ArchiveCreate.h"
#include "editor/archive/ArchiveTestSupport.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/core/descriptor/TDFlatForm.h"
#include "typedesc/core/saved/TDTypeResource.h"

namespace archivetest {

inline constexpr uint32_t kVIVersion = 0x08208002;

inline Bytes FileBytes(std::filesystem::path const& host) {
    std::ifstream in(host, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

inline TDR Int32TD() {
    RegisterTypeDescFamilies();
    static uint8_t const kFlat[] = {0x00, 0x04, 0x00, 0x03};
    return TDRFromFlatTD(kFlat, sizeof kFlat, 0, 0);
}

// The resources of a VI of id 0 that its palette information holds.
struct VIImageParts {
    Bytes icon = Pattern(128, 3);
    Bytes description = {'d', 'e', 's', 'c'};
    Bytes helpTag = {'t', 'a', 'g'};
    Bytes title = {5, 'T', 'i', 't', 'l', 'e'};
    uint32_t examples = 1;
    bool conPane = true;
};

class ArchiveWriteTest : public ArchiveTest {
protected:
    // A new archive, opened for reading and writing.
    RsrcFile_t* CreateOpen(std::string const& name = "lib.zbl") {
        OwnedPath path = PathOf(name);
        EXPECT_EQ(ArchiveCreate(path.get(), nullptr, 1), mgNoErr);
        return OpenRW(name);
    }
    RsrcFile_t* OpenRW(std::string const& name = "lib.zbl") {
        OwnedPath path = PathOf(name);
        RsrcFile_t* ref = nullptr;
        EXPECT_EQ(ROpenFile(path.get(), 0, &ref, nullptr, nullptr), mgNoErr);
        return ref;
    }
    // The bytes of a VI file with the parts.
    Bytes VIImage(VIImageParts const& parts = {}) {
        OwnedPath path = PathOf("vi.tmp");
        EXPECT_EQ(RCreateFile(path.get(), 1, Code("ZMBL"), Code("ZBIN"), 0666), mgNoErr);
        RsrcFile_t* file = nullptr;
        EXPECT_EQ(ROpenFile(path.get(), 0, &file, nullptr, nullptr), mgNoErr);
        auto add = [&](uint32_t type, Bytes const& b) {
            EXPECT_EQ(RAdd(HandleOf(b), file, type, 0, nullptr), mgNoErr);
        };
        add(Code("ICON"), parts.icon);
        add(Code("STRG"), parts.description);
        add(Code("HLPT"), parts.helpTag);
        add(Code("TITL"), parts.title);
        Bytes examples;
        Put32(examples, parts.examples);
        add(Code("HLPX"), examples);
        if (parts.conPane) {
            EXPECT_EQ(WriteTypeResource(0, file, Code("CONP"), kVIVersion, Int32TD()), mgNoErr);
        }
        EXPECT_EQ(RCloseFile(file), mgNoErr);
        Bytes const b = FileBytes(HostOf("vi.tmp"));
        std::filesystem::remove(HostOf("vi.tmp"));
        return b;
    }

    static Bytes Resource(RsrcFile_t* ref, uint32_t type, int32_t id) {
        UHandle h = nullptr;
        return RGet(ref, type, id, &h) == mgNoErr ? BytesOf(h) : Bytes{};
    }
    static std::string ResourceName(RsrcFile_t* ref, uint32_t type, int32_t id) {
        UHandle h = nullptr;
        unsigned char name[256] = {};
        int32_t rid = 0;
        uint32_t rtype = 0;
        if (RGet(ref, type, id, &h) != mgNoErr || RGetInfo(h, &rid, &rtype, name) != mgNoErr)
            return "<none>";
        return std::string(reinterpret_cast<char const*>(name) + 1, name[0]);
    }
};

}  // namespace archivetest
