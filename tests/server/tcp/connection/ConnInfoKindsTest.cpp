// The two sides of a VI-server connection: neither counts as a server in
// the connection base's sense, and the server side is told apart from the
// client side by its own query.
#include <gtest/gtest.h>

#include "server/tcp/BodyTestSupport.h"
#include "server/tcp/SocketlessConnTestSupport.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/server/ServerConnection.h"

namespace ZB_FILE_LOCAL {

class ConnInfoKindsTest : public BodyTest {
protected:
    SocketlessConnScope const m_socketless;
};

unsigned char const* Name() {
    return reinterpret_cast<unsigned char const*>("\x04" "peer");
}

TEST_F(ConnInfoKindsTest, OnlyTheServerSideAnswersAsServerSideAndNeitherIsAServer) {
    ServerConnection server(nullptr, Name(), 0x7F000001, 1, 0);
    ClientConnection client(Name(), 0x7F000001, 1, 0, nullptr);
    struct Case {
        char const* name;
        ConnInfo* conn;
        ServerConnection* serverSide;
    };
    for (Case const& k : {Case{"server", &server, &server}, Case{"client", &client, nullptr}}) {
        EXPECT_EQ(k.conn->IsServer(), 0) << k.name;
        EXPECT_EQ(k.conn->ServerSide(), k.serverSide) << k.name;
    }
    // The reference checks go by the side: the client side holds nothing.
    ASSERT_EQ(server.RetainObjRef(0x501), mgNoErr);
    EXPECT_EQ(TSCheckClientRef(&server, kTSObjRefs, 0x501), mgNoErr);
    EXPECT_NE(TSCheckClientRef(&client, kTSObjRefs, 0x501), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
