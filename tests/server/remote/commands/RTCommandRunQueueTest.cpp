// The host's requests on a VI's queue elements over the command dispatch:
// the node flags (26), an element parked for the host released (31), the
// head of the single-stepping queue taken (39) only when it is the element
// asked for, an element put back (44), and a resume that empties the queue.
#include <gtest/gtest.h>

#include "context/execbehavior/RTOpCodes.h"
#include "exec/dataspace/SingleStepQueue.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/RunQueue.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "server/remote/RTHostVIFixture.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

constexpr int32_t kNodes = 3;
constexpr uint32_t kNodeEntry = 0x11223344;

class RTCommandRunQueueTest : public RTHostVIFixture {
protected:
    void SetUp() override {
        RTHostVIFixture::SetUp();
        MgErr err = 1;
        m_ds.reset(DataSpace::CreateDefault(&err, m_vi, 8, 0, m_map.get()));
        ASSERT_EQ(err, mgNoErr);
        DSHeader* const h = m_ds->Header();
        for (uint32_t& entry : m_nodes)
            entry = kNodeEntry;
        h->tableA = m_nodes;
        h->tableACount = kNodes;
        for (QElement* e : {First(), Second()}) {
            e->ds = h;
            e->owner = &m_owner;
        }
        First()->index = 1;
        Second()->index = 2;
        ASSERT_EQ(InitPrEQ(&m_rq, 1), mgNoErr);
        m_owner.runQueue = &m_rq;
        m_vi->SetDataBlock(m_ds.get());
    }
    void TearDown() override {
        while (DeQUnprotected(m_rq.runQ)) {
        }
        DisposePrEQ(&m_rq);
        if (m_vi)
            m_vi->SetDataBlock(nullptr);
        m_ds.reset();
        RTHostVIFixture::TearDown();
    }

    QElement* First() { return &m_ds->Header()->topElement; }
    QElement* Second() { return &m_ds->Header()->viEntry.element; }
    DSHeader* H() { return m_ds->Header(); }
    // The elements now on the VI's run queue, in order.
    std::vector<QElement*> Run() {
        std::vector<QElement*> out;
        while (QElement* e = DeQUnprotected(m_rq.runQ))
            out.push_back(e);
        return out;
    }
    int32_t OnElement(uint32_t op, uint32_t qeIndex) {
        wire::HTPHeader request = Request(op);
        request.Param(56) = qeIndex;
        return ErrorOf(request);
    }

    CapturedReports m_reports;
    DataServicesScope m_dataServices;
    std::unique_ptr<DSTM> m_map = MapOf({{TDRInt32(), 0}});
    OwnedDataSpace m_ds;
    uint32_t m_nodes[kNodes] = {};
    PrEQ m_rq;
    ExecContext m_owner{};
};

// The two flag bytes become the entry's first two bytes as the target
// counts them; node 0, a node past the table and a negative one are 16.
TEST_F(RTCommandRunQueueTest, NodeFlagsSetTheFirstTwoBytesOfTheNodesEntry) {
    struct Case {
        int32_t node;
        int32_t error;
    } const cases[] = {{1, 0}, {kNodes - 1, 0}, {0, 16}, {kNodes, 16}, {-1, 16}};
    for (Case const& c : cases) {
        for (uint32_t& entry : m_nodes)
            entry = kNodeEntry;
        wire::HTPHeader request = Request(kOpNodeFlag);
        request.Param(68) = static_cast<uint32_t>(c.node);
        request.Param(72) = 0xA5C30000;
        EXPECT_EQ(ErrorOf(request), c.error) << c.node;
        for (int32_t i = 0; i < kNodes; ++i)
            EXPECT_EQ(m_nodes[i], c.error == 0 && i == c.node ? 0xA5C33344u : kNodeEntry) << c.node << " " << i;
    }
}

TEST_F(RTCommandRunQueueTest, NodeFlagsWithoutAVIAre16) {
    wire::HTPHeader request = Request(kOpNodeFlag);
    request.hostChannelID = 99;
    request.Param(68) = 1;
    auto const got = Exchange(request);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header.opCode, uint32_t{kOpNodeFlagAck});
    EXPECT_EQ(got[0].header.error, 16);
}

// Only an element parked for the host is released, once.
TEST_F(RTCommandRunQueueTest, EnQRunQReleasesOnlyAParkedElement) {
    EXPECT_EQ(OnElement(kOpEnQRunQ, 1), 74);
    EXPECT_TRUE(m_reports.contains("DoEnQRunQ: element not found"));
    EXPECT_TRUE(Run().empty());
    RTParkElement(Conn(), m_ds.get(), 1);
    EXPECT_EQ(OnElement(kOpEnQRunQ, 2), 74);
    EXPECT_EQ(OnElement(kOpEnQRunQ, 1), 0);
    EXPECT_EQ(Run(), (std::vector<QElement*>{First()}));
    EXPECT_EQ(OnElement(kOpEnQRunQ, 1), 74);
    EXPECT_EQ(OnElement(kOpEnQRunQ, 0), 16);
}

// A parked element that something else queued meanwhile (a reset resumes
// its waiting elements) is answered 0 and stays queued once.
TEST_F(RTCommandRunQueueTest, EnQRunQLeavesAParkedElementQueuedMeanwhileWhereItIs) {
    RTParkElement(Conn(), m_ds.get(), 1);
    EnQRunQ(First());
    EXPECT_EQ(OnElement(kOpEnQRunQ, 1), 0);
    EXPECT_EQ(Run(), (std::vector<QElement*>{First()}));
    RTParkElement(Conn(), m_ds.get(), 2);
    EnQRunQ(Second());
    RTCloseConnection(m_protocol);
    EXPECT_EQ(Run(), (std::vector<QElement*>{Second()}));
}

// The connection's close lets a parked element go on.
TEST_F(RTCommandRunQueueTest, ClosingTheConnectionReleasesParkedElements) {
    RTParkElement(Conn(), m_ds.get(), 2);
    RTCloseConnection(m_protocol);
    EXPECT_EQ(Run(), (std::vector<QElement*>{Second()}));
}

TEST_F(RTCommandRunQueueTest, WithoutASingleSteppingQueue) {
    EXPECT_EQ(OnElement(kOpDeQSSQ, 1), 16);
    EXPECT_EQ(OnElement(kOpEnqPrEQ, 1), 74);
    EXPECT_TRUE(m_reports.contains("DoDeQSSQ: (*dsH)->ssQ == NULL"));
    EXPECT_TRUE(m_reports.contains("DoEnqPrEQ: (*dsH)->ssQ == NULL"));
    EXPECT_EQ(OnElement(kOpDeQSSQ, 9), 16);
    EXPECT_EQ(OnElement(kOpEnqPrEQ, 9), 16);
    EXPECT_EQ(DSSingleStepCount(H()), -1);
}

// An element asked for out of turn stays queued, and the one at the head
// still goes on when its turn comes.
TEST_F(RTCommandRunQueueTest, DeQSSQTakesTheHeadOnlyWhenItIsTheElementAskedFor) {
    ASSERT_EQ(DSSingleStepStop(H(), First()), mgNoErr);
    ASSERT_EQ(DSSingleStepStop(H(), Second()), mgNoErr);
    EXPECT_EQ(OnElement(kOpDeQSSQ, 2), 0);
    EXPECT_TRUE(m_reports.contains("DoDeQSSQ: deqe->qeIndex != qeIndex"));
    EXPECT_EQ(DSSingleStepCount(H()), 2);
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(OnElement(kOpDeQSSQ, 1), 0);
    EXPECT_EQ(Run(), (std::vector<QElement*>{First()}));
    EXPECT_EQ(OnElement(kOpDeQSSQ, 2), 0);
    EXPECT_EQ(Run(), (std::vector<QElement*>{Second()}));
    EXPECT_EQ(DSSingleStepCount(H()), 0);
}

TEST_F(RTCommandRunQueueTest, EnqPrEQPutsTheElementBackAtTheQueuesEnd) {
    ASSERT_EQ(DSSingleStepStop(H(), First()), mgNoErr);
    EXPECT_EQ(OnElement(kOpEnqPrEQ, 2), 0);
    EXPECT_EQ(OnElement(kOpEnqPrEQ, 2), 0) << "already queued: left where it is";
    EXPECT_EQ(DSSingleStepCount(H()), 2);
    EXPECT_EQ(DSSingleStepTakeFirst(H(), First()), 1);
    EXPECT_EQ(DSSingleStepTakeFirst(H(), Second()), 1);
}

// Resume over a VI stopped at two nodes: both go on in the order they
// stopped.
TEST_F(RTCommandRunQueueTest, EmptyingTheQueueResumesEveryStoppedElement) {
    ASSERT_EQ(DSSingleStepStop(H(), Second()), mgNoErr);
    ASSERT_EQ(DSSingleStepStop(H(), First()), mgNoErr);
    EXPECT_EQ(ErrorOf(Request(kOpEmptySSQAndEnQRunQ)), 0);
    EXPECT_EQ(Run(), (std::vector<QElement*>{Second(), First()}));
    EXPECT_EQ(DSSingleStepCount(H()), 0);
}

}  // namespace ZB_FILE_LOCAL
