/*
 * Ties the names of generated fixtures and layouts to the functions that build or describe them.
 * Two tables, fixed at compile time, hold the pairs; two accessors hand them out as spans, and
 * FindFixture searches the fixture table by name. Nothing is built here: a caller takes an entry
 * and uses its function itself. The code keeps no changing state, so the calls need no order.
 */
#include <array>

#include "FixGen.h"
#include "fixtures/Fixtures.h"
#include "fixtures/TestVIs.h"

namespace {

// The array's size follows from its rows, so a new fixture takes one new row. The name is the key
// FindFixture compares, folder included; of two rows with the same name it would find the first.
constexpr std::array kFixtures = {
    FixtureDef{"rtapp.rsc", BuildAppRes},
    FixtureDef{"rtapp-8208001.rsc", BuildAppResOlderStamp},
    FixtureDef{"rtapp-nolang.rsc", BuildAppResNoLanguage},
    FixtureDef{"sum.vi", BuildSumVI},
    FixtureDef{"sumcall.vi", BuildSumCallVI},
    FixtureDef{"quit.vi", BuildQuitVI},
    FixtureDef{"strings.vi", BuildStringsVI},
    FixtureDef{"fifo.vi", BuildFifoVI},
    FixtureDef{"events.vi", BuildEventsVI},
    FixtureDef{"datalog.vi", BuildDatalogVI},
    FixtureDef{"errors.vi", BuildErrorsVI},
    FixtureDef{"callbyref.vi", BuildCallByRefVI},
    FixtureDef{"remote.vi", BuildRemoteVI},
    FixtureDef{"errors/zembrol.err", BuildEngineErrorFile},
    FixtureDef{"main.vi", BuildMainVI},
    FixtureDef{"sub.vi", BuildSubVI},
    FixtureDef{"main-slow.vi", BuildMainSlowVI},
    FixtureDef{"sub-slow.vi", BuildSubSlowVI},
    FixtureDef{"main-reentrant.vi", BuildMainReentrantVI},
    FixtureDef{"sub-reentrant.vi", BuildSubReentrantVI},
    FixtureDef{"owner.vi", BuildOwnerVI},
    FixtureDef{"demo.zbl", BuildDemoArchive},
    FixtureDef{"app.bin", BuildBuiltApp},
    FixtureDef{"bad/version-8207fff.vi", BuildOlderVI},
    FixtureDef{"bad/version-8207fff-vers4.vi", BuildOlderVIWithVers4},
    FixtureDef{"bad/version-7500000.vi", BuildIncompatibleVI},
    FixtureDef{"bad/version-7500000-vers4.vi", BuildIncompatibleVIWithVers4},
    FixtureDef{"bad/version-8208003.vi", BuildNewerVI},
    FixtureDef{"bad/version-8208003-vers4.vi", BuildNewerVIWithVers4},
    FixtureDef{"bad/no-zbsr.vi", BuildVIWithoutSaveRecord},
    FixtureDef{"bad/no-livi.vi", BuildVIWithoutLinkInfo},
    FixtureDef{"bad/no-conp.vi", BuildVIWithoutConPane},
    FixtureDef{"bad/powe.vi", BuildPoweVI},
    FixtureDef{"bad/corrupt-dfds.vi", BuildCorruptDefaultsVI},
    FixtureDef{"bad/unknown-link.vi", BuildUnknownLinkVI},
    FixtureDef{"bad/main-mismatch.vi", BuildMainMismatchVI},
};

}  // namespace

std::span<FixtureDef const> FixtureDefs() {
    return kFixtures;
}

std::span<FixLayoutDef const> FixLayoutDefs() {
    // Static because the returned span only points at the array; a plain local would be gone on
    // return.
    static constexpr std::array kLayouts = {
        FixLayoutDef{"Sum", SumVI},
        FixLayoutDef{"SumCall", SumCallVI},
        FixLayoutDef{"Quit", QuitVI},
        FixLayoutDef{"Main", MainVI},
        FixLayoutDef{"Sub", SubVI},
        FixLayoutDef{"Strings", StringsVI},
        FixLayoutDef{"Fifo", FifoVI},
        FixLayoutDef{"Events", EventsVI},
        FixLayoutDef{"Datalog", DatalogVI},
        FixLayoutDef{"Errors", ErrorsVI},
        FixLayoutDef{"CallByRef", CallByRefVI},
        FixLayoutDef{"Remote", RemoteVI},
    };
    return kLayouts;
}

// The whole name must match: "bad/powe.vi" is found, "powe.vi" gives nullptr. The pointer leads
// into the static table, so it stays valid and must not be freed.
FixtureDef const* FindFixture(std::string const& name) {
    for (FixtureDef const& f : kFixtures)
        if (name == f.name)
            return &f;
    return nullptr;
}
