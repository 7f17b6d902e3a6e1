// Tests of the target base class, the target kinds and the target registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "context/ContextExports.h"
#include "context/dirchain/DirChain.h"
#include "context/support/ContextTestSupport.h"
#include "context/support/TargetTestSupport.h"
#include "context/target/ContextLink.h"
#include "context/target/DeviceTypeNames.h"
#include "context/target/TargetRegistry.h"
#include "context/target/TargetTagService.h"
#include "context/target/ZBTarget.h"
#include "data/variant/ZbVariant.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/format/ZBExcept.h"

namespace ZB_FILE_LOCAL {

// A context the target only passes around and records.
ZBContext* SomeContext() {
    static char context;
    return reinterpret_cast<ZBContext*>(&context);
}

// Tag services that record what the targets ask of them.
struct TagServiceLog {
    int made = 0;
    int unInits = 0;
    int deleted = 0;
    std::vector<ZBContext*> forgotten;
    MgErr unInitAnswer = mgNoErr;
};
TagServiceLog* s_tagLog = nullptr;

class RecordingTagService : public TargetTagService {
public:
    RecordingTagService() { ++s_tagLog->made; }
    ~RecordingTagService() override { ++s_tagLog->deleted; }
    MgErr UnInit() override {
        ++s_tagLog->unInits;
        return s_tagLog->unInitAnswer;
    }
    MgErr ForgetContextRegistrations(ZBContext* context) override {
        s_tagLog->forgotten.push_back(context);
        return mgNoErr;
    }
};

class ZBTargetTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        s_tagLog = &m_tags;
        InstallTargetTagServiceFactory([]() -> TargetTagService* { return new RecordingTagService; });
    }
    void TearDown() override {
        InstallTargetTagServiceFactory(nullptr);
        ContextTest::TearDown();
        s_tagLog = nullptr;
    }

    static std::string Description(ZBTarget& target) {
        LStr** text = nullptr;
        EXPECT_EQ(target.Description(&text, nullptr), mgNoErr);
        std::string out = TextOf(text);
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
        return out;
    }
    static MgErr Command(TestTarget& target, std::string const& command) {
        OwnedLStr text = LStrOf(command);
        return target.CallCommand(text.get(), nullptr, nullptr);
    }

    TagServiceLog m_tags;
};

TEST_F(ZBTargetTest, EdgeCases) {
    RunCases({
        {"a target made of nothing", [&] {
             TestTarget target(nullptr, nullptr, nullptr, nullptr, nullptr);
             EXPECT_EQ(*target.ClassName(), nullptr);
             EXPECT_EQ(TextOf(target.URL()), "");
             EXPECT_EQ(TextOf(target.ShortClassName()), "");
             GUID zero{};
             EXPECT_EQ(std::memcmp(target.GetGuid(), &zero, sizeof zero), 0);
             EXPECT_EQ(Description(target), " ");
             EXPECT_EQ(target.RefCount(), 0);
             EXPECT_EQ(target.TargetDirChain(), nullptr);
             EXPECT_EQ(target.GetTargetDir(), nullptr);
         }},
        {"targets of which one has no class name are never compatible or equal", [&] {
             TestTarget bare(nullptr, PStrOf("localhost").data(), nullptr, nullptr, nullptr);
             auto rt = NewTarget("RT", "localhost");
             EXPECT_FALSE(bare.IsCompatible(*rt));
             EXPECT_FALSE(rt->IsCompatible(bare));
             EXPECT_FALSE(bare.IsCompatible(bare));
             EXPECT_FALSE(*rt == bare);
             EXPECT_TRUE(rt->IsAMatch(&bare, nullptr, nullptr));
         }},
        {"URLs compare without regard to case, class names with it", [&] {
             auto lower = NewTarget("RT", "localhost");
             auto upper = NewTarget("RT", "LOCALHOST");
             auto other = NewTarget("rt", "localhost");
             EXPECT_TRUE(*lower == *upper);
             EXPECT_FALSE(*lower != *upper);
             EXPECT_FALSE(lower->IsAMatch(upper.get(), nullptr, nullptr));
             EXPECT_FALSE(lower->IsCompatible(*other));
             EXPECT_TRUE(lower->IsAMatch(other.get(), nullptr, nullptr));
             EXPECT_TRUE(lower->IsAMatch(nullptr, nullptr, nullptr));
         }},
        {"Init twice throws code 1", [&] {
             auto target = NewTarget("RT", "localhost");
             ASSERT_EQ(target->Init(), mgNoErr);
             try {
                 target->Init();
                 ADD_FAILURE() << "no exception";
             } catch (ZBExcept const& e) {
                 EXPECT_EQ(e.err(), mgArgErr);
                 EXPECT_STREQ(e.diag(), "ZBTarget::Init() Already allocated DirChains!!!");
             }
             EXPECT_EQ(target->UnInit(), mgNoErr);
             EXPECT_EQ(gRunTimeDirChain, nullptr);
         }},
        {"a second target shares the chain, which outlives the first and goes with the last", [&] {
             auto first = NewTarget("RT", "localhost");
             auto second = NewTarget("RT", "other");
             ASSERT_EQ(first->Init(), mgNoErr);
             ASSERT_EQ(second->Init(), mgNoErr);
             ASSERT_NE(first->TargetDirChain(), nullptr);
             EXPECT_EQ(first->TargetDirChain(), second->TargetDirChain());
             EXPECT_EQ(first->TargetDirChain(), gRunTimeDirChain);
             EXPECT_EQ(first->UnInit(), mgNoErr);
             EXPECT_EQ(first->TargetDirChain(), nullptr);
             ASSERT_EQ(second->TargetDirChain(), gRunTimeDirChain);
             EXPECT_EQ(Text(second->TargetDirChain()->GetPath()), kAppFolder);
             EXPECT_EQ(first->UnInit(), mgNoErr) << "a second UnInit gives back nothing";
             EXPECT_EQ(second->TargetDirChain(), gRunTimeDirChain);
             EXPECT_EQ(second->UnInit(), mgNoErr);
             EXPECT_EQ(gRunTimeDirChain, nullptr);
         }},
        {"an empty URL keeps the old one", [&] {
             auto target = NewTarget("RT", "localhost");
             EXPECT_EQ(target->SetURL(PStrOf("").data()), mgNoErr);
             EXPECT_EQ(target->SetURL(nullptr), mgNoErr);
             EXPECT_EQ(TextOf(target->URL()), "localhost");
             EXPECT_EQ(target->SetURL(PStrOf("10.0.0.2").data()), mgNoErr);
             EXPECT_EQ(TextOf(target->InstanceName()), "10.0.0.2");
         }},
        {"an empty short class name gives 1421 and changes nothing", [&] {
             auto target = NewTarget("RT", "localhost");
             ASSERT_EQ(target->SetShortClassName(PStrOf("RT").data()), mgNoErr);
             EXPECT_EQ(target->SetShortClassName(PStrOf("").data()), kTargetNoShortClassNameErr);
             EXPECT_EQ(target->SetShortClassName(nullptr), kTargetNoShortClassNameErr);
             EXPECT_EQ(TextOf(target->ShortClassName()), "RT");
         }},
        {"attributes without configuration access, or without a name, give 20", [&] {
             auto target = NewTarget("RT", "localhost");
             OwnedLStr name = LStrOf("Color");
             LStr** value = nullptr;
             EXPECT_EQ(target->GetTargetAttributes(name.get(), &value), kCfgNoValueErr);
             EXPECT_EQ(target->SetTargetAttributes(name.get(), name.get(), 1), kCfgNoValueErr);
             auto withCfg = NewTarget("RT", "localhost", CfgGlobalAccess());
             OwnedLStr empty = LStrOf("");
             EXPECT_EQ(withCfg->GetTargetAttributes(nullptr, &value), kCfgNoValueErr);
             EXPECT_EQ(withCfg->GetTargetAttributes(empty.get(), &value), kCfgNoValueErr);
             EXPECT_EQ(value, nullptr);
         }},
        {"a command of 99 characters runs, one of 100 gives 1429", [&] {
             ShellDouble shell;
             auto target = NewTarget("RT", "localhost");
             EXPECT_EQ(Command(*target, std::string(99, 'c')), mgNoErr);
             EXPECT_EQ(Command(*target, std::string(100, 'c')), kTargetBadCommandErr);
             EXPECT_EQ(target->CallCommand(nullptr, nullptr, nullptr), kTargetBadCommandErr);
             EXPECT_EQ(shell.actions, std::vector<std::string>{std::string(99, 'c')});
         }},
        {"kinds and their names", [&] {
             struct Kind {
                 int32_t kind;
                 char const* name;
             } const kinds[] = {{0, "LocalHost"}, {1, "RT"},   {2, "FPGA"},   {3, "PDA"},    {4, "Embedded"},
                                {5, "DSP"},       {6, "XJ"},   {7, "Custom"}, {8, "Custom"}, {255, "Custom"},
                                {-1, "Custom"}};
             for (Kind const& k : kinds)
                 EXPECT_EQ(TextOf(GetDeviceTypeName(static_cast<DeviceClass>(k.kind))), k.name) << k.kind;
             for (auto const& entry : gDeviceTypeNames)
                 for (int32_t i = 1 + entry[0]; i < kDeviceTypeNameSize; ++i)
                     EXPECT_EQ(entry[i], 0) << TextOf(entry);
         }},
        {"a release at 0 runs UnInit and deletes the target", [&] {
             auto* target = NewTarget("RT", "localhost").release();
             ASSERT_EQ(target->Init(), mgNoErr);
             const int destroyed = TestTarget::s_destroyed;
             const int unInits = m_tags.unInits;
             EXPECT_EQ(target->ReleaseRef(), 0);
             EXPECT_EQ(TestTarget::s_destroyed, destroyed + 1);
             EXPECT_EQ(m_tags.unInits, unInits + 1);
             EXPECT_EQ(gRunTimeDirChain, nullptr);
         }},
    });
    EXPECT_EQ(m_tags.made, m_tags.deleted);
}

TEST_F(ZBTargetTest, InitTakesTheLibraryFolderAndItsConfiguration) {
    m_config.SetBoolean("indicatorConstantsEnabled", true);
    auto plain = NewTarget("RT", "localhost");
    auto configured = NewTarget("RT", "localhost", CfgGlobalAccess());
    ASSERT_EQ(plain->Init(), mgNoErr);
    ASSERT_EQ(configured->Init(), mgNoErr);
    EXPECT_EQ(plain->IndicatorConstantsEnabled(), 0);
    EXPECT_EQ(configured->IndicatorConstantsEnabled(), 1);
    ASSERT_NE(plain->GetTargetDir(), nullptr);
    EXPECT_EQ(Text(plain->GetTargetDir()), kAppFolder);
    EXPECT_NE(plain->GetTargetDir(), plain->TargetDirChain()->GetPath()) << "the target's own copy";
    ASSERT_NE(plain->TargetLibChain(), nullptr) << "the application folder exists";
    EXPECT_EQ(plain->TargetLibChain(), gRunTimeDirChain->TargetLibChain());

    int32_t const none = 0;
    unsigned char name[256];
    EXPECT_EQ(plain->OSCode(nullptr), none);
    EXPECT_EQ(plain->CPUCode(nullptr), none);
    EXPECT_EQ(TextOf(plain->OSName(nullptr, name)), "Custom");
    EXPECT_EQ(TextOf(plain->CPUName(nullptr, name)), "Custom");
    EXPECT_EQ(TextOf(plain->OSVersion(nullptr, name)), "Custom");
    EXPECT_EQ(plain->OSName(nullptr, nullptr), nullptr);
    EXPECT_EQ(plain->UnInit(), mgNoErr);
    EXPECT_EQ(plain->GetTargetDir(), nullptr);
    EXPECT_EQ(configured->UnInit(), mgNoErr);
}

TEST_F(ZBTargetTest, TheLibraryFolderComesFromTheShellOnceItIsThere) {
    GetShellServices().libDir = [](Path_t** path) {
        FEmptyPath(path);
        return FAppendName(path, reinterpret_cast<unsigned char const*>("\x03" "lib"));
    };
    auto target = NewTarget("RT", "localhost");
    ASSERT_EQ(target->Init(), mgNoErr);
    EXPECT_EQ(Text(target->GetTargetDir()), "/lib");
    EXPECT_EQ(target->TargetLibChain(), nullptr) << "/lib does not exist";
    target->UnInit();
}

TEST_F(ZBTargetTest, AttributesAreLongStringsOfTheConfiguration) {
    auto target = NewTarget("RT", "localhost", CfgGlobalAccess());
    OwnedLStr name = LStrOf("TargetColor");
    OwnedLStr value = LStrOf("blue");
    ASSERT_EQ(target->SetTargetAttributes(name.get(), value.get(), 1), mgNoErr);
    LStr** read = nullptr;
    ASSERT_EQ(target->GetTargetAttributes(name.get(), &read), mgNoErr);
    EXPECT_EQ(TextOf(read), "blue");
    DSDisposeHandle(reinterpret_cast<UHandle>(read));
    CfgGlobalAccess()->CfgRemove(kCfgLStr, reinterpret_cast<unsigned char const*>("\x0b" "TargetColor"), 1);
}

TEST_F(ZBTargetTest, ConstructionCopiesWhatItIsGivenAndReferencesTheConfiguration) {
    GUID guid{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    ZbVariant data;
    OwnedLStr className = LStrOf("RT");
    CfgAccess* cfg = CfgGlobalAccess();
    const int32_t refs = cfg->RefCount();
    {
        TestTarget target(className.get(), PStrOf("localhost").data(), cfg, &data, &guid);
        EXPECT_EQ(cfg->RefCount(), refs + 1);
        EXPECT_NE(*target.ClassName(), *className) << "a private copy";
        EXPECT_EQ(TextOf(target.ClassName()), "RT");
        EXPECT_EQ(std::memcmp(target.GetGuid(), &guid, sizeof guid), 0);
        EXPECT_EQ(Description(target), "RT localhost");
        target.SetGuid(nullptr);
        GUID zero{};
        EXPECT_EQ(std::memcmp(target.GetGuid(), &zero, sizeof zero), 0);
    }
    EXPECT_EQ(cfg->RefCount(), refs);
    LStr** out = nullptr;
    TestTarget bare(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(bare.Description(nullptr, nullptr), mgNoErr);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ZBTargetTest, CommandsRunByNameAndTheirExceptionsBecomeCodes) {
    auto target = NewTarget("RT", "localhost");
    EXPECT_EQ(Command(*target, "GetMemInfo"), mgNoErr) << "the no-op command while there is no shell";
    ShellDouble shell;
    shell.actionAnswer = 17;
    EXPECT_EQ(Command(*target, "Known"), 17);
    shell.actionThrows = 1430;
    EXPECT_EQ(Command(*target, "Throws"), 1430);
    EXPECT_EQ(shell.actions, (std::vector<std::string>{"Known", "Throws"}));
}

TEST_F(ZBTargetTest, TheTagServiceGoesWithUnInitAndForgetsUnregisteredContexts) {
    auto target = NewTarget("RT", "localhost");
    ZBContext* const context = SomeContext();
    EXPECT_EQ(target->Register(context), mgNoErr);
    EXPECT_EQ(target->UnRegister(context), mgNoErr);
    EXPECT_EQ(m_tags.forgotten, std::vector<ZBContext*>{context});
    m_tags.unInitAnswer = 9;
    EXPECT_EQ(target->UnInit(), 9);
    EXPECT_EQ(target->TagService(), nullptr);
    EXPECT_EQ(m_tags.deleted, 1);
    EXPECT_EQ(target->UnInit(), mgNoErr);
    EXPECT_EQ(target->UnRegister(context), mgNoErr);
    EXPECT_EQ(m_tags.forgotten.size(), 1u);
}

TEST_F(ZBTargetTest, FixedAnswers) {
    auto target = NewTarget("RT", "localhost");
    ZBContext* const context = SomeContext();
    gEditorZBContext = context;
    EXPECT_EQ(target->ScratchCntxt(), context);
    gEditorZBContext = nullptr;
    EXPECT_EQ(target->ScratchCntxt(), nullptr);
    EXPECT_EQ(target->ProbeContext(context), context);
    EXPECT_EQ(target->ApplyTargetAppPropertyChanges(context, nullptr), mgNoErr);
    EXPECT_EQ(target->IgnoreUnresolvedDLLRef(context), 0);
    EXPECT_EQ(target->RequiredToGoOffLineBeforeClose(context), 0);
    EXPECT_EQ(target->IPAddress(), 0u);
    EXPECT_EQ(target->LocateFile(nullptr, 0, 0), mgNotSupported);
    EXPECT_EQ(target->GoOnline(context, 1, 0), mgNoErr);
    EXPECT_EQ(target->SupportsZBProfiler(), 0);
    EXPECT_EQ(target->PreallocateEnabled(), 0);
    EXPECT_EQ(target->ShouldLibraryAllowMembersToLeaveMemory(), 1);
    EXPECT_EQ(target->AllowReentrantDebugging(), 1);
    EXPECT_EQ(target->SymbolService(), nullptr);
    EXPECT_EQ(GetComputingDeviceConfig(), mgNoErr);
    EXPECT_EQ(LocateFileByTargetDirChain(), mgNotSupported);
    EXPECT_EQ(LocateTargetFile(), mgNotSupported);
    EXPECT_EQ(RegisterZBTarget(target->ClassName(), nullptr, nullptr, nullptr, kDeviceRT), mgNoErr);
    EXPECT_EQ(RegisterNewTarget(target.get()), mgNoErr);
    EXPECT_EQ(target->AddRef(), 1);
    EXPECT_EQ(target->AddRef(), 2);
    EXPECT_EQ(target->ReleaseRef(), 1);
}

}  // namespace ZB_FILE_LOCAL
