// VI files for the loader's readers: resource files written with the
// resource-file writer into a sandbox host root, in the link graph and
// contexts of LinkGraphTest.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "linker/LinkGraphFixture.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/PathText.h"
#include "manager/report/FourCharCode.h"
#include "manager/resfile/ResourceManager.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"

namespace viload {

using Bytes = std::vector<uint8_t>;

struct Res {
    uint32_t type;
    int32_t id;
    Bytes bytes;
    std::string name = "";
};

inline void Put32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4)
        b.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

inline Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes b;
    for (uint32_t w : words)
        Put32(b, b.size(), w);
    return b;
}

inline Bytes PStrBytes(std::string const& s) {
    Bytes b{static_cast<uint8_t>(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

// A save record of the size whose first word is the version.
inline Bytes SaveRecord(uint32_t version, size_t size = 112) {
    Bytes b(size);
    if (size >= 4)
        Put32(b, 0, version);
    return b;
}

inline OwnedPath EnginePath(std::string const& text) {
    Path_t** p = nullptr;
    EXPECT_EQ(FTextToPath(text.data(), static_cast<int32_t>(text.size()), &p), mgNoErr);
    return OwnedPath(p);
}

class VIFileTest : public LinkGraphTest {
protected:
    void SetUp() override {
        LinkGraphTest::SetUp();
        ASSERT_EQ(InitResourceManager(), mgNoErr);
        std::filesystem::create_directories(m_box.Host("/c/v"));
        std::filesystem::create_directories(m_box.Host(kTempDirText));
    }

    // Writes a resource file of the type with the resources at the path.
    void WriteResFile(std::string const& path, std::vector<Res> const& resources, uint32_t type = FourCharCode("ZBIN")) {
        OwnedPath p = EnginePath(path);
        ASSERT_EQ(RCreateFile(p.get(), 1, FourCharCode("ZMBL"), type, 0666), mgNoErr);
        RsrcFile_t* file = nullptr;
        ASSERT_EQ(ROpenFile(p.get(), 0, &file, nullptr, nullptr), mgNoErr);
        for (Res const& r : resources) {
            UHandle h = DSNewHandle(static_cast<int32_t>(r.bytes.size()));
            ASSERT_NE(h, nullptr);
            if (!r.bytes.empty())
                std::memcpy(*h, r.bytes.data(), r.bytes.size());
            Bytes const name = PStrBytes(r.name);
            ASSERT_EQ(RAdd(h, file, r.type, r.id, r.name.empty() ? nullptr : name.data()), mgNoErr);
        }
        ASSERT_EQ(RCloseFile(file), mgNoErr);
    }
    // The bytes of a resource file of the resources.
    Bytes ImageOf(std::vector<Res> const& resources) {
        WriteResFile("/c/v/image.tmp", resources);
        std::ifstream in(m_box.Host("/c/v/image.tmp"), std::ios::binary);
        Bytes b((std::istreambuf_iterator<char>(in)), {});
        std::filesystem::remove(m_box.Host("/c/v/image.tmp"));
        return b;
    }
    LinkIdentity IdAt(std::string const& name, std::string const& path) {
        OwnedPath p = EnginePath(path);
        return Ident(name, A(), p.get());
    }

    HostRootSandbox m_box;
    CapturedReports m_reports;
};

}  // namespace viload
