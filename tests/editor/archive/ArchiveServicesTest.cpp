// The archive operations reach the lower layers through the hooks the
// start-up installs.
#include <gtest/gtest.h>

#include <string>

#include "context/dirchain/ShellServices.h"
#include "data/viflex/VRQBridgeHooks.h"
#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveServices.h"
#include "editor/archive/ArchiveTestSupport.h"
#include "support/TestConfig.h"
#include "vi/VISaveSupport.h"

namespace archivetest {
namespace {

class ArchiveServices : public ArchiveTest {};

TEST_F(ArchiveServices, InstallFillsTheShellsArchiveEntriesAndTheBridge) {
    InstallArchiveServices();
    // Leaving off the first letter lets one search match both "archive" and "Archive" in the names
    // of the empty slots, so a hook left unset is caught with either spelling.
    for (std::string const& name : EmptyShellServices())
        EXPECT_EQ(name.find("rchive"), std::string::npos) << name;
    // The archive has a directory entry but no data resource for its member, which is enough here
    // because the lookups need only the directory.
    WriteArchive("lib.zlib", {{1, kVIFileType, "a.vi"}});
    OwnedPath path = PathOf("lib.zlib");
    ShellServices const& shell = GetShellServices();
    RsrcFile_t* ref = nullptr;
    ASSERT_EQ(shell.openArchive(path.get(), &ref, 1), mgNoErr);
    int32_t id = 0;
    // "\4" is the length byte of a Pascal string. Asking for "A.vi" finds "a.vi" with id 1, so the
    // lookup ignores letter case.
    EXPECT_EQ(shell.archiveGetEntryInfo(ref, reinterpret_cast<ConstPStr>("\4A.vi"), nullptr, &id, nullptr), mgNoErr);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(shell.closeArchive(ref), mgNoErr);
    EXPECT_EQ(FileInArchive(path.get(), reinterpret_cast<unsigned char const*>("\4a.vi"), static_cast<void*>(nullptr)),
              mgNoErr);
    EXPECT_EQ(FileInArchive(path.get(), reinterpret_cast<unsigned char const*>("\4b.vi"), static_cast<void*>(nullptr)),
              fnfErr);
    // Holds and releases must balance: one hold turns the cache on and its release turns it off
    // again.
    shell.archiveCacheHold();
    EXPECT_TRUE(shell.archiveCacheIsOn());
    shell.archiveCacheRelease();
    EXPECT_FALSE(shell.archiveCacheIsOn());
}

TEST_F(ArchiveServices, SettingsAreReadAtInstall) {
    TestConfig config;
    // The settings are written before the installation, because that is when they are copied into
    // the globals.
    config.SetBoolean("gCachedArc.extreme", false);
    config.SetBoolean("SaveBackIntoOriginalFile", false);
    InstallArchiveServices();
    EXPECT_FALSE(gCachedArcExtreme);
    EXPECT_EQ(gSaveBackIntoOriginalFile, 0);
    // Installing a second time with the opposite values shows that they are read again on each
    // installation, and rules out a pass that rests on the defaults.
    config.SetBoolean("gCachedArc.extreme", true);
    config.SetBoolean("SaveBackIntoOriginalFile", true);
    InstallArchiveServices();
    EXPECT_TRUE(gCachedArcExtreme);
    EXPECT_EQ(gSaveBackIntoOriginalFile, 1);
}

}  // namespace
}  // namespace archivetest
