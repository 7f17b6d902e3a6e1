// The tag service of a target: the name provider of each I/O class per
// application reference, the forwarding of the I/O-name operations with
// their answers for a class no provider serves, the built-in providers
// registered on first use and the release when an instance leaves.
#include "IO/TargetTagServiceImp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "IO/AliasAppPath.h"
#include "IO/IONameServices.h"
#include "IO/MachineAliasNameProvider.h"
#include "IO/TagCompatibilityNameProvider.h"
#include "IO/TargetTags.h"
#include "context/support/ContextChain.h"
#include "context/support/ContextTestSupport.h"
#include "editor/base/MainEventServices.h"
#include "manager/app/EventQueue.h"
#include "manager/files/SpecialFolders.h"
#include "project/aliases/DefaultMachineAliases.h"
#include "server/vis/refs/VIRef.h"
#include "support/HookSlotsRestored.h"

namespace ZB_FILE_LOCAL {

// Registers counting providers with a tag service and follows them through lookup, forwarded calls
// and release. The fixture builds one target whose two contexts share a single service, so a
// registration is told apart by application reference as well as by class name. The TargetTag
// calls take a context and work with the registrations of its reference, while calls on m_service
// take the reference itself. P only casts, so its text must already begin with the length byte.
ConstPStr P(char const* text) {
    return reinterpret_cast<ConstPStr>(text);
}

// A provider that counts its references and records who asked it.
class CountingProvider final : public NameProvider {
public:
    // The two forwarded operations answer different numbers, 77 and 78, so the value that comes
    // back tells which override was reached.
    MgErr GetIOControlNames(ZBAppReference_t app, ConstPStr, LStrArrayHandle*, ZbVariantArrayHandle*, ZbVariant*,
                            int32_t, void*) override {
        asked.push_back(app);
        return 77;
    }
    MgErr GetIOControlAttributes(ZBAppReference_t app, ConstPStr, LStrHandle, LStrArrayHandle*, ZbVariant*,
                                 void*) override {
        asked.push_back(app);
        return 78;
    }
    // References are only counted and the object never deletes itself, which lets the tests keep
    // providers on the stack.
    void AddRef() override { ++added; }
    void ReleaseRef() override { ++released; }
    void ReleasingAppRef(ZBAppReference_t app, ConstPStr tagClass, void*) override {
        // Copies the name without its length byte, so the record does not depend on the pointer
        // after the call. A null name is recorded as an empty string.
        told.push_back({app, tagClass ? std::string(reinterpret_cast<char const*>(tagClass) + 1, tagClass[0]) : ""});
    }

    struct Told {
        ZBAppReference_t app;
        std::string tagClass;
    };
    int added = 0;
    int released = 0;
    std::vector<ZBAppReference_t> asked;
    std::vector<Told> told;
};

class TargetTagServiceTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        ASSERT_EQ(WEventQueueInit(1), mgNoErr);
        ASSERT_EQ(VIServerRefsStart(), mgNoErr);
        // Must precede the creation of the target below: without the factory a new target service
        // is not a TargetTagServiceImp, which is the type m_service points to.
        InstallTargetTagServiceFactory(NewTargetTagServiceImp);
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        m_second = m_chain->AddContext("Second");
        m_service = ContextTagService(m_chain->context);
        ASSERT_NE(m_service, nullptr);
        ASSERT_EQ(ContextTagService(m_second), m_service);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the contexts go first, while the references and the event queue
        // they were created under still exist.
        m_chain.reset();
        InstallTargetTagServiceFactory(nullptr);
        VIServerRefsStop();
        WEventQueueInit(0);
        ContextTest::TearDown();
    }
    ZBAppReference_t Main() const { return m_chain->context->App().SelfRef(); }
    ZBAppReference_t Second() const { return m_second->App().SelfRef(); }

    std::unique_ptr<ContextChain> m_chain;
    ZBContext* m_second = nullptr;
    TargetTagServiceImp* m_service = nullptr;
};

TEST_F(TargetTagServiceTest, EachApplicationReferenceHasItsOwnRegistrations) {
    CountingProvider mine, theirs;
    ASSERT_NE(Main(), Second());
    EXPECT_EQ(RegisterNameProvider(Main(), P("\x05Probe"), &mine), mgNoErr);
    EXPECT_EQ(RegisterNameProvider(Second(), P("\x05Probe"), &theirs), mgNoErr);
    EXPECT_EQ(TargetTagNames(m_chain->context, P("\x05Probe"), nullptr, nullptr, nullptr, 0, nullptr), 77);
    EXPECT_EQ(TargetTagAttributes(m_second, P("\x05Probe"), nullptr, nullptr, nullptr, nullptr), 78);
    EXPECT_EQ(mine.asked, std::vector<ZBAppReference_t>{Main()});
    EXPECT_EQ(theirs.asked, std::vector<ZBAppReference_t>{Second()});
    // Releasing one reference leaves the other's registration.
    EXPECT_EQ(m_service->ReleaseAppRef(Main()), mgNoErr);
    EXPECT_EQ(TargetTagFindProvider(m_chain->context, P("\x05Probe"), 0), nullptr);
    EXPECT_EQ(TargetTagFindProvider(m_second, P("\x05Probe"), 0), &theirs);
    ASSERT_EQ(mine.told.size(), 1u);
    EXPECT_EQ(mine.told[0].app, Main());
    EXPECT_EQ(mine.told[0].tagClass, "Probe");
    EXPECT_EQ(mine.released, 1);
    EXPECT_EQ(theirs.released, 0);
    // The providers are locals, but the service lives until TearDown, so a registration still held
    // here has to be removed before the test returns.
    EXPECT_EQ(UnRegisterNameProvider(Second(), P("\x05Probe")), mgNoErr);
    EXPECT_EQ(theirs.released, 1);
}

TEST_F(TargetTagServiceTest, AnEmptyAndANullClassNameAreOneKey) {
    CountingProvider provider;
    EXPECT_EQ(m_service->Register(Main(), nullptr, &provider), mgNoErr);
    // Registered under null and found under a name whose length byte is 0; the second half of the
    // test swaps the two forms.
    EXPECT_EQ(m_service->FindProvider(Main(), P("\x00"), 0), &provider);
    EXPECT_EQ(m_service->UnRegister(Main(), P("\x00")), mgNoErr);
    EXPECT_EQ(m_service->FindProvider(Main(), nullptr, 0), nullptr);
    EXPECT_EQ(provider.released, 1);
    EXPECT_EQ(m_service->Register(Main(), P("\x00"), &provider), mgNoErr);
    EXPECT_EQ(m_service->UnRegister(Main(), nullptr), mgNoErr);
    EXPECT_EQ(m_service->FindProvider(Main(), P("\x00"), 0), nullptr);
    EXPECT_EQ(provider.released, 2);
}

TEST_F(TargetTagServiceTest, RegisteringTwiceTakesTwoReferencesAndKeepsOneRegistration) {
    CountingProvider provider, other;
    EXPECT_EQ(m_service->Register(Main(), P("\x05Probe"), &provider), mgNoErr);
    EXPECT_EQ(m_service->Register(Main(), P("\x05Probe"), &provider), mgNoErr);
    EXPECT_EQ(provider.added, 2);
    // The reference held for the registration it replaced is given back.
    EXPECT_EQ(provider.released, 1);
    EXPECT_EQ(m_service->Register(Main(), P("\x05Probe"), &other), mgNoErr);
    EXPECT_EQ(provider.released, 2);
    EXPECT_EQ(other.added, 1);
    EXPECT_EQ(m_service->UnRegister(Main(), P("\x05Probe")), mgNoErr);
    EXPECT_EQ(other.released, 1);
    // Only the provider removed by UnRegister is told. The one replaced by a later Register just
    // loses its reference, so its list stays empty.
    EXPECT_EQ(other.told.size(), 1u);
    EXPECT_TRUE(provider.told.empty());
    EXPECT_EQ(m_service->FindProvider(Main(), P("\x05Probe"), 0), nullptr);
}

TEST_F(TargetTagServiceTest, AClassNoProviderServesGetsTheMissingProviderAnswers) {
    ConstPStr const cls = P("\x07Nothing");
    ZBContext* const c = m_chain->context;
    struct Case {
        char const* operation;
        MgErr got;
        MgErr expected;
    } const cases[] = {
        {"names", TargetTagNames(c, cls, nullptr, nullptr, nullptr, 0, nullptr), kNoNameProvider},
        {"attributes", TargetTagAttributes(c, cls, nullptr, nullptr, nullptr, nullptr), kNoAttributeProvider},
        {"menu items", TargetTagRtClickMenuItems(c, nullptr, 0, cls, nullptr, nullptr, 0, nullptr), kNoNameProvider},
        {"menu item", TargetTagHandleMenuItem(c, nullptr, 0, cls, nullptr, nullptr, 0, 0), mgNoErr},
        {"info", TargetTagGetInfo(c, nullptr, 0, cls, nullptr, 0, nullptr, nullptr), kNoNameProvider},
        {"action", TargetTagDoAction(c, nullptr, 0, cls, nullptr, 0, nullptr, nullptr), kNoNameProvider},
    };
    for (Case const& k : cases)
        EXPECT_EQ(k.got, k.expected) << k.operation;
    // With 1 as the last argument the lookup may also register a built-in provider. None claims
    // this class, so the result is null without the report that a claimed but lost registration
    // causes.
    EXPECT_EQ(TargetTagFindProvider(c, cls, 1), nullptr);
    EXPECT_FALSE(m_reports.contains("Lost Interface Entry"));
}

TEST_F(TargetTagServiceTest, ABuiltInProviderIsRegisteredOnFirstUseForTheReference) {
    ConstPStr const cls = P("\x0COpenSessions");
    EXPECT_EQ(TargetTagFindProvider(m_chain->context, cls, 0), nullptr);
    // The answer is ignored; what counts is the side effect, which the lookup with 0 before and
    // after this call makes visible.
    TargetTagNames(m_chain->context, cls, nullptr, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(TargetTagFindProvider(m_chain->context, cls, 0), GetTagCompatibilityNameProvider());
    // Only for the reference that asked.
    EXPECT_EQ(TargetTagFindProvider(m_second, cls, 0), nullptr);
    EXPECT_EQ(TargetTagFindProvider(m_second, cls, 1), GetTagCompatibilityNameProvider());
}

TEST_F(TargetTagServiceTest, AnInstanceLeavingTheTargetTellsAndReleasesItsProviders) {
    CountingProvider provider;
    // Read before the close, because Second() goes through m_second.
    ZBAppReference_t const second = Second();
    EXPECT_EQ(RegisterNameProvider(second, P("\x05Probe"), &provider), mgNoErr);
    EXPECT_EQ(RegisterNameProvider(second, P("\x04Pick"), &provider), mgNoErr);
    ContextChain::CloseContext(m_second);
    // One provider under two class names holds two registrations, so it is released twice and told
    // twice.
    EXPECT_EQ(provider.released, 2);
    ASSERT_EQ(provider.told.size(), 2u);
    EXPECT_EQ(provider.told[0].app, second);
    EXPECT_EQ(m_service->FindProvider(second, P("\x05Probe"), 0), nullptr);
}

TEST_F(TargetTagServiceTest, AnUnresolvedReferenceRegistersNothing) {
    CountingProvider provider;
    // Success is returned although nothing is stored and no reference is taken, so the result
    // alone does not show that a registration exists. Unregistering for the same reference does
    // fail.
    EXPECT_EQ(RegisterNameProvider(0, P("\x05Probe"), &provider), mgNoErr);
    EXPECT_EQ(provider.added, 0);
    EXPECT_EQ(UnRegisterNameProvider(0, P("\x05Probe")), mgArgErr);
    EXPECT_EQ(RegisterBuiltinNameProvider(0, P("\x0COpenSessions")), GetTagCompatibilityNameProvider());
    // A built-in provider claims the class, but its registration went
    // nowhere: reported, and none found.
    EXPECT_EQ(m_service->FindProvider(0, P("\x0COpenSessions"), 1), nullptr);
    EXPECT_TRUE(m_reports.contains("Lost Interface Entry"));
    EXPECT_EQ(m_reports.last().level, kDWarnInternal);
}

TEST_F(TargetTagServiceTest, MachineAliasAttributesComeFromTheAliasTable) {
    gStartupAppPathHook.store(AliasTestAppPath);
    // Drops the default alias table so that the lookup below reads the file written here and not
    // entries loaded earlier. The same call at the end keeps this test's alias from later ones.
    DisposeDefaultMachineAliases();
    std::filesystem::create_directories(m_box.Host("/c/app"));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the lookup needs it.
    std::ofstream(m_box.Host("/c/app/run.aliases")) << "[N]\nN=10.1.2.3\n";
    ConstPStr const cls = P("\x0CMachineAlias");
    LStrArrayHandle attributes = nullptr;
    EXPECT_EQ(TargetTagAttributes(m_chain->context, cls, LStrOf("N").get(), &attributes, nullptr, nullptr), mgNoErr);
    ASSERT_NE(attributes, nullptr);
    ASSERT_EQ((**attributes).dimSize, 1);
    EXPECT_EQ(TextOf((**attributes).elt[0]), "10.1.2.3");
    // A name that is no alias: 1 and no attributes.
    EXPECT_EQ(TargetTagAttributes(m_chain->context, cls, LStrOf("nowhere").get(), &attributes, nullptr, nullptr),
              mgArgErr);
    EXPECT_TRUE(!attributes || (**attributes).dimSize == 0);
    // Frees whatever array the failed lookup left; the check above accepts either null or an empty
    // one.
    LStrArraySetSize(&attributes, 0);
    EXPECT_EQ(TargetTagFindProvider(m_chain->context, cls, 0), GetMachineAliasNameProvider());
    EXPECT_EQ(m_service->ReleaseAppRef(Main()), mgNoErr);
    DisposeDefaultMachineAliases();
}

TEST(TargetTagServiceKeyTest, KeysOrderByTheNameBytesThenTheReference) {
    // The literals are split because a hex escape takes in every hex digit after it: "\x01A" would
    // be the single byte 0x1A and not a length followed by a letter.
    TargetTagClass const a(2, P("\x01" "A")), b(1, P("\x01" "B")), a1(1, P("\x01" "A")), ab(1, P("\x02" "AB"));
    EXPECT_TRUE(a1 < a);
    // The name outranks the reference: a has reference 2 and b has 1, yet "A" still comes first.
    EXPECT_TRUE(a < b);
    // The length byte comes first: a longer name orders after.
    EXPECT_TRUE(b < ab);
    EXPECT_FALSE(a < a1);
}

}  // namespace ZB_FILE_LOCAL

namespace ZB_FILE_LOCAL {

TEST(TargetTagServiceInstallTest, TheIONameServicesGiveEveryNewTargetTheService) {
    // The installation changes process-wide state. This object covers the hook slots, while the
    // event services are copied by hand and put back on the last line; the checks in between are
    // EXPECTs, so a failed one does not skip that line.
    HookSlotsRestored const restored;
    MainEventServices const savedServices = GetMainEventServices();
    std::unique_ptr<TargetTagService> plain(NewTargetTagService());
    // Establishes that the plain service is a different type; without this the check after the
    // installation would not show that the installation made the difference.
    EXPECT_EQ(dynamic_cast<TargetTagServiceImp*>(plain.get()), nullptr);
    InstallIONameServices();
    std::unique_ptr<TargetTagService> made(NewTargetTagService());
    EXPECT_NE(dynamic_cast<TargetTagServiceImp*>(made.get()), nullptr);
    GetMainEventServices() = savedServices;
}

}  // namespace ZB_FILE_LOCAL
