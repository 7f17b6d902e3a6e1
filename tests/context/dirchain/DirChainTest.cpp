// Tests of directory chains and the Targets folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "context/dirchain/DirChain.h"
#include "context/dirchain/TargetsDir.h"
#include "context/support/ContextTestSupport.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/format/ZBExcept.h"

namespace ZB_FILE_LOCAL {

// A configuration that answers every path key with the not-a-path value.
class NotAPathCfg : public CfgAccess {
public:
    NotAPathCfg() : CfgAccess(nullptr) {}
    MgErr CfgGetDefault(int32_t type, unsigned char const*, void* out) override {
        EXPECT_EQ(type, kCfgPath);
        *static_cast<Path_t***>(out) = FNotAPath(nullptr);
        return mgNoErr;
    }
};

// A target chain over the engine path, with a library chain over lib (none
// for an empty text).
std::unique_ptr<ZBTargetDirChain> Chain(std::string const& path, std::string const& lib = "") {
    OwnedPath p = EnginePathOf(path);
    LibDirChain* libChain = lib.empty() ? nullptr : new LibDirChain(EnginePathOf(lib).get());
    auto chain = std::make_unique<ZBTargetDirChain>(p.get(), &libChain, nullptr);
    EXPECT_EQ(libChain, nullptr);
    return chain;
}

class DirChainTest : public ContextTest {
protected:
    std::string TargetsDirText() {
        OwnedPath out = Owned(0, {"unset"});
        if (GetTargetsDir(out.get()) != mgNoErr)
            return "<none>";
        return Text(out.get());
    }
    // Names the configuration key of the Targets folder in the engine's string list.
    void UseTargetsKey(std::string const& key) { UseEngineResources({StringListRes(kTargetsDirKeyList, {key})}); }
};

TEST_F(DirChainTest, EdgeCases) {
    RunCases({
        {"a chain without a path answers none and copies none as its library folder", [&] {
             LibDirChain chain(nullptr);
             EXPECT_EQ(chain.GetPath(), nullptr);
             EXPECT_EQ(chain.FLibDir(), nullptr);
             OwnedPath out = Owned(0, {"kept"});
             EXPECT_EQ(chain.FLibDir(out.get()), mgArgErr);
             EXPECT_EQ(Text(out.get()), "/kept");
         }},
        {"a null parent makes the chain a root", [&] {
             auto child = Chain("/c/a");
             auto parent = Chain("/c/b");
             ASSERT_EQ(child->SetParentChain(parent.get()), mgNoErr);
             EXPECT_FALSE(child->IsRoot());
             EXPECT_EQ(child->SetParentChain(nullptr), mgNoErr);
             EXPECT_TRUE(child->IsRoot());
             EXPECT_EQ(child->GetParentChain(), nullptr);
         }},
        {"a grandparent with the chain's path is circular: 42, reported, parent kept", [&] {
             auto child = Chain("/c/a");
             auto parent = Chain("/c/b");
             auto grandparent = Chain("/c/A");  // paths compare without regard to case
             auto other = Chain("/c/o");
             ASSERT_EQ(parent->SetParentChain(grandparent.get()), mgNoErr);
             ASSERT_EQ(child->SetParentChain(other.get()), mgNoErr);
             m_reports.clear();
             EXPECT_EQ(child->SetParentChain(parent.get()), kDirChainCircularErr);
             EXPECT_EQ(child->GetParentChain(), other.get());
             ASSERT_EQ(m_reports.count(), 1u);
             EXPECT_EQ(m_reports.last().text, "Circular Linkage!");
             EXPECT_EQ(m_reports.last().level, kDPrintf);
             EXPECT_EQ(child->SetParentChain(child.get()), kDirChainCircularErr);
         }},
        {"the first library folder that exists up the parent line", [&] {
             MakeFolder("/c/t/g/lib");
             auto child = Chain("/c/t/c", "/c/t/c/lib");
             auto parent = Chain("/c/t/p", "/c/t/p/lib");
             auto grandparent = Chain("/c/t/g", "/c/t/g/lib");
             auto bare = Chain("/c/t/b");
             ASSERT_EQ(child->SetParentChain(parent.get()), mgNoErr);
             ASSERT_EQ(parent->SetParentChain(bare.get()), mgNoErr);
             ASSERT_EQ(bare->SetParentChain(grandparent.get()), mgNoErr);
             EXPECT_EQ(child->FirstAvailTargetLibChain(), grandparent->TargetLibChain());
             EXPECT_EQ(child->TargetLibChain()->GetParentChain(), grandparent->TargetLibChain());
             std::filesystem::remove(m_box.Host("/c/t/g/lib"));
             EXPECT_EQ(child->FirstAvailTargetLibChain(), nullptr);
             MakeFolder("/c/t/c/lib");
             EXPECT_EQ(child->FirstAvailTargetLibChain(), child->TargetLibChain());
         }},
        {"a library chain without an owning chain has no parent", [&] {
             LibDirChain lib(EnginePathOf("/c/lib").get());
             EXPECT_EQ(lib.GetParentChain(), nullptr);
             EXPECT_TRUE(lib.IsRoot());
         }},
        {"the Targets folder before InitTargetDir is none", [&] {
             OwnedPath out = Owned(0, {"kept"});
             EXPECT_EQ(GetTargetsDir(out.get()), mgArgErr);
             EXPECT_EQ(Text(out.get()), "/kept");
         }},
        {"no key: Targets in the application folder, missing and reported", [&] {
             m_reports.clear();
             EXPECT_EQ(InitTargetDir(), mgNoErr);
             EXPECT_EQ(TargetsDirText(), "/c/ql-rt/Targets");
             EXPECT_TRUE(m_reports.contains("Targets = /c/ql-rt/Targets"));
             EXPECT_TRUE(m_reports.contains("/c/ql-rt/Targets does not exist!"));
             EXPECT_EQ(m_reports.count(kDPrintf), m_reports.count());
         }},
        {"a relative key of one element names a folder inside the application folder", [&] {
             UseTargetsKey("RelTargets");
             m_config.SetPath("RelTargets", "Mine");
             MakeFolder("/c/ql-rt/Mine");
             m_reports.clear();
             EXPECT_EQ(InitTargetDir(), mgNoErr);
             EXPECT_EQ(TargetsDirText(), "/c/ql-rt/Mine");
             EXPECT_FALSE(m_reports.contains("does not exist!"));
         }},
        {"an absolute key is used unchanged", [&] {
             UseTargetsKey("AbsTargets");
             m_config.SetPath("AbsTargets", "/c/elsewhere/T");
             EXPECT_EQ(InitTargetDir(), mgNoErr);
             EXPECT_EQ(TargetsDirText(), "/c/elsewhere/T");
         }},
        {"a value that is no path gives 1407, reported, and keeps the folder", [&] {
             NotAPathCfg cfg;
             m_reports.clear();
             EXPECT_EQ(InitTargetDirWithCfg(&cfg), kTargetsDirNotAPathErr);
             EXPECT_TRUE(m_reports.contains("InitTargetDir: Failed to build path to Targets folder. err = 0x57f"));
             EXPECT_EQ(m_reports.last().level, kDWarn);
             EXPECT_EQ(TargetsDirText(), "/c/elsewhere/T");
         }},
        {"without configuration the read's error is the answer, reported", [&] {
             m_reports.clear();
             EXPECT_EQ(InitTargetDirWithCfg(nullptr), kCfgNoAccessErr);
             EXPECT_TRUE(m_reports.contains("err = 0x2a"));
         }},
        {"UninitDirChains twice: the second finds nothing", [&] {
             ASSERT_NE(GlobalEmptyLibChain(), nullptr);
             EXPECT_TRUE(FIsEmptyPath(GlobalEmptyLibChain()->GetPath()));
             EXPECT_EQ(UninitDirChains(), mgNoErr);
             EXPECT_EQ(UninitDirChains(), mgNoErr);
             EXPECT_EQ(TargetsDirText(), "<none>");
         }},
    });
}

TEST_F(DirChainTest, ResolvingAPseudoPathAnswersWhatTheResolverAnswered) {
    auto chain = Chain("/c/a");
    OwnedPath path = Owned(0, {"<vilib>", "x.vi"});
    Path_t** var = path.get();
    Path_t** none = nullptr;
    EXPECT_EQ(chain->ResolvePseudoPath(&var), mgNotSupported) << "no resolver yet";
    EXPECT_EQ(chain->ResolvePseudoPath(&none), mFullErr);
    EXPECT_EQ(chain->ResolvePseudoPath(nullptr), mFullErr);

    ShellDouble shell;
    for (MgErr answer : {mgNoErr, fnfErr, mgArgErr}) {
        shell.resolveAnswer = answer;
        EXPECT_EQ(chain->ResolvePseudoPath(&var), answer);
    }
    EXPECT_EQ(shell.resolved, (std::vector<DirChain const*>(3, chain.get())));
    EXPECT_EQ(chain->ResolvePseudoPath(&none), mFullErr);
    EXPECT_EQ(shell.resolved.size(), 3u);

    OwnedPath out = Owned(0, {});
    EXPECT_EQ(chain->EncodePathToPseudoPath(path.get(), out.get(), 1), mgNoErr);
    EXPECT_EQ(shell.encodedKinds, std::vector<int32_t>{1});
}

TEST_F(DirChainTest, DestroyingAChainFreesItsParentsAndItsLibraryChains) {
    auto* cfg = new CfgAccess(nullptr);
    cfg->AddRef();
    std::vector<ZBTargetDirChain*> line;
    for (char const* p : {"/c/1", "/c/2", "/c/3"}) {
        LibDirChain* lib = new LibDirChain(EnginePathOf(std::string(p) + "/lib").get());
        line.push_back(new ZBTargetDirChain(EnginePathOf(p).get(), &lib, cfg));
        EXPECT_EQ(line.back()->GetCfgAccess(), cfg);
    }
    ASSERT_EQ(line[0]->SetParentChain(line[1]), mgNoErr);
    ASSERT_EQ(line[1]->SetParentChain(line[2]), mgNoErr);
    EXPECT_EQ(cfg->RefCount(), 4);
    DestroyDirChain(line[0]);
    EXPECT_EQ(cfg->RefCount(), 1);
    DestroyDirChain(nullptr);
    cfg->RemoveRef();
}

TEST_F(DirChainTest, TheRunTimeChainNamesOneFolderTwiceWithoutConfiguration) {
    OwnedPath folder = EnginePathOf("/c/ql-rt");
    std::unique_ptr<ZBTargetDirChain> chain(MakeRunTimeDirChain(folder.get(), folder.get()));
    EXPECT_EQ(Text(chain->GetPath()), "/c/ql-rt");
    ASSERT_NE(chain->TargetLibChain(), nullptr);
    EXPECT_EQ(Text(chain->FLibDir()), "/c/ql-rt");
    EXPECT_EQ(chain->GetCfgAccess(), nullptr);
    EXPECT_EQ(chain->TargetLibChain()->GetParentChain(), nullptr);
    EXPECT_EQ(chain->FirstAvailTargetLibChain(), chain->TargetLibChain());

    OwnedPath out = Owned(0, {"x"});
    ASSERT_EQ(chain->FLibDir(out.get()), mgNoErr);
    EXPECT_EQ(Text(out.get()), "/c/ql-rt");
    auto bare = Chain("/c/b");
    EXPECT_EQ(bare->FLibDir(out.get()), mgNoErr);
    EXPECT_TRUE(FIsEmptyPath(out.get()));
    EXPECT_EQ(bare->FLibDir(), nullptr);
}

TEST_F(DirChainTest, NoChainCarriesConfiguration) {
    auto chain = Chain("/c/a");
    int32_t value = 5;
    int32_t found = 1;
    EXPECT_EQ(DirChainCfgGetDefault(chain.get(), kCfgLong, reinterpret_cast<unsigned char const*>("\x02" "OS"),
                                    &value, &found),
              kCfgNoValueErr);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(DirChainCfgGetDefault(nullptr, kCfgLong, nullptr, &value, nullptr), kCfgNoValueErr);
}

TEST_F(DirChainTest, ACopyOfThePathThatFailsThrowsOutOfMemory) {
    OwnedPath path = EnginePathOf("/c/a");
    MemInjectAllocFailures(1);
    try {
        LibDirChain chain(path.get());
        ADD_FAILURE() << "no exception";
    } catch (ZBExcept const& e) {
        EXPECT_EQ(e.err(), mFullErr);
        EXPECT_STREQ(e.diag(), "DirChain::DirChain():Out of Memory");
    }
    MemInjectAllocFailures(0);
}

}  // namespace ZB_FILE_LOCAL
