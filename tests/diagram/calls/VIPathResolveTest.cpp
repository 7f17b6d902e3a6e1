// The path an Open VI Reference node opens: relative to the calling VI's
// folder (its own path, else its identity's), or to the application's
// folder for a VI never saved; an absolute path as it is.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/support/DataServicesScope.h"
#include "diagram/calls/VIPathResolve.h"
#include "manager/files/SpecialFolders.h"
#include "support/FakeAppInterface.h"
#include "support/PathTestSupport.h"
#include "support/VITestSupport.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// Resolves paths against a calling VI and compares each result segment by segment, so no test
// depends on how a path is written as text. The fixture's VI starts with no path of its own, and a
// test gives it one only where the caller's folder matters. Tests about the identity's path build
// a second VI, because that path is handed over when the VI is made.
class VIPathResolveTest : public testing::Test {
protected:
    std::vector<std::string> Resolved(Path_t** path) {
        Path_t** out = nullptr;
        EXPECT_EQ(ResolveVIPath(m_vi.get(), path, &out), mgNoErr);
        OwnedPath const owned(out);
        return out ? Names(out) : std::vector<std::string>{"<none>"};
    }

    // Declared before the VI, so it is built first and destroyed last; the VI lives wholly within
    // the data services' lifetime.
    DataServicesScope m_services;
    // The name is a Pascal string: the byte 9, then the nine characters of "Caller.vi". The
    // literal is split because C is a hex digit and would otherwise be read as part of the escape.
    std::unique_ptr<VirtualInstrument> m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x09" "Caller.vi"));
};

TEST_F(VIPathResolveTest, ARelativePathIsTakenFromTheCallersFolder) {
    OwnedPath const own = Owned(fAbsPath, {"rig", "vis", "Caller.vi"});
    m_vi->SetVIPath(own.get());
    OwnedPath const rel = Owned(fRelPath, {"sub", "Callee.vi"});
    EXPECT_EQ(Resolved(rel.get()), (std::vector<std::string>{"rig", "vis", "sub", "Callee.vi"}));
    // An empty segment goes up one folder: from rig/vis it leads to rig, and Other.vi is then
    // looked for there.
    OwnedPath const up = Owned(fRelPath, {"", "Other.vi"});
    EXPECT_EQ(Resolved(up.get()), (std::vector<std::string>{"rig", "Other.vi"}));
    // Taken off while the path still exists: the local goes at the end of this body, the fixture's
    // VI only later.
    m_vi->SetVIPath(nullptr);
}

// A VI loaded from a file has its path in its identity only.
TEST_F(VIPathResolveTest, AVIReadFromAFileTakesTheFolderOfItsIdentitysPath) {
    OwnedPath const file = Owned(fAbsPath, {"c", "vis", "Caller.vi"});
    std::unique_ptr<VirtualInstrument> const loaded =
        NewTestVI(reinterpret_cast<unsigned char const*>("\x09" "Caller.vi"), nullptr, file.get());
    // Makes sure the VI really has no path of its own, so the folder found below can only come
    // from the identity.
    ASSERT_EQ(loaded->OwnVIPath(), nullptr);
    EXPECT_EQ(loaded->GetVIPath(), loaded->Identity().GetPath());
    OwnedPath const rel = Owned(fRelPath, {"sub.vi"});
    Path_t** out = nullptr;
    ASSERT_EQ(ResolveVIPath(loaded.get(), rel.get(), &out), mgNoErr);
    OwnedPath const resolved(out);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"c", "vis", "sub.vi"}));
}

// Its own path, when it has one, comes first.
TEST_F(VIPathResolveTest, AVIsOwnPathComesBeforeItsIdentitys) {
    OwnedPath const file = Owned(fAbsPath, {"c", "vis", "Caller.vi"});
    OwnedPath const own = Owned(fAbsPath, {"rig", "Caller.vi"});
    std::unique_ptr<VirtualInstrument> const loaded =
        NewTestVI(reinterpret_cast<unsigned char const*>("\x09" "Caller.vi"), nullptr, file.get());
    loaded->SetVIPath(own.get());
    OwnedPath const rel = Owned(fRelPath, {"sub.vi"});
    Path_t** out = nullptr;
    ASSERT_EQ(ResolveVIPath(loaded.get(), rel.get(), &out), mgNoErr);
    OwnedPath const resolved(out);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"rig", "sub.vi"}));
    loaded->SetVIPath(nullptr);
}

TEST_F(VIPathResolveTest, AVINeverSavedTakesTheApplicationsFolder) {
    FakeAppInterface app;
    // Only the folder counts: app.rtexe is dropped and Callee.vi takes its place in
    // /c/ql-rt/startup.
    app.appFileName = "/c/ql-rt/startup/app.rtexe";
    ScopedMGApp const installed(&app);
    OwnedPath const rel = Owned(fRelPath, {"Callee.vi"});
    EXPECT_EQ(Resolved(rel.get()), (std::vector<std::string>{"c", "ql-rt", "startup", "Callee.vi"}));
}

TEST_F(VIPathResolveTest, AnAbsolutePathIsKeptAndNoPathIsRefused) {
    OwnedPath const abs = Owned(fAbsPath, {"rig", "Callee.vi"});
    EXPECT_EQ(Resolved(abs.get()), (std::vector<std::string>{"rig", "Callee.vi"}));
    // Starts as a non-null value, so the null check below proves that a refused call clears the
    // output.
    Path_t** out = reinterpret_cast<Path_t**>(&out);
    EXPECT_EQ(ResolveVIPath(m_vi.get(), nullptr, &out), mgArgErr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ResolveVIPath(m_vi.get(), abs.get(), nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
