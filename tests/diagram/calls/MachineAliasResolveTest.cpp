// The machine-alias lookup: the address of a defined alias, the name itself
// for an undefined one (also after a failed lookup, whose error comes back),
// and the context reached through a VI or an application reference.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "context/app/AppRefCore.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "data/support/DataServicesScope.h"
#include "diagram/calls/CallsServices.h"
#include "diagram/calls/MachineAliasResolve.h"
#include "linker/linkobj/LinkObj.h"
#include "manager/memory/MemoryManager.h"
#include "support/ProcessZone.h"
#include "support/SlotExpectations.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

LStrHandle NewText(std::string const& text) {
    auto const h = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(4 + text.size())));
    (*h)->cnt = static_cast<int32_t>(text.size());
    std::memcpy((*h)->str, text.data(), text.size());
    return h;
}

std::string Text(LStrHandle h) {
    return h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)) : "<none>";
}

void Dispose(LStrHandle h) {
    if (h)
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

ZBContext* gAskedContext = nullptr;

// "rig" is defined; "broken" fails the lookup.
MgErr FakeAliasTable(ZBContext* context, LStrHandle name, LStrHandle* address) {
    gAskedContext = context;
    if (Text(name) == "rig")
        *address = NewText("10.0.0.5");
    return Text(name) == "broken" ? MgErr(7) : mgNoErr;
}

class MachineAliasResolveTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
        m_context = new ZBContext(nullptr, reinterpret_cast<unsigned char const*>("\x05" "Alias"), binding, 0, 0,
                                  nullptr);
        m_context->AddRef();
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "Alias.vi"), m_context);
        m_saved = gGetMachineAliasAttributes.load();
        gAskedContext = nullptr;
    }
    void TearDown() override {
        gGetMachineAliasAttributes.store(m_saved);
        LinkObj::StartCloseOp(1, 0, 0);
        m_vi.reset();
        m_context->ReleaseRef();
        LinkObj::FinishCloseOp(0);
    }
    std::string Resolved(std::string const& name, MgErr expected) {
        LStrHandle const in = NewText(name);
        LStrHandle out = nullptr;
        EXPECT_EQ(ResolveMachineAlias(m_vi.get(), in, &out), expected) << name;
        EXPECT_NE(out, in) << "a handle of its own";
        Dispose(in);
        std::string const text = Text(out);
        Dispose(out);
        return text;
    }

    DataServicesScope m_services;
    ZBContext* m_context = nullptr;
    std::unique_ptr<VirtualInstrument> m_vi;
    MgErr (*m_saved)(ZBContext*, LStrHandle, LStrHandle*) = nullptr;
};

TEST_F(MachineAliasResolveTest, WithoutAnAliasTableTheNameIsTheAddress) {
    gGetMachineAliasAttributes.store(nullptr);
    EXPECT_EQ(Resolved("rig", mgNoErr), "rig");
    EXPECT_EQ(Resolved("", mgNoErr), "");
}

TEST_F(MachineAliasResolveTest, ADefinedAliasGivesItsAddressInTheVIsContext) {
    gGetMachineAliasAttributes.store(FakeAliasTable);
    struct Case {
        char const* name;
        MgErr err;
        char const* address;
    } const cases[] = {
        {"rig", mgNoErr, "10.0.0.5"},
        {"bench", mgNoErr, "bench"},  // not defined
        {"broken", MgErr(7), "broken"},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(Resolved(c.name, c.err), c.address);
        EXPECT_EQ(gAskedContext, m_context);
    }
}

TEST_F(MachineAliasResolveTest, AnApplicationReferenceNamesTheContext) {
    gGetMachineAliasAttributes.store(FakeAliasTable);
    ASSERT_EQ(gAppRefJar.Create(), mgNoErr);  // the VI server's, which this binary does not start
    uint32_t const app = NewAppRefCookie(&m_context->App());
    ASSERT_NE(app, 0u);
    LStrHandle const in = NewText("rig");
    LStrHandle out = nullptr;
    EXPECT_EQ(ResolveMachineAliasProgrammatic(app, in, &out), mgNoErr);
    EXPECT_EQ(Text(out), "10.0.0.5");
    EXPECT_EQ(gAskedContext, m_context);
    Dispose(out);
    out = nullptr;
    EXPECT_EQ(ResolveMachineAliasProgrammatic(0, in, &out), mgArgErr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ResolveMachineAlias(nullptr, in, &out), mgArgErr);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(m_context->App().RemoveOpenAppRef(app));
    gAppRefJar.Dispose();
    Dispose(in);
}

TEST_F(MachineAliasResolveTest, TheStartUpInstallsTheSlot) {
    ASSERT_EQ(InstallDiagramCallsServices(), mgNoErr);
    ExpectInstalledSlotRows({ZB_EXPECTED_SLOT(821, ResolveMachineAlias)});
}

}  // namespace ZB_FILE_LOCAL
