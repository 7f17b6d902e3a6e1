// A property call of a panel object the host shows: sent as 1188 with the
// flattened call and the call record's words, waiting under the message's
// sequence number until the host's 59 finishes it; the object references
// the answer lists join the mapping when it does not hold them yet; a call
// the host never answers ends with the connection.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "context/execbehavior/RTOpCodes.h"
#include "manager/memory/MemoryManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/numeric/ByteOrder.h"
#include "server/base/AsyncRef.h"
#include "server/base/TestCallRef.h"
#include "server/net/RTConnWriteQueElm.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/RTHostVINoticeFixture.h"
#include "server/remote/commands/RTCommandHandlers.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/packets/HTPPacket.h"
#include "wire/HTPWire.h"

namespace ZB_FILE_LOCAL {

using namespace rthostvi;

constexpr int32_t kNotAnswered = -1;

struct SentCall {
    wire::HTPHeader header;
    std::vector<uint8_t> tail;
};

class RTAttrVectorTest : public RTHostVINoticeFixture {
protected:
    void SetUp() override {
        RTHostVINoticeFixture::SetUp();
        std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
        m_savedMapping = gEZBObjRefMapping;
        gEZBObjRefMapping = new RZBObjectReferenceMapping();
    }
    void TearDown() override {
        {
            std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
            delete gEZBObjRefMapping;
            gEZBObjRefMapping = m_savedMapping;
        }
        RTHostVINoticeFixture::TearDown();
    }

    static unsigned char* Flat(std::vector<uint8_t> const& bytes) {
        auto* const p = static_cast<unsigned char*>(DSNewPtr(static_cast<int32_t>(bytes.size())));
        std::memcpy(p, bytes.data(), bytes.size());
        return p;
    }
    // The calls queued so far, as the host reads them.
    std::vector<SentCall> Sent() {
        std::vector<SentCall> out;
        while (ConnWriteQueElm* const elm = m_conn->writeQueue.Dequeue()) {
            // Built from the element's own message, as the writer does: the
            // builder frees the call's bytes and clears their word.
            MsgInfo& m = static_cast<RTConnWriteQueElm*>(elm)->Msg();
            unsigned char* packet = nullptr;
            uint32_t length = 0;
            if (m_conn->BuildPacket(&m, &packet, &length) == mgNoErr && length >= wire::kHTPHeaderBytes)
                out.push_back({wire::DecodeHTPHeader(packet), std::vector<uint8_t>(packet + 100, packet + length)});
            elm->DeleteSelf();
        }
        return out;
    }
    // The host's 59 for the call of sequence number seq.
    int32_t Done(uint32_t seq, uint32_t answer, std::vector<uint8_t> const& tail = {}, uint32_t listAt = 0) {
        uint8_t header[100] = {};
        SetALong(header + kHTPOpCode, kOpDoDDOAttrCallDone);
        SetALong(header + kHTPAnsweredSeq, static_cast<int32_t>(seq));
        SetALong(header + 36, static_cast<int32_t>(listAt));
        SetALong(header + 40, static_cast<int32_t>(answer));
        RTCommandArgs args;
        args.protocol = m_protocol;
        args.header = header;
        args.tail = tail.empty() ? nullptr : tail.data();
        args.tailSize = static_cast<int32_t>(tail.size());
        args.vi = m_vi.get();
        args.ds = m_ds.get();
        return DoDDOAttrCallDone(m_conn, args);
    }
    static void Word(std::vector<uint8_t>& b, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            b.push_back(static_cast<uint8_t>(v >> shift));
    }

    RZBObjectReferenceMapping* m_savedMapping = nullptr;
    int32_t m_finished = kNotAnswered;
    int m_deleted = 0;
};

TEST_F(RTAttrVectorTest, ACallGoesToTheHostWithTheRecordsWords) {
    ZBObjReferenceInfo rec{};
    rec.local = 0x31;
    rec.remote = 0x4242;
    rec.words[0] = 7;
    rec.words[1] = 8;
    rec.words[2] = 9;
    rec.kind = 5;
    std::vector<uint8_t> const flat = {1, 2, 3, 4, 5, 6};
    auto* const call = new TestCall(&m_finished, &m_deleted);
    EXPECT_EQ(m_conn->SendAttrVector(m_ds.get(), Flat(flat), int32_t(flat.size()), &rec, call, 1, 0x66), 55);
    std::vector<SentCall> const sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header.opCode, 1188u);
    EXPECT_EQ(sent[0].header.channelID, uint32_t{kChannel});
    EXPECT_EQ(sent[0].header.Param(36), flat.size());
    EXPECT_EQ(sent[0].header.Param(40), 0x4242u);
    EXPECT_EQ(sent[0].header.Param(44), 0x66u);
    std::vector<uint8_t> expected = flat;
    for (uint32_t const w : {7u, 8u, 9u, 0u, 5u})
        Word(expected, w);
    EXPECT_EQ(sent[0].tail, expected);
    EXPECT_EQ(m_finished, kNotAnswered);
    // A 59 for another call leaves this one waiting.
    EXPECT_EQ(Done(sent[0].header.seq + 1, 0), 1);
    EXPECT_EQ(m_finished, kNotAnswered);
    EXPECT_EQ(Done(sent[0].header.seq, 0), 1);
    EXPECT_EQ(m_finished, 0);
    EXPECT_EQ(m_deleted, 1);
    EXPECT_EQ(Done(sent[0].header.seq, 0), 1) << "finished once";
    EXPECT_EQ(m_deleted, 1);
}

// An object the host has no twin of names its VI's channel instead.
TEST_F(RTAttrVectorTest, AnObjectWithoutTwinNamesItsVIsChannel) {
    for (bool const withChannel : {true, false}) {
        m_vi->SetLinkObj(withChannel ? static_cast<VILinkObj*>(kLinkObj) : nullptr);
        ZBObjReferenceInfo rec{};
        rec.dataSpace = m_ds.get();
        std::vector<uint8_t> const flat = {9};
        EXPECT_EQ(m_conn->SendAttrVector(m_ds.get(), Flat(flat), 1, &rec, nullptr, 1, 0), mgNoErr);
        m_vi->SetLinkObj(static_cast<VILinkObj*>(kLinkObj));
        std::vector<SentCall> const sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].header.Param(40), 0u);
        EXPECT_EQ(GetALong(sent[0].tail.data() + 1 + 4), withChannel ? int32_t{kChannel} : 64);
    }
}

TEST_F(RTAttrVectorTest, WithoutAnEstablishedHostTheCallIsRefused) {
    ProtocolPart(m_protocol)->state = kRTProtoAccepted;
    auto* const call = new TestCall(&m_finished, &m_deleted);
    std::vector<uint8_t> const flat = {1};
    EXPECT_EQ(m_conn->SendAttrVector(m_ds.get(), Flat(flat), 1, nullptr, call, 1, 0), 64);
    EXPECT_TRUE(Sent().empty());
    delete call;
    ProtocolPart(m_protocol)->state = kRTProtoEstablished;
    ProtocolPart(m_protocol)->closeError = ncConnClosedErr;
    EXPECT_EQ(m_conn->SendAttrVector(m_ds.get(), Flat(flat), 1, nullptr, nullptr, 1, 0), 64);
    ProtocolPart(m_protocol)->closeError = mgNoErr;
}

// An answer that carries values this target does not read back says so.
TEST_F(RTAttrVectorTest, AnAnswerWithValuesEndsTheCallWithAnError) {
    auto* const call = new TestCall(&m_finished, &m_deleted);
    std::vector<uint8_t> const flat = {1};
    ASSERT_EQ(m_conn->SendAttrVector(m_ds.get(), Flat(flat), 1, nullptr, call, 1, 0), 55);
    std::vector<SentCall> const sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    Done(sent[0].header.seq, 1);
    EXPECT_EQ(m_finished, mgNotSupported);
    EXPECT_EQ(m_deleted, 1);
}

// The answer's object references: one the mapping lacks is added with its
// VI's data space, one it holds is not added again, a count larger than
// the tail holds is refused whole.
TEST_F(RTAttrVectorTest, TheAnswersObjectReferencesJoinTheMappingOnce) {
    ChanInfo* const chan = CreateChannel(m_conn, 0x70);
    ASSERT_NE(chan, nullptr);
    chan->linkObj = kLinkObj;
    GetRTChannelHooks().viOfLinkObj = [](void* obj) { return obj == kLinkObj ? s_vi : nullptr; };
    {
        ZBObjReferenceInfo held{};
        held.local = 0x11;
        held.remote = 0x900;
        std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
        gEZBObjRefMapping->Add(held);
    }
    // Records in wire order: local, remote, then words 4, 5, 3, 7, 6, 2.
    auto record = [&](std::vector<uint8_t>& b, uint32_t local, uint32_t remote) {
        for (uint32_t const w : {local, remote, static_cast<uint32_t>(chan->channel), 0u, 0u, 6u, 0u, 0u})
            Word(b, w);
    };
    for (uint32_t const declared : {3u, 2u}) {
        auto* const call = new TestCall(&m_finished, &m_deleted);
        std::vector<uint8_t> const flat = {1};
        ASSERT_EQ(m_conn->SendAttrVector(m_ds.get(), Flat(flat), 1, nullptr, call, 1, 0), 55);
        std::vector<SentCall> const sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        std::vector<uint8_t> tail = {0xEE, 0xEE, 0xEE, 0xEE};
        Word(tail, declared);
        record(tail, 0x22, 0x901);
        record(tail, 0x11, 0x900);
        Done(sent[0].header.seq, 0, tail, 4);
        EXPECT_EQ(m_finished, 0);
    }
    std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
    EXPECT_EQ(gEZBObjRefMapping->NElts(), 2) << "the count of 3 was refused, the 2 read once";
    ZBObjReferenceInfo added{};
    ASSERT_EQ(gEZBObjRefMapping->GetByRemote(0x901, &added), 0);
    EXPECT_EQ(added.local, 0x22u);
    EXPECT_EQ(added.dataSpace, m_ds.get());
    EXPECT_EQ(added.kind, 6);
}

// A call still waiting when the connection goes ends with its close.
TEST_F(RTAttrVectorTest, ACallTheHostNeverAnswersEndsWithTheConnection) {
    auto* const call = new TestCall(&m_finished, &m_deleted);
    std::vector<uint8_t> const flat = {1};
    ASSERT_EQ(m_conn->SendAttrVector(m_ds.get(), Flat(flat), 1, nullptr, call, 1, 0), 55);
    Sent();
    RTCloseConnection(m_protocol);
    EXPECT_EQ(m_finished, ncConnClosedErr);
    EXPECT_EQ(m_deleted, 1);
}

}  // namespace ZB_FILE_LOCAL

namespace ZB_FILE_LOCAL {

// The host's twin of an object comes with the whole mapping record, which
// the observers' recipe buffer holds; an object without a record has none.
TEST_F(RTAttrVectorTest, TheHostsTwinComesWithItsWholeMappingRecord) {
    ZBObjReferenceInfo held{};
    held.local = 0x31;
    held.remote = 0x4242;
    held.dataSpace = m_ds.get();
    held.words[2] = 3;
    held.kind = 9;
    {
        std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
        ASSERT_EQ(gEZBObjRefMapping->Add(held), 0);
    }
    ZBObjReferenceInfo recipe{};
    ZBObjReference_t* remote = nullptr;
    EXPECT_EQ(m_conn->FindRemoteZBObjRefOrRecepe(RefWord<ZBObjReference_t>(0x31), &remote, &recipe), 0);
    EXPECT_EQ(RefCookie(remote), 0x4242u);
    EXPECT_EQ(recipe.dataSpace, m_ds.get());
    EXPECT_EQ(recipe.words[2], 3);
    EXPECT_EQ(recipe.kind, 9);
    EXPECT_EQ(m_conn->FindRemoteZBObjRefOrRecepe(RefWord<ZBObjReference_t>(0x32), &remote, &recipe), 1);
    EXPECT_EQ(RefCookie(remote), 0u);
}

}  // namespace ZB_FILE_LOCAL
