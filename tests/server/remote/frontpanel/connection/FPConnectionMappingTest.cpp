// A server connection's object-reference mapping is known to the table of
// mappings while the connection lives, so that a reference released
// anywhere leaves it.
#include "server/panel/FPObjRefMappings.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"

namespace ZB_FILE_LOCAL {

class FPConnectionMappingTest : public FPLoopbackTest {};

TEST_F(FPConnectionMappingTest, AReleasedReferenceLeavesALiveConnectionsMapping) {
    wire::FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(FPConnectionMapping(conn), &conn->ObjRefMapping());
    ZBObjReferenceInfo info{};
    info.local = 0x4000123;
    info.remote = 77;
    ASSERT_EQ(FPAddToConnection(conn, info), mgNoErr);
    ASSERT_GE(conn->ObjRefMapping().LastIndexOf(info.local), 0);
    // Named a second time, as a published reference a client's value was
    // then associated with: both go.
    info.remote = 78;
    ASSERT_EQ(conn->ObjRefMapping().Add(info), 0);
    EXPECT_EQ(FPForgetObjRef(info.local), mgNoErr);
    EXPECT_LT(conn->ObjRefMapping().LastIndexOf(info.local), 0);
}

TEST_F(FPConnectionMappingTest, AClosedConnectionsMappingIsNoLongerKnown) {
    wire::FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    MagicCookie_t const id = conn->conn;
    conn->CloseNow(mgArgErr);
    ASSERT_TRUE(FPPump([&] { return Gone(id); }));
    // Only the key is looked up: the connection is gone.
    EXPECT_EQ(FPConnectionMapping(conn), nullptr);
}

}  // namespace ZB_FILE_LOCAL
