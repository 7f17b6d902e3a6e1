// The message table, the header's byte layout, the validity check and the
// greeting's negotiation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/tcp/message/TSMessage.h"
#include "wire/VIServerClient.h"

namespace ZB_FILE_LOCAL {

TEST(TSMessageTable, EveryRowTravelsOneWayAndRepliesGoBack) {
    for (uint32_t id = 0; id <= kTSLastMessage; ++id) {
        TSMsgProp const& row = gMsgProp[id];
        ASSERT_NE(row.name, nullptr) << id;
        bool const toServer = (row.flags & kTSMsgToServer) != 0;
        // Both sides are bools, so this holds if exactly one of the two direction bits is set.
        EXPECT_NE(toServer, (row.flags & kTSMsgToClient) != 0) << row.name;
        EXPECT_GE(row.version, 5) << row.name;
        EXPECT_LE(row.version, 9) << row.name;
        // A reply id of -1 means no reply, and 0 is a real id, hence >= 0. A message that has a
        // reply goes to the server and its reply's row to the client, as with 0 and 10.
        if (row.replyId >= 0) {
            EXPECT_TRUE(toServer) << row.name;
            EXPECT_TRUE(gMsgProp[row.replyId].flags & kTSMsgToClient) << row.name;
        }
    }
    TSMsgProp const& end = gMsgProp[kTSLastMessage + 1];
    EXPECT_EQ(end.name, nullptr);
    EXPECT_EQ(end.replyId, -1);
    EXPECT_EQ(end.version, 0);
    EXPECT_EQ(end.flags, 0u);
}

TEST(TSMessageTable, NamesRepliesAndMarksOfChosenRows) {
    struct Case {
        uint32_t id;
        char const* name;
        int32_t reply;
        int32_t version;
        // Row 0 has 0x8 alone and row 35 has 0x1 alone, which makes 0x8 the bit for the server and
        // 0x1 the one for the client. The other bits of 0xE and 0x7 come on top of these.
        uint32_t flags;
    };
    for (Case const& c : std::vector<Case>{{0, "kTSClientSaysHeaveno", 10, 5, 0x8},
                                           {2, "kTSVIAttrVectorSend", 12, 5, 0xE},
                                           {8, "kTSClientBye", 17, 5, 0x8},
                                           {12, "kTSVIAttrVectorReturn", -1, 5, 0x7},
                                           {32, "kTSPingSend", 33, 6, 0x8},
                                           {35, "kTSUnrecognizedMsgReturn", -1, 6, 0x1},
                                           {38, "kTSObjDoMethodSendForPlugInObject", 39, 7, 0x8},
                                           {43, "kTSProjMethReturn", -1, 8, 0x3},
                                           {44, "kTSTypeCastProjRefSend", 45, 8, 0x8},
                                           {54, "kTSSecCredentialsSend", 55, 9, 0x8},
                                           {60, "kTSReleaseZBAppRef", -1, 9, 0x8}}) {
        EXPECT_STREQ(TSMessageName(c.id), c.name);
        EXPECT_EQ(gMsgProp[c.id].replyId, c.reply) << c.name;
        EXPECT_EQ(gMsgProp[c.id].version, c.version) << c.name;
        EXPECT_EQ(gMsgProp[c.id].flags, c.flags) << c.name;
    }
    // Past the last id, 60, lookups fall back to a fixed name and -1. 0xFFFFFFFF would be -1 as a
    // signed number and slip under an upper bound.
    EXPECT_STREQ(TSMessageName(61), "unknown");
    EXPECT_STREQ(TSMessageName(0xFFFFFFFF), "unknown");
    EXPECT_EQ(TSMessageReplyId(61), -1);
}

TEST(TSMessageHeader, FieldsAreBigEndianInOrder) {
    TSMessageHeader const h = {-2, 10, 0x01020304, 0xA0B0C0D0};
    unsigned char bytes[kTSHeaderSize] = {};
    TSEncodeHeader(h, bytes);
    // The expected bytes come from the wire kit, and the decoder reads those rather than the
    // encoder's output, so an error shared by both directions cannot cancel out.
    wire::Bytes const expected = wire::EncodeHeader({-2, 10, 0x01020304, 0xA0B0C0D0});
    EXPECT_EQ(wire::Bytes(bytes, bytes + kTSHeaderSize), expected);
    TSMessageHeader const back = TSDecodeHeader(expected.data());
    EXPECT_EQ(back.error, -2);
    EXPECT_EQ(back.msgId, 10u);
    EXPECT_EQ(back.uniqueId, 0x01020304u);
    EXPECT_EQ(back.length, 0xA0B0C0D0u);
}

TEST(TSMessageValidity, ServerAndClientSides) {
    // Until the greeting is done its check comes first: even 61, outside the table, counts as a
    // missing greeting. After it the range and then the direction decide, so 11 is valid for a
    // client and wrong for a server.
    struct Case {
        uint32_t id;
        bool greeted;
        TSValidity server;
        TSValidity client;
    };
    for (Case const& c : std::vector<Case>{{0, false, kTSMsgValid, kTSMsgShouldBeGreeting},
                                           {3, false, kTSMsgShouldBeGreeting, kTSMsgShouldBeGreeting},
                                           {10, false, kTSMsgShouldBeGreeting, kTSMsgValid},
                                           {61, false, kTSMsgShouldBeGreeting, kTSMsgShouldBeGreeting},
                                           {61, true, kTSMsgOutOfRange, kTSMsgOutOfRange},
                                           {11, true, kTSMsgWrongDirection, kTSMsgValid},
                                           {32, true, kTSMsgValid, kTSMsgWrongDirection},
                                           {33, true, kTSMsgWrongDirection, kTSMsgValid}}) {
        EXPECT_EQ(TSCheckValidity(c.id, c.greeted, kTSClientSaysHeaveno, kTSMsgToServer), c.server)
            << c.id << " " << c.greeted;
        EXPECT_EQ(TSCheckValidity(c.id, c.greeted, kTSServerSaysHeaveno, kTSMsgToClient), c.client)
            << c.id << " " << c.greeted;
    }
}

TEST(TSGreetingNegotiation, VersionsCredentialsAndMalformedBodies) {
    struct Case {
        char const* name;
        uint32_t uid;
        wire::Bytes body;
        bool wellFormed;
        // The smaller of the peer's version and 11, or 0 if that is under 5 or under the uid,
        // which carries the oldest version the peer takes. Uid 6 with version 20 gives 11; uid 12
        // with version 11 gives 0. With an empty body the uid is itself the version.
        int32_t negotiated;
        std::string credentials;
    };
    wire::Bytes const cut = {0, 0, 0, 9, 0, 0, 0, 5, 'a'};
    // From version 9 on a string count must follow. The huge one needs a check that cannot wrap: 8
    // + 0xFFFFFFFF in 32 bits is 7, which would seem to fit the 8-byte body.
    for (Case const& c : std::vector<Case>{
             {"engine client", 6, wire::GreetingBody(11), true, 11, ""},
             {"credentials", 6, wire::GreetingBody(9, "secret"), true, 9, "secret"},
             {"version 4", 4, wire::GreetingBody(4), true, 0, ""},
             {"version 5", 5, wire::GreetingBody(5), true, 5, ""},
             {"oldest 12", 12, wire::GreetingBody(11), true, 0, ""},
             {"version 20", 6, wire::GreetingBody(20), true, 11, ""},
             {"version 8 has none", 6, wire::GreetingBody(8), true, 8, ""},
             {"empty body: the uid", 7, {}, true, 7, ""},
             {"empty body, uid 4", 4, {}, true, 0, ""},
             {"short body", 6, {0, 11}, false, 0, ""},
             {"version 9 without string", 6, wire::Writer().U32(9).bytes(), false, 0, ""},
             {"string longer than body", 6, cut, false, 0, ""},
             {"huge string length", 6, wire::Writer().U32(11).U32(0xFFFFFFFF).bytes(), false, 0, ""},
             {"version above 2^31", 6, wire::GreetingBody(0x80000000u), true, 11, ""}}) {
        TSGreeting const g = TSNegotiateGreeting(c.uid, c.body.data(), static_cast<uint32_t>(c.body.size()));
        EXPECT_EQ(g.wellFormed, c.wellFormed) << c.name;
        EXPECT_EQ(g.negotiated, c.negotiated) << c.name;
        // A null pointer becomes an empty string, so this comparison does not tell missing
        // credentials from empty ones.
        std::string const creds = g.credentials ? std::string(reinterpret_cast<char const*>(g.credentials),
                                                              g.credentialsLength)
                                                : std::string();
        EXPECT_EQ(creds, c.credentials) << c.name;
    }
}

TEST(TSGreetingNegotiation, RefusalCodes) {
    // 0 is the negotiation's result where no version fits. Otherwise the code depends on the
    // version, with the change between 6 and 7.
    EXPECT_EQ(TSGreetingRefusal(0), 1037);
    EXPECT_EQ(TSGreetingRefusal(5), 1032);
    EXPECT_EQ(TSGreetingRefusal(6), 1032);
    EXPECT_EQ(TSGreetingRefusal(7), 1379);
    EXPECT_EQ(TSGreetingRefusal(11), 1379);
}

}  // namespace ZB_FILE_LOCAL
