#include "context/support/ContextTestSupport.h"

#include <cstring>
#include <filesystem>

#include "context/dirchain/TargetsDir.h"
#include "manager/format/ZBExcept.h"
#include "manager/memory/MGAppInterface.h"

std::vector<unsigned char> PStrOf(std::string const& s) {
    std::vector<unsigned char> p(256);
    p[0] = static_cast<unsigned char>(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}

std::string TextOf(unsigned char const* p) {
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : "<null>";
}

void LStrHandleDeleter::operator()(LStr** h) const {
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

OwnedLStr LStrOf(std::string const& s) {
    auto** h = reinterpret_cast<LStr**>(DSNewHandle(static_cast<uint32_t>(s.size() + sizeof(int32_t))));
    (*h)->cnt = static_cast<int32_t>(s.size());
    std::memcpy((*h)->str, s.data(), s.size());
    return OwnedLStr(h);
}

std::string TextOf(LStr const* const* h) {
    return h && *h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)) : "<null>";
}

// ContextTest ------------------------------------------------------------------------------

RsrcFile_t* ContextTest::s_appResFile = nullptr;

void ContextTest::SetUp() {
    RsrcTest::SetUp();
    m_app.appFileName = std::string(kAppFolder) + "/zbrt";
    SetMGApp(&m_app);
    MakeFolder(kAppFolder);
    UseEngineResources(EngineStringLists());
    GetShellServices().appResFile = AppResFile;
}

void ContextTest::TearDown() {
    UninitDirChains();
    GetShellServices() = {};
    RCloseFile(s_appResFile);
    s_appResFile = nullptr;
    SetMGApp(nullptr);
}

void ContextTest::UseEngineResources(std::vector<TestRes> const& resources) {
    RCloseFile(s_appResFile);
    s_appResFile = nullptr;
    ImageSpec spec;
    spec.res = resources;
    ASSERT_EQ(ROpenFileRefnum(nullptr, 1, &s_appResFile, nullptr, nullptr, HandleOf(spec.Build().bytes)), mgNoErr);
}

void ContextTest::MakeFolder(std::string const& enginePath) {
    std::filesystem::create_directories(m_box.Host(enginePath));
}

OwnedPath EnginePathOf(std::string const& enginePath) {
    Path_t** p = nullptr;
    EXPECT_EQ(FTextToPath(enginePath.c_str(), static_cast<int32_t>(enginePath.size()), &p), mgNoErr);
    return OwnedPath(p);
}

RsrcFile_t* ContextTest::AppResFile() {
    return s_appResFile;
}

void RunCases(std::vector<TestCase> const& cases) {
    for (TestCase const& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

// ShellDouble ------------------------------------------------------------------------------

ShellDouble::ShellDouble() {
    ShellServices& s = GetShellServices();
    s.resolvePseudoPath = [](Path_t**, DirChain const* chain) {
        s_current->resolved.push_back(chain);
        return s_current->resolveAnswer;
    };
    s.encodePseudoPath = [](Path_t**, Path_t**, int32_t kinds, DirChain const*) {
        s_current->encodedKinds.push_back(kinds);
        return MgErr{mgNoErr};
    };
    s.executeNamedAction = [](char const* name, ZbVariant*, ZbVariant**, int32_t) {
        s_current->actions.emplace_back(name);
        if (s_current->actionThrows)
            throw ZBExcept(s_current->actionThrows, "command failed", "context/test", __LINE__);
        return s_current->actionAnswer;
    };
}

