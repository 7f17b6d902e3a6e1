// The control VI that defines the typedef of a flat wrapper.
#include "vi/TypedefVI.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"
#include "support/VITestSupport.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/FlatTestSupport.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// A made-up address that only serves to tell this context from 0x2000 below.
ZBContext* const kContext = reinterpret_cast<ZBContext*>(0x1000);
unsigned char const kCtlName[] = "\x08" "pump.ctl";

// One loaded VI, found by its simple name, context and path.
VirtualInstrument* g_loaded = nullptr;

// Stands in for the path lookup of the descriptor services. It compares nine bytes, the length
// byte and the eight characters, leaving out the literal's closing zero. Any other name list gives
// error 42 and leaves the path unset.
MgErr PathOfLoaded(CPStrList const& names, ZBContext*, Path_t*** path) {
    if (names.Count() != 1 || std::memcmp(names.Get(0), kCtlName, sizeof kCtlName - 1) != 0)
        return 42;
    *path = NewPath(0, {"lib", "pump.ctl"});
    return mgNoErr;
}

// Needs g_loaded to be set, which holds from the fixture's constructor to its destructor.
VirtualInstrument* FindLoaded(LinkIdentity const& identity) {
    LinkIdentity const& loaded = g_loaded->Identity();
    return identity.CompareWithPath(loaded) == 0 ? g_loaded : nullptr;
}

class TypedefVITest : public testing::Test {
protected:
    // Members are initialised in the order of their declaration: the services are saved before the
    // body replaces one, and the path exists before m_viOwned is built from it.
    TypedefVITest() : m_saved(GetTDServices()), m_zone(EnsureProcessZone()), m_path(NewPath(0, {"lib", "pump.ctl"})) {
        m_vi.SetVIType(VirtualInstrument::kControlVI);
        g_loaded = &m_vi;
        GetTDServices().findTypedefPath = PathOfLoaded;
        InstallFindVIByIdentity(FindLoaded);
    }
    ~TypedefVITest() override {
        // The destructor body runs before the members go, so neither the hook nor g_loaded can
        // reach the VI once it is destroyed.
        InstallFindVIByIdentity(nullptr);
        GetTDServices() = m_saved;
        g_loaded = nullptr;
    }

    VirtualInstrument* Find(Bytes flat, ZBContext* context = kContext) {
        // The iterator gets a bare pointer and size; the bytes live in the by-value parameter,
        // which outlasts the call.
        return FindTypedefVI(TDIter(flat.data(), static_cast<uint32_t>(flat.size())), context);
    }

    TDServices m_saved;
    MgErr m_zone;
    OwnedPath m_path;
    std::unique_ptr<VirtualInstrument> m_viOwned = NewTestVI(kCtlName, kContext, m_path.get());
    VirtualInstrument& m_vi = *m_viOwned;
};

TEST_F(TypedefVITest, LoadedControlVIOfTheWrapper) {
    EXPECT_EQ(Find(Typedef(I32(), 3, "pump.ctl")), &m_vi);
    struct Case {
        char const* what;
        Bytes flat;
    } const cases[] = {
        {"not loaded", Typedef(I32(), 3, "valve.ctl")},
        {"no wrapper", I32()},
        {"cut short", Bytes{0x00, 0x0C, 0x00, 0xF1, 0x00}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Find(c.flat), nullptr) << c.what;
    // Name and path still match here, so the context alone makes the lookup fail.
    EXPECT_EQ(Find(Typedef(I32(), 3, "pump.ctl"), reinterpret_cast<ZBContext*>(0x2000)), nullptr)
        << "loaded in another context";
}

TEST_F(TypedefVITest, OtherVITypesAndNoLoaderGiveNone) {
    m_vi.SetVIType(2);
    EXPECT_EQ(Find(Typedef(I32(), 3, "pump.ctl")), nullptr);
    // The control type is put back first, so that the missing hook is the only reason left for
    // finding nothing.
    m_vi.SetVIType(VirtualInstrument::kControlVI);
    InstallFindVIByIdentity(nullptr);
    EXPECT_EQ(Find(Typedef(I32(), 3, "pump.ctl")), nullptr);
}

}  // namespace ZB_FILE_LOCAL
