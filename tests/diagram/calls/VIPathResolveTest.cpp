// The path an Open VI Reference node opens: relative to the calling VI's
// folder, or to the application's folder for a VI never saved; an absolute
// path as it is.
#include <gtest/gtest.h>

#include "data/support/DataServicesScope.h"
#include "diagram/calls/VIPathResolve.h"
#include "manager/files/SpecialFolders.h"
#include "support/FakeAppInterface.h"
#include "support/PathTestSupport.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

class VIPathResolveTest : public testing::Test {
protected:
    std::vector<std::string> Resolved(Path_t** path) {
        Path_t** out = nullptr;
        EXPECT_EQ(ResolveVIPath(m_vi.get(), path, &out), mgNoErr);
        OwnedPath const owned(out);
        return out ? Names(out) : std::vector<std::string>{"<none>"};
    }

    DataServicesScope m_services;
    std::unique_ptr<VirtualInstrument> m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x09" "Caller.vi"));
};

TEST_F(VIPathResolveTest, ARelativePathIsTakenFromTheCallersFolder) {
    OwnedPath const own = Owned(fAbsPath, {"rig", "vis", "Caller.vi"});
    m_vi->SetVIPath(own.get());
    OwnedPath const rel = Owned(fRelPath, {"sub", "Callee.vi"});
    EXPECT_EQ(Resolved(rel.get()), (std::vector<std::string>{"rig", "vis", "sub", "Callee.vi"}));
    OwnedPath const up = Owned(fRelPath, {"", "Other.vi"});
    EXPECT_EQ(Resolved(up.get()), (std::vector<std::string>{"rig", "Other.vi"}));
    m_vi->SetVIPath(nullptr);
}

TEST_F(VIPathResolveTest, AVINeverSavedTakesTheApplicationsFolder) {
    FakeAppInterface app;
    app.appFileName = "/c/ql-rt/startup/app.rtexe";
    ScopedMGApp const installed(&app);
    OwnedPath const rel = Owned(fRelPath, {"Callee.vi"});
    EXPECT_EQ(Resolved(rel.get()), (std::vector<std::string>{"c", "ql-rt", "startup", "Callee.vi"}));
}

TEST_F(VIPathResolveTest, AnAbsolutePathIsKeptAndNoPathIsRefused) {
    OwnedPath const abs = Owned(fAbsPath, {"rig", "Callee.vi"});
    EXPECT_EQ(Resolved(abs.get()), (std::vector<std::string>{"rig", "Callee.vi"}));
    Path_t** out = reinterpret_cast<Path_t**>(&out);
    EXPECT_EQ(ResolveVIPath(m_vi.get(), nullptr, &out), mgArgErr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ResolveVIPath(m_vi.get(), abs.get(), nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
