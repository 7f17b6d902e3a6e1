// Special folders and pseudo paths as the running engine wires them: the
// shell's and the object managers' hooks that the start-up installs, the
// numbered folders, and the linker's entry points and saved link identities
// going through the hooks.
#include <gtest/gtest.h>

#include <string>

#include "app/SandboxedEngine.h"
#include "context/dirchain/ShellServices.h"
#include "context/dirchain/TargetsDir.h"
#include "editor/appres/PseudoPathTable.h"
#include "editor/appres/SpecialDirs.h"
#include "linker/locate/PseudoPaths.h"
#include "linker/records/LinkRefSaveInfo.h"
#include "manager/path/AutoPath.h"
#include "manager/report/FourCharCode.h"
#include "objmgr/core/ObjMgrServices.h"
#include "project/document/ProjectData.h"
#include "support/PathTestSupport.h"
#include "vi/LinkIdentity.h"

namespace ZB_FILE_LOCAL {

class PseudoPathWiringTest : public SandboxedEngineTest {
protected:
    // Gives the folder's path as text so that expectations can be written as strings. On failure
    // the tail is left off, and a comparison with a real path shows the error marker in its
    // message.
    static std::string Folder(int32_t selector, std::string const& tail = "") {
        AutoPath p(FEmptyPath(nullptr));
        if (FGetSpecialDir(selector, p.Get()) != mgNoErr)
            return "<error>";
        return Text(p.Get()) + tail;
    }
};

TEST_F(PseudoPathWiringTest, TheStartUpInstallsTheResolutionAndTheEncoding) {
    EXPECT_EQ(GetShellServices().resolvePseudoPath, &ShellResolvePseudoPath);
    EXPECT_EQ(GetShellServices().encodePseudoPath, &ShellEncodePseudoPath);
    EXPECT_NE(GetObjMgrServices().resolvePseudoPath, nullptr);
    // Folder 27 is the temporary folder that StartEngine creates in the sandbox. Folder 28 has no
    // fixed text here and is compared with what GetTargetsDir gives.
    EXPECT_EQ(Folder(27), "/c/tmp");
    AutoPath targets(FEmptyPath(nullptr));
    ASSERT_EQ(GetTargetsDir(targets.Get()), mgNoErr);
    EXPECT_EQ(Folder(28), Text(targets.Get()));
}

TEST_F(PseudoPathWiringTest, TheLinkersEntryAndTheObjectManagersResolveThroughTheShell) {
    AutoPath p(NewPath(fAbsPath, {"<vilib>", "a", "b.vi"}));
    ASSERT_TRUE(FIsPseudoPath(p.Get()));
    // The linker's entry takes the path variable and the object managers' hook takes the path
    // itself. Both results are read through Get after the call, not from a handle kept from
    // before.
    ASSERT_EQ(FResolvePseudoPath(p.Var(), nullptr), mgNoErr);
    EXPECT_EQ(Text(p.Get()), Folder(1, "/a/b.vi"));
    AutoPath q(NewPath(fAbsPath, {"<userlib>", "u.vi"}));
    ASSERT_EQ(GetObjMgrServices().resolvePseudoPath(q.Get()), mgNoErr);
    EXPECT_EQ(Text(q.Get()), Folder(8, "/u.vi"));
    // A saved tail that climbs out of vi.lib resolves to nothing.
    AutoPath out(NewPath(fAbsPath, {"<vilib>", "", "", "x"}));
    EXPECT_NE(FResolvePseudoPath(out.Var(), nullptr), mgNoErr);
    // The error alone is not enough: the path must also stop being usable, so that a caller
    // holding it cannot go on with the unresolved names.
    EXPECT_EQ(Type(out.Get()), fNotAPath);
}

TEST_F(PseudoPathWiringTest, ASavedLinkIdentityInVILibKeepsItsMarker) {
    AutoPath inLib(FEmptyPath(nullptr));
    ASSERT_EQ(FGetSpecialDir(1, inLib.Get()), mgNoErr);
    ASSERT_EQ(FAppendCStrName(inLib.Get(), "sub.vi"), mgNoErr);
    LinkIdentity id(PName("sub.vi"), nullptr, inLib.Get(), LinkIdentity::kArchiveUnknown);
    BasicLinkSaveInfo saved(FourCharCode("VIVI"));
    // The base lies in another folder than the VI. The saved path must start with the marker and
    // not with steps from this base, so that it holds wherever vi.lib is.
    AutoPath base(NewPath(fAbsPath, {"c", "project", "top.vi"}));
    ASSERT_EQ(saved.SetIdentity(id, base.Get()), mgNoErr);
    EXPECT_EQ(Names(saved.m_path), (std::vector<std::string>{"<vilib>", "sub.vi"}));
}

TEST_F(PseudoPathWiringTest, AProjectItemInAFolderOfTheTableIsWrittenAsAPseudoPath) {
    CProjectData project;
    // The expected folder is asked of the engine and not spelled out, and the tail must survive
    // unchanged behind the marker.
    std::string const inLib = Folder(3, "/x/manual.html");
    ql::vrq::WideString const url = ql::vrq::Utf8ToWide(ql::vrq::NarrowString(inLib.c_str()));
    ql::vrq::WideString written;
    ASSERT_TRUE(project.ConvertUrlForWriting(url, &written));
    EXPECT_EQ(std::string(ql::vrq::WideToUtf8(written).c_str()), "/<helpdir>/x/manual.html");
    // A path in no folder of the table goes through unaltered. The result variable is the one used
    // before, so the call must also replace the earlier text.
    ASSERT_TRUE(project.ConvertUrlForWriting(ql::vrq::Utf8ToWide(ql::vrq::NarrowString("/c/elsewhere/a.vi")), &written));
    EXPECT_EQ(std::string(ql::vrq::WideToUtf8(written).c_str()), "/c/elsewhere/a.vi");
}

}  // namespace ZB_FILE_LOCAL
