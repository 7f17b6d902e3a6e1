// Fixture for the library object: the memory zone and data services, a
// link graph of its own with one application context, and a sandbox that
// the tests write their library files into.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LibraryTestSupport.h"
#include "linker/LinkGraphFixture.h"
#include "platform/HostRootSandbox.h"
#include "project/library/LibraryDocItem.h"
#include "project/library/LibraryLinkRef.h"
#include "project/library/ZBLibrary.h"

// The text of a library file of the version with the properties and items.
inline std::string LibraryText(std::string const& body, std::string const& version = "8208001") {
    return "<?xml version='1.0'?>\n<Library Type='Library' ZBVersion='" + version + "'>\n" + body + "</Library>\n";
}
inline std::string Prop(std::string const& name, std::string const& value, std::string const& type = "Str") {
    return "<Property Name='" + name + "' Type='" + type + "'>" + value + "</Property>\n";
}
inline std::string Item(std::string const& name, std::string const& type, std::string const& url = "",
                        std::string const& inner = "") {
    std::string const open = "<Item Name='" + name + "' Type='" + type + "'" + (url.empty() ? "" : " URL='" + url + "'");
    return inner.empty() ? open + "/>\n" : open + ">\n" + inner + "</Item>\n";
}

class LibraryGraphTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        InstallLinkerServices();
        ASSERT_EQ(gBuckets, nullptr);
        ASSERT_TRUE(CreateLinkBuckets());
        m_context = std::make_unique<TestContext>("alpha");
        std::filesystem::create_directories(m_box.Host("/c/lib"));
    }
    void TearDown() override {
        ClearGraph();
        DestroyLinkBuckets();
        m_context.reset();
        LibraryTest::TearDown();
    }
    // Removes every link object left, completed or not.
    static void ClearGraph() {
        for (LinkObj* obj : AllLinkObjs()) {
            obj->ClearDynFlags(kLinkObjIncomplete);
            obj->RemoveNoRecurse();
        }
    }

    ZBContext* Context() const { return m_context->get(); }
    // Writes /c/lib/<name>.
    void Put(std::string const& name, std::string const& text) {
        std::filesystem::path const file = m_box.Host("/c/lib/" + name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // The identity of /c/lib/<name> under its file name.
    LinkIdentity FileIdent(std::string const& name) const {
        OwnedPath path(NewPath(0, {"c", "lib", name}));
        return Ident(name, Context(), path.get());
    }
    ZBLibrary* Load(std::string const& name, MgErr* err, LoadState* ls = nullptr) {
        return ZBLibrary::FindOrLoadLibrary(err, FileIdent(name), ls, nullptr, nullptr, 0);
    }
    // A library made in memory, completed, with the names given.
    ZBLibrary* MakeLibrary(std::vector<std::string> const& names) {
        CPStrList list;
        for (std::string const& n : names)
            EXPECT_EQ(list.Insert(PStrOf(n).data(), -1), mgNoErr);
        auto* const lib = new ZBLibrary(LinkIdentity(list, Context(), nullptr, LinkIdentity::kArchiveUnknown),
                                        kLibFirstFileVersion);
        EXPECT_EQ(LinkObj::CompleteCreation(lib, nullptr), mgNoErr);
        return lib;
    }

    HostRootSandbox m_box;

private:
    std::unique_ptr<TestContext> m_context;
};

inline std::string Str(LStrHandle h) {
    return h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<std::size_t>((*h)->cnt)) : "";
}
