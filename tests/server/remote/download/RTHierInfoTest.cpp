// The hierarchy report of a context: its applications marked from their
// top-level VIs, one entry per marked VI with its identity, kind, channel,
// type, flags, caller counts and kept words; another context's VIs, clones
// and proxies start nothing; the start-up flag cleared when nothing is
// marked. Read back from the 1121 packet a host receives.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "context/execbehavior/RTOpCodes.h"
#include "data/flatten/ZBDataWriter.h"
#include "linker/refs/VIRefFixture.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "server/remote/RTHierReport.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/download/RTHierInfo.h"
#include "server/remote/download/RTVISignatures.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/remote/messages/RTMessageBuild.h"
#include "wire/HTPWire.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

class RTHierInfoTest : public VIRefTest {
protected:
    void SetUp() override {
        VIRefTest::SetUp();
        m_channels = GetRTChannelHooks();
        m_build = GetRTBuildHooks();
        m_actions = GetRTActionHooks();
        GetRTActionHooks().buildPacket = RTBuildPacket;
        // The channel of a link object: its VI's type times 16 plus its
        // name's length, so that entries tell their objects apart.
        GetRTChannelHooks().ezbChannel = [](void* obj) -> MagicCookie_t {
            auto* const vi = static_cast<VILinkObj*>(static_cast<LinkObj*>(obj))->GetVI();
            return vi ? static_cast<MagicCookie_t>(16 * vi->GetVIType() + vi->Identity().GetSimpleName()[0]) : 0;
        };
        InstallRTHierReport();
    }
    void TearDown() override {
        gRTCachedVISignaturesList.clear();
        GetRTChannelHooks() = m_channels;
        GetRTBuildHooks() = m_build;
        GetRTActionHooks() = m_actions;
        VIRefTest::TearDown();
    }

    static LinkObj* Obj(VirtualInstrument* vi) { return vi->GetLinkObj(); }

    // The identity as the report's writer flattens it.
    static Bytes FlatIdentity(VirtualInstrument* vi) {
        HandleOutputBuf buffer(256);
        {
            ZBDataWriter w(&buffer, kRTHierInfoVersion, 0, kBigEndianizer);
            EXPECT_EQ(Obj(vi)->Identity().Flatten(&w, nullptr), mgNoErr);
        }
        DSHandle const h = buffer.GetHandle(false);
        return Bytes(*h, *h + buffer.GetBytesWritten());
    }
    static void Word(Bytes& b, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(static_cast<uint8_t>(v >> shift));
    }
    // The entry of a VI with no data space; its identity starts on a
    // 4-byte boundary of the report.
    static void Entry(Bytes& b, VirtualInstrument* vi, int32_t callers, uint32_t signature = 0) {
        b.resize((b.size() + 3) & ~size_t{3}, 0);
        Bytes const id = FlatIdentity(vi);
        b.insert(b.end(), id.begin(), id.end());
        b.insert(b.end(), {'B', 'S', 'V', 'I'});
        Word(b, static_cast<uint32_t>(16 * vi->GetVIType() + vi->Identity().GetSimpleName()[0]));
        b.push_back(static_cast<uint8_t>(vi->GetVIType() >> 8));
        b.push_back(static_cast<uint8_t>(vi->GetVIType()));
        Word(b, vi->GetVIFlags());
        Word(b, static_cast<uint32_t>(callers));
        Word(b, static_cast<uint32_t>(callers));
        Word(b, signature);
        for (int i = 0; i < 5; ++i)
            Word(b, 0);
    }
    static Bytes Head(int32_t startupApp, int32_t count) {
        Bytes b;
        Word(b, static_cast<uint32_t>(startupApp));
        Word(b, static_cast<uint32_t>(count));
        return b;
    }

    RTChannelHooks m_channels;
    RTBuildHooks m_build;
    RTActionHooks m_actions;
};

// top calls sub; other.vi lives in another context.
TEST_F(RTHierInfoTest, TheReportHoldsEveryVIOfTheContextsApplications) {
    VirtualInstrument* sub = Linked("sub.vi", A());
    VirtualInstrument* top = Linked("top.vi", A());
    Linked("other.vi", B());
    ASSERT_NE(Ref(top, sub, kVIRefeeStd), nullptr);
    gRTCachedVISignaturesList[sub] = RTVISignature{{}, 0x5157};
    int32_t startupApp = 1;
    Bytes report;
    ASSERT_EQ(WriteHierInfo(A(), &startupApp, &report), mgNoErr);
    Bytes expected = Head(1, 2);
    Entry(expected, top, 0);
    Entry(expected, sub, 1, 0x5157);
    EXPECT_EQ(report, expected);
    EXPECT_EQ(startupApp, 1);
}

TEST_F(RTHierInfoTest, ClonesAndProxiesStartNoApplication) {
    VirtualInstrument* clone = Linked("clone.vi", A());
    clone->SetVIFlags(clone->GetVIFlags() | 0x40000);
    Linked("caller.vi", A(), VirtualInstrument::kPxCallerVI);
    Linked("callee.vi", A(), VirtualInstrument::kPxCalleeVI);
    int32_t startupApp = 1;
    Bytes report;
    ASSERT_EQ(WriteHierInfo(A(), &startupApp, &report), mgNoErr);
    EXPECT_EQ(report, Head(0, 0)) << "nothing marked clears the start-up flag";
    EXPECT_EQ(startupApp, 0);
}

// The packet the host reads: the byte count, then the report.
TEST_F(RTHierInfoTest, The1121PacketCarriesTheCountedReport) {
    VirtualInstrument* top = Linked("app.vi", A());
    RTEmbConnection conn(A(), reinterpret_cast<unsigned char const*>("\x04" "host"), 0, 0);
    MsgInfo m{};
    m.opCode = kOpZBHierInfo;
    unsigned char* packet = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(conn.BuildPacket(&m, &packet, &length), mgNoErr);
    ASSERT_GE(length, 104u);
    Bytes const bytes(packet, packet + length);
    wire::HTPHeader const header = wire::DecodeHTPHeader(bytes.data());
    Bytes expected = Head(0, 1);
    Entry(expected, top, 0);
    EXPECT_EQ(header.opCode, 1121u);
    EXPECT_EQ(header.tailSz, static_cast<int32_t>(expected.size() + 4));
    EXPECT_EQ(static_cast<uint32_t>(GetALong(bytes.data() + 100)), expected.size());
    EXPECT_EQ(Bytes(bytes.begin() + 104, bytes.end()), expected);
}

}  // namespace ZB_FILE_LOCAL
