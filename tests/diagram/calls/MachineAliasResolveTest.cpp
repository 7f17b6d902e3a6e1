// The machine-alias lookup: the address of a defined alias, the name itself
// for an undefined one (also after a failed lookup, whose error comes back),
// and the context reached through a VI or an application reference.
#include <gtest/gtest.h>

#include <string>

#include "context/app/AppRefCore.h"
#include "context/app/ZBContext.h"
#include "data/support/DataServicesScope.h"
#include "diagram/calls/CallsServices.h"
#include "diagram/calls/CallsTestSupport.h"
#include "diagram/calls/MachineAliasResolve.h"
#include "support/SlotExpectations.h"

namespace ZB_FILE_LOCAL {

using namespace calls_test;

// Accepts null because a lookup may give back no handle.
void Dispose(LStrHandle h) {
    if (h)
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

// The context of the latest lookup, kept so a test can check which context the resolver found;
// SetUp clears it.
ZBContext* gAskedContext = nullptr;

// "rig" is defined; "broken" fails the lookup.
MgErr FakeAliasTable(ZBContext* context, LStrHandle name, LStrHandle* address) {
    // Only rig gets an address. For other names the output is left alone, so an undefined name
    // looks like success without an address, and broken like an error without one.
    gAskedContext = context;
    if (Text(name) == "rig")
        *address = NewText("10.0.0.5");
    return Text(name) == "broken" ? MgErr(7) : mgNoErr;
}

class MachineAliasResolveTest : public testing::Test {
protected:
    void SetUp() override {
        // The slot is shared by the whole process, so its value is saved here and put back in
        // TearDown after a test has replaced it.
        m_saved = gGetMachineAliasAttributes.load();
        gAskedContext = nullptr;
    }
    void TearDown() override { gGetMachineAliasAttributes.store(m_saved); }
    std::string Resolved(std::string const& name, MgErr expected) {
        LStrHandle const in = NewText(name);
        LStrHandle out = nullptr;
        EXPECT_EQ(ResolveMachineAlias(m_owner.VI(), in, &out), expected) << name;
        EXPECT_NE(out, in) << "a handle of its own";
        // The input is disposed before the result is read, so the text must come from a handle
        // that does not share the input's block.
        Dispose(in);
        std::string const text = Text(out);
        Dispose(out);
        return text;
    }

    DataServicesScope m_services;
    ContextVI m_owner;
    ZBContext* const m_context = m_owner.Context();
    MgErr (*m_saved)(ZBContext*, LStrHandle, LStrHandle*) = nullptr;
};

TEST_F(MachineAliasResolveTest, WithoutAnAliasTableTheNameIsTheAddress) {
    // With an empty slot there is no table to ask, and the resolver falls back to a copy of the
    // name without reporting an error.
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
    // In the broken row both halves matter: error 7 comes back to the caller, and the result is
    // still the name, so the caller has a handle to dispose. The context check shows that the
    // table is asked about the VI's own context.
    for (Case const& c : cases) {
        EXPECT_EQ(Resolved(c.name, c.err), c.address);
        EXPECT_EQ(gAskedContext, m_context);
    }
}

TEST_F(MachineAliasResolveTest, AnApplicationReferenceNamesTheContext) {
    gGetMachineAliasAttributes.store(FakeAliasTable);
    ASSERT_EQ(gAppRefJar.Create(), mgNoErr);  // the VI server's, which this binary does not start
    // The reference is a cookie from the jar created just above, so the jar must exist first and
    // is disposed only after the reference has been removed.
    uint32_t const app = NewAppRefCookie(&m_context->App());
    ASSERT_NE(app, 0u);
    LStrHandle const in = NewText("rig");
    LStrHandle out = nullptr;
    EXPECT_EQ(ResolveMachineAliasProgrammatic(app, in, &out), mgNoErr);
    EXPECT_EQ(Text(out), "10.0.0.5");
    EXPECT_EQ(gAskedContext, m_context);
    Dispose(out);
    // The old handle is gone, so the variable is reset; the two bad calls below, with reference 0
    // and with a null VI, must return mgArgErr and leave it null.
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
    // The installer must run before the check, which looks for ResolveMachineAlias in its slot.
    ASSERT_EQ(InstallDiagramCallsServices(), mgNoErr);
    ExpectInstalledSlotRows({ZB_EXPECTED_SLOT(821, ResolveMachineAlias)});
}

}  // namespace ZB_FILE_LOCAL
