// The settings sandbox with the folders of the start-up set, for the tests of
// special folders and pseudo paths: path text, paths from names, and the
// marker paths disposed after each test (paths from names: NewPath).
#pragma once

#include <filesystem>
#include <string>

#include "editor/appres/AppPaths.h"
#include "editor/appres/PseudoPathTable.h"
#include "editor/appres/SettingsFixture.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "support/PathTestSupport.h"

class SpecialFolderFixture : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        MakeFolder("/c/tmp");
        ASSERT_EQ(InitAppPaths(), mgNoErr);
    }
    void TearDown() override {
        UninitPseudoPaths();
        SettingsFixture::TearDown();
    }

    void MakeFolder(std::string const& enginePath) { std::filesystem::create_directories(m_root.Host(enginePath)); }

    // The path's text, "(not a path)" for not-a-path.
    static std::string Text(Path_t** p) {
        if (!p)
            return "(null)";
        int32_t type = 0;
        if (FGetPathType(p, &type) == mgNoErr && type == fNotAPath)
            return "(not a path)";
        UHandle h = PathToCString(p);
        std::string s = h ? reinterpret_cast<char const*>(*h) : "(no text)";
        DSDisposeHandle(h);
        return s;
    }
    static Path_t** FromText(char const* text) {
        Path_t** p = nullptr;
        FTextToPath(text, static_cast<int32_t>(std::string(text).size()), &p);
        return p;
    }
};
