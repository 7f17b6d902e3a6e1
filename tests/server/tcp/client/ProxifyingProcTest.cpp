// Which proxifier makes a reply's references local is the connection's
// choice: the walk hands it each 32-bit reference word in place, with the
// caller's context, and clears a word it refuses; a connection kind without
// one refuses (53) and leaves the value; the VI server's client connection
// chooses its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "server/net/PeerConnection.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxifyObjRef.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/refnum/TDZBObjRefnum.h"

namespace ZB_FILE_LOCAL {

// What the proxifier was handed, in order.
struct Handed {
    std::vector<uint32_t*> words;
    std::vector<void*> contexts;
    std::vector<Connection*> conns;
};

// What the proxifiers of the connections were handed.
Handed gHanded;

// Each reference becomes 0x1000 above its remote value; the third fails.
MgErr Offsetting(uint32_t* ref, TDR const&, void* context, Connection* conn) {
    Handed& h = gHanded;
    h.words.push_back(ref);
    h.contexts.push_back(context);
    h.conns.push_back(conn);
    if (h.words.size() == 3)
        return 77;
    *ref += 0x1000;
    return mgNoErr;
}

class ProxifyingProcTest : public ::testing::Test {
protected:
    void SetUp() override { gHanded = {}; }
    void TearDown() override { gHanded = {}; }
    // An int8, an object reference, an int32 and an application reference.
    static TDR Mixed() {
        TDWCluster w;
        EXPECT_EQ(w.AppendEltTD(TDRInt8()), mgNoErr);
        EXPECT_EQ(w.AppendEltTD(TDRZBObjRefnum(22)), mgNoErr);
        EXPECT_EQ(w.AppendEltTD(TDRInt32()), mgNoErr);
        EXPECT_EQ(w.AppendEltTD(TDRZBObjRefnum(1)), mgNoErr);
        return TDRCluster(w);
    }
    // The value: 0x7F, reference 5, 0xA5A5A5A5, reference 9.
    static std::vector<uint8_t> MixedData(TDR const& type) {
        TDRCluster const c(type.GetTDImpPtr());
        std::vector<uint8_t> data(static_cast<std::size_t>(type.DataSizeCore(0)), 0);
        data[c.GetEltOffset(0, 0)] = 0x7F;
        Put(data, c.GetEltOffset(1, 0), 5);
        Put(data, c.GetEltOffset(2, 0), 0xA5A5A5A5);
        Put(data, c.GetEltOffset(3, 0), 9);
        return data;
    }
    static void Put(std::vector<uint8_t>& data, int32_t at, uint32_t v) {
        std::memcpy(data.data() + at, &v, sizeof v);
    }
    static uint32_t Get(std::vector<uint8_t> const& data, int32_t at) {
        uint32_t v = 0;
        std::memcpy(&v, data.data() + at, sizeof v);
        return v;
    }
};

TEST_F(ProxifyingProcTest, TheConnectionsProxifierGetsEachReferenceWordInPlace) {
    TDR const type = Mixed();
    TDRCluster const c(type.GetTDImpPtr());
    std::vector<uint8_t> data = MixedData(type);
    PeerConnection conn(0x7F000001, Offsetting);
    ProxifyContext const context{};
    EXPECT_EQ(ProxifyValue(type, data.data(), context, &conn), mgNoErr);
    Handed const& h = gHanded;
    ASSERT_EQ(h.words.size(), 2u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(h.words[0]), data.data() + c.GetEltOffset(1, 0));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(h.words[1]), data.data() + c.GetEltOffset(3, 0));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(h.contexts[i], &context);
        EXPECT_EQ(h.conns[i], &conn);
    }
    EXPECT_EQ(Get(data, c.GetEltOffset(1, 0)), 0x1005u);
    EXPECT_EQ(Get(data, c.GetEltOffset(3, 0)), 0x1009u);
    EXPECT_EQ(data[c.GetEltOffset(0, 0)], 0x7F) << "neighbours untouched";
    EXPECT_EQ(Get(data, c.GetEltOffset(2, 0)), 0xA5A5A5A5u);
}

// A reference the proxifier cannot make local is cleared rather than left
// holding the other engine's number, which could name a reference of this
// engine; the rest are still made local, and the first failure answers.
TEST_F(ProxifyingProcTest, AReferenceTheProxifierRefusesIsClearedAndTheWalkGoesOn) {
    TDWCluster w;
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(w.AppendEltTD(TDRZBObjRefnum(22)), mgNoErr);
    TDR const type = TDRCluster(w);
    uint32_t words[4] = {1, 2, 3, 4};
    ASSERT_EQ(type.DataSizeCore(0), static_cast<int32_t>(sizeof words));
    PeerConnection conn(0x7F000001, Offsetting);
    EXPECT_EQ(ProxifyValue(type, words, ProxifyContext{}, &conn), 77);
    EXPECT_EQ(gHanded.words.size(), 4u);
    EXPECT_EQ(words[0], 0x1001u);
    EXPECT_EQ(words[1], 0x1002u);
    EXPECT_EQ(words[2], 0u) << "refused: cleared";
    EXPECT_EQ(words[3], 0x1004u) << "still made local";
}

TEST_F(ProxifyingProcTest, AConnectionKindWithoutProxifierLeavesTheValue) {
    TDR const type = Mixed();
    std::vector<uint8_t> data = MixedData(type);
    std::vector<uint8_t> const before = data;
    PeerConnection conn(0x7F000001, nullptr);
    EXPECT_EQ(ProxifyValue(type, data.data(), ProxifyContext{}, &conn), mgNotSupported);
    EXPECT_EQ(ProxifyValue(type, data.data(), ProxifyContext{}, nullptr), mgNotSupported);
    EXPECT_EQ(data, before);
}

TEST_F(ProxifyingProcTest, TheVIServersClientConnectionChoosesItsOwnProxifier) {
    ClientConnection client(nullptr, 0x7F000001, 3363, 0, nullptr);
    EXPECT_EQ(client.GetProxifyingProc(), &ProxifyObjRef);
    // Handed another kind's connection, it changes nothing.
    PeerConnection other(0x7F000001, nullptr);
    uint32_t word = 0x81;
    ProxifyContext const context{};
    EXPECT_EQ(ProxifyObjRef(&word, TDRZBObjRefnum(22), const_cast<ProxifyContext*>(&context), &other), mgArgErr);
    EXPECT_EQ(word, 0x81u);
}

}  // namespace ZB_FILE_LOCAL
