// Loads of the generator's VI files into the link graph's contexts with the
// loader installed: the files copied to /c/v, loaded or opened, and every
// link object they leave removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FixGen.h"
#include "context/app/ContextServices.h"
#include "linker/base/LoadState.h"
#include "linker/linkclass/DSLinkObj.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/locate/VILoadHooks.h"
#include "linker/refs/LinkerRefTypes.h"
#include "linker/registry/LinkRefTypes.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "objmgr/core/ObjMgrServices.h"
#include "panel/load/LoadInstrument.h"
#include "panel/load/PanelLoadServices.h"
#include "panel/load/VIFileFixture.h"
#include "support/SavedTables.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/BuiltInTableScope.h"
#include "vi/VirtualInstrument.h"

namespace viload {

class VILoadTest : public VIFileTest {
protected:
    void SetUp() override {
        VIFileTest::SetUp();
        ASSERT_EQ(FixGenStart(), mgNoErr);
        RegisterLinkerCoreRefTypes();
        RegisterLinkerRefTypes();
        InstallPanelLoadServices();
    }
    void TearDown() override {
        // Removing the VI's link object leaves its data space's: removed
        // first.
        // A VI opened twice is in the list twice: removed once.
        std::vector<VirtualInstrument*> once;
        for (VirtualInstrument* vi : m_loaded)
            if (std::find(once.begin(), once.end(), vi) == once.end())
                once.push_back(vi);
        for (VirtualInstrument* vi : once) {
            if (DSLinkObj* const ds = vi->GetDataBlock() ? FindDSLinkObj(vi->GetDataBlock()) : nullptr)
                ds->RemoveRecurse();
            if (VILinkObj* const obj = vi->GetLinkObj())
                obj->RemoveRecurse();
        }
        for (LinkObj* obj : AllLinkObjs())
            ADD_FAILURE() << "left: " << std::hex << obj->GetType() << " " << std::string(reinterpret_cast<char const*>(obj->Identity().GetSimpleName() + 1), obj->Identity().GetSimpleName()[0]);
        gVILoadHooks.loadInstrument.store(nullptr);
        gVILoadHooks.findVIFile.store(nullptr);
        GetVILifeHooks().findOrLoadVIByPath.store(nullptr);
        GetContextServices().openInstrument = nullptr;
        VIFileTest::TearDown();
    }

    // The fixture copied to /c/v under its own name, opened.
    RsrcFile_t* Open(std::string const& fixture) { return OpenPath("/c/v/" + Place(fixture)); }
    // The fixture copied to /c/v; its name there.
    std::string Place(std::string const& fixture) {
        std::string const name = std::filesystem::path(fixture).filename().string();
        std::filesystem::copy_file(std::filesystem::path(ZB_LOAD_FIXTURE_DIR) / fixture, m_box.Host("/c/v/" + name),
                                   std::filesystem::copy_options::overwrite_existing);
        return name;
    }
    RsrcFile_t* OpenPath(std::string const& path) {
        OwnedPath p = EnginePath(path);
        RsrcFile_t* file = nullptr;
        EXPECT_EQ(ROpenFile(p.get(), 1, &file, nullptr, nullptr), mgNoErr) << path;
        return file;
    }
    LinkIdentity Identity(std::string const& name) const {
        OwnedPath p = EnginePath("/c/v/" + name);
        return LinkIdentity(PStrBytes(name).data(), A(), p.get(), LinkIdentity::kNotArchiveMember);
    }
    struct Result {
        VirtualInstrument* vi;
        MgErr err;
        bool closed;
    };
    // Loads the open file of /c/v/name; the file is closed afterwards when
    // the loader kept it.
    Result LoadOpen(std::string const& name, RsrcFile_t* file, uint32_t flags = 0) {
        LoadState ls(flags, A());
        MgErr err = 99;
        VirtualInstrument* vi = LoadInstrument(&err, Identity(name), &file, &ls);
        bool const closed = file == nullptr;
        if (vi)
            m_loaded.push_back(vi);
        if (file)
            RCloseFile(file);
        return {vi, err, closed};
    }
    Result Load(std::string const& fixture, uint32_t flags = 0) {
        return LoadOpen(std::filesystem::path(fixture).filename().string(), Open(fixture), flags);
    }
    // A subVI the loader brought in, by name, kept ahead of its callers so
    // that it is removed first; null when the test set has none of the name.
    VirtualInstrument* KeepSubVI(std::string const& name) {
        VirtualInstrument* vi = TestSetHead(A());
        while (vi && NameOf(vi) != name)
            vi = vi->NextInTestSet();
        if (vi)
            m_loaded.insert(m_loaded.begin(), vi);
        return vi;
    }
    static std::string NameOf(VirtualInstrument const* vi) {
        unsigned char const* const p = vi->Identity().GetSimpleName();
        return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
    }

    // The services the generator's start installs, and the table it builds,
    // go with the test.
    saved_tables::SavedTables<GetTDServices, GetObjMgrServices> m_tables;
    BuiltInTableScope m_table;
    std::vector<VirtualInstrument*> m_loaded;
};

}  // namespace viload
