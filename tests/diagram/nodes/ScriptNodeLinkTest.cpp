// A VI's script reference through the engine's wiring: the installed loader
// makes the server's link object, the linker patches it into the node's
// table in the data space, and the installed slots run the node there.
#include <gtest/gtest.h>

#include "diagram/nodes/DiagramNodeServices.h"
#include "diagram/nodes/ScriptNodeTestSupport.h"
#include "linker/refs/DSRefFixture.h"
#include "linker/refs/DSToScriptLinkRef.h"
#include "manager/app/GenCallbackSlots.h"

namespace ZB_FILE_LOCAL {

class ScriptNodeLinkTest : public DSRefTest {
protected:
    void SetUp() override {
        DSRefTest::SetUp();
        ASSERT_EQ(InstallDiagramNodeServices(), mgNoErr);
        caller = &WithDataSpace("Caller.vi");
        m_server.emplace(ZB_TEST_SCRIPT_SERVER, script_test::kServer);
    }
    void TearDown() override {
        // The base fixture is torn down while m_server still holds the library, so the server's
        // code is not unloaded until the fixture has finished with its objects.
        DSRefTest::TearDown();
        m_server.reset();
    }
    // The table's place in the data area, pointer-aligned.
    int32_t TableOffset() const {
        // Rounds the end of the existing data up to a whole word: with 8-byte words, 20 becomes 24
        // and 24 stays 24.
        return (caller->data + kDSWordSize - 1) / kDSWordSize * kDSWordSize;
    }
    ScriptRunTable* Table() const {
        return reinterpret_cast<ScriptRunTable*>(caller->ds->Data() + TableOffset());
    }

    DSSide* caller = nullptr;
    std::optional<script_test::PlacedServer> m_server;
};

TEST_F(ScriptNodeLinkTest, TheInstallFillsTheSlotsAndTheServerLoader) {
    struct Case {
        int32_t slot;
        uintptr_t routine;
    } const cases[] = {{627, reinterpret_cast<uintptr_t>(&ScriptNodeExec)},
                       {628, reinterpret_cast<uintptr_t>(&ScriptNodeCleanup)},
                       {629, reinterpret_cast<uintptr_t>(&ScriptNodeInitServer)}};
    for (Case const& c : cases)
        EXPECT_EQ(GenCallbackSlotRoutine(c.slot), c.routine) << c.slot;
    EXPECT_EQ(gLinkerScriptHooks.loadScriptLinkObj.load(), &LoadScriptLinkObj);
}

TEST_F(ScriptNodeLinkTest, TheLinkerPutsTheServerIntoTheNodesTableAndTheNodeRuns) {
    ScriptRunTable* table = Table();
    table->magic = kScriptTableMagic;
    // The script datum lies 64 bytes past the start of the table, in the same data space. Its
    // value 12 is what the server later logs as script(12).
    table->scriptOffset = TableOffset() + 64;
    table->count = 0;
    SetWord<int32_t>(caller->ds, table->scriptOffset, 12);
    // The linker knows the field by its offset in the data space, not by a pointer, so the table's
    // own offset is added to that of the field.
    int32_t const serverWord = TableOffset() + static_cast<int32_t>(offsetof(ScriptRunTable, server));
    MgErr err = mgArgErr;
    DataSpaceLinkRef* ref =
        FindOrAddDSToScriptLinkRef(&err, Ident(script_test::kServer, A()), caller->obj, serverWord);
    ASSERT_EQ(err, mgNoErr);
    ASSERT_NE(ref, nullptr);
    // Loading also patches: the test never assigns table->server, so its value below can only come
    // from the reference.
    ASSERT_EQ(ref->LoadRefee(nullptr), mgNoErr);
    LinkObj* server = ref->GetRefee();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->GetType(), kLinkObjScriptDLL);
    EXPECT_EQ(table->server, server);

    using Init = uintptr_t (*)(ScriptRunTable*);
    using Exec = MgErr (*)(DSHeader*, ScriptRunTable*, ErrorIOClust*);
    using Cleanup = void (*)(ScriptRunTable*);
    EXPECT_NE(reinterpret_cast<Init>(GenCallbackSlotRoutine(629))(table), 0u);
    // The node adds its offsets to the header pointer, while this test placed the table relative
    // to Data(). Both must be the same address for script(12) to be found.
    EXPECT_EQ(static_cast<void*>(caller->ds->Header()), static_cast<void*>(caller->ds->Data()));
    EXPECT_EQ(reinterpret_cast<Exec>(GenCallbackSlotRoutine(627))(caller->ds->Header(), table, nullptr), mgNoErr);
    reinterpret_cast<Cleanup>(GenCallbackSlotRoutine(628))(table);
    // The cleanup argument 92 is the instance 0x5C that the server gave at init. No set or get
    // call appears because the table's count is 0.
    EXPECT_EQ(m_server->Log(), "init(1);begin;script(12);execute(1,1);end;cleanup(92);");
    // Patching with null comes after the cleanup, which needs table->server to reach the server.
    ref->Patch(nullptr);
    EXPECT_EQ(table->server, nullptr);
}

TEST_F(ScriptNodeLinkTest, AServerNameFromOutsideTheFolderIsNotLoaded) {
    int32_t const serverWord = TableOffset() + static_cast<int32_t>(offsetof(ScriptRunTable, server));
    for (char const* name : {"../x", "a/b"}) {
        MgErr err = mgArgErr;
        DataSpaceLinkRef* ref = FindOrAddDSToScriptLinkRef(&err, Ident(name, A()), caller->obj, serverWord);
        ASSERT_NE(ref, nullptr) << name;
        // The reference itself is created for such a name; the refusal comes at loading, and the
        // table's field must then still be null.
        EXPECT_EQ(ref->LoadRefee(nullptr), mgArgErr) << name;
        EXPECT_EQ(ref->GetRefee(), nullptr) << name;
        EXPECT_EQ(Table()->server, nullptr) << name;
    }
}

}  // namespace ZB_FILE_LOCAL
