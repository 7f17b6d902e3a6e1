// The debug commands' node-flag setter: the ranges of the kernel's setter,
// the remote-debug server told first, and flags of exactly 8 or 16 reaching
// every clone of a reentrant VI.
#include "diagram/calls/DSNodeDebugFlags.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/support/DataServicesScope.h"
#include "diagram/calls/DebugNotices.h"
#include "exec/dataspace/DataSpace.h"
#include "support/VITestSupport.h"
#include "typedesc/core/dstm/DSTM.h"

namespace ZB_FILE_LOCAL {

using Nodes = std::vector<uint32_t>;

// The low byte of each word takes the flags, and the different upper bytes show that the rest of
// the word survives. Nodes 1 and 3 start with flag 2, so clearing 0x02 has something to act on.
Nodes const kBefore = {0x1100, 0x2202, 0x3300, 0x4402};

// A VI with its data space and a node table of its own.
struct FlaggedVI {
    explicit FlaggedVI(unsigned char const* name) : vi(NewTestVI(name)), nodes(kBefore) {
        MgErr err = 1;
        ds = DataSpace::CreateDefault(&err, vi.get(), 8, 1024, &map);
        vi->SetDataBlock(ds);
        // The header points into the vector's own storage, so the flags written through it show up
        // in nodes. Anything that makes the vector reallocate would leave tableA dangling.
        ds->Header()->tableA = nodes.data();
        ds->Header()->tableACount = static_cast<int32_t>(nodes.size());
    }
    ~FlaggedVI() {
        vi->SetDataBlock(nullptr);
        DataSpace::Free(ds);
    }
    FlaggedVI(FlaggedVI const&) = delete;
    FlaggedVI& operator=(FlaggedVI const&) = delete;
    DSHeader* H() const { return ds->Header(); }

    // Declared before the VI and the data space pointer: the destructor body frees the data space
    // first, and the map it was built on goes last.
    DSTM map;
    std::unique_ptr<VirtualInstrument> vi;
    Nodes nodes;
    DataSpace* ds = nullptr;
};

// A reentrant VI and two clones of it.
class DSNodeDebugFlagsTest : public testing::Test {
protected:
    // Links both directions of the clone relation: each clone names its source, and the source
    // gets the list. Clones are inserted at the end, which fixes the order in which the second
    // test expects their notices.
    void SetUp() override {
        m_source.vi->SetVIFlags(VirtualInstrument::kReentrant);
        for (FlaggedVI* clone : {&m_clone1, &m_clone2}) {
            clone->vi->SetVIFlags3(VirtualInstrument::kCloneFlag);
            clone->vi->SetCloneSource(m_source.vi.get());
            m_clones->Insert(clone->vi.get(), VIList::kEnd);
        }
        m_source.vi->SetClones(m_clones.get());
    }
    // m_clones is the last member and so is destroyed first; the source must drop its pointer to
    // the list before that.
    void TearDown() override { m_source.vi->SetClones(nullptr); }

    DataServicesScope m_services;
    HookSlotsRestored m_hooks;
    FlaggedVI m_source{
        reinterpret_cast<unsigned char const*>("\x05"
                                               "re.vi")};
    FlaggedVI m_clone1{
        reinterpret_cast<unsigned char const*>("\x07"
                                               "re.vi:1")};
    FlaggedVI m_clone2{
        reinterpret_cast<unsigned char const*>("\x07"
                                               "re.vi:2")};
    std::unique_ptr<VIList> m_clones = std::make_unique<VIList>();
};

TEST_F(DSNodeDebugFlagsTest, RangesOnTheVIAndTheCloneRule) {
    struct Case {
        char const* name;
        int32_t node;
        uint8_t flags;
        int32_t set;
        Nodes vi;
        bool clonesToo;
    };
    // Node -1 means nodes 1 to 3, and node 0 keeps 0x1100 even then. Node 0 itself, the count 4
    // and -2 change nothing. Clones follow when the flags are exactly 0x08 or 0x10: 0x2202 becomes
    // 0x220A on them too, but 0x18 stays on the source.
    Case const cases[] = {
        {"every node", -1, 0x01, 1, {0x1100, 0x2203, 0x3301, 0x4403}, false},
        {"every node cleared", -1, 0x02, 0, {0x1100, 0x2200, 0x3300, 0x4400}, false},
        {"one node", 2, 0x81, 1, {0x1100, 0x2202, 0x3381, 0x4402}, false},
        {"node 0", 0, 0x08, 1, kBefore, false},
        {"the node count", 4, 0x08, 1, kBefore, false},
        {"below -1", -2, 0x08, 1, kBefore, false},
        {"flag 8 on every node", -1, 0x08, 1, {0x1100, 0x220A, 0x3308, 0x440A}, true},
        {"flag 16 on one node", 3, 0x10, 1, {0x1100, 0x2202, 0x3300, 0x4412}, true},
        {"flag 8 cleared", 1, 0x08, 0, kBefore, true},
        {"flags 8 and 16 together", -1, 0x18, 1, {0x1100, 0x221A, 0x3318, 0x441A}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        for (FlaggedVI* v : {&m_source, &m_clone1, &m_clone2}) {
            // Same length as before, so the copy goes into the storage that tableA already points
            // at.
            v->nodes = kBefore;
            // Clearing flag 8 at node 1 starts from 0x220A this way and ends at 0x2202, which is
            // why that row expects kBefore.
            if (!c.set)
                v->nodes[1] |= c.flags;  // something to clear
        }
        // Taken after the extra flag was added, so it is the right reference for clones that the
        // call must leave alone.
        Nodes const untouched = m_clone1.nodes;
        SetDSNodeDebugFlagsOfVI(m_source.H(), c.node, c.flags, c.set);
        EXPECT_EQ(m_source.nodes, c.vi);
        for (FlaggedVI* clone : {&m_clone1, &m_clone2})
            EXPECT_EQ(clone->nodes, c.clonesToo ? c.vi : untouched);
    }
}

struct Notice {
    uint32_t dsId;
    int32_t node;
    uint8_t flags;
    int32_t set;
    bool operator==(Notice const&) const = default;
};

// The notice hook is a lambda without captures, so it can record only into something global; the
// test empties it first.
std::vector<Notice> gNotices;

TEST_F(DSNodeDebugFlagsTest, TheRemoteDebugServerHearsOfEveryDataSpaceChanged) {
    gNotices.clear();
    gDiagramDebugHooks.rdNodeFlagNotice.store([](uint32_t dsId, int32_t node, uint8_t flags, int32_t set) {
        gNotices.push_back({dsId, node, flags, set});
    });
    m_source.H()->uniqueId = 71;
    m_clone1.H()->uniqueId = 72;
    m_clone2.H()->uniqueId = 73;
    SetDSNodeDebugFlagsOfVI(m_source.H(), 2, 0x10, 1);
    // Node 0 still gives a notice for the source, although the setter leaves that node's flags
    // alone. Flag 4 is not one that reaches the clones, so the total is three notices from the
    // first call and one from this.
    SetDSNodeDebugFlagsOfVI(m_source.H(), 0, 0x04, 0);
    EXPECT_EQ(gNotices, (std::vector<Notice>{{71, 2, 0x10, 1}, {72, 2, 0x10, 1}, {73, 2, 0x10, 1}, {71, 0, 0x04, 0}}));
    SetDSNodeDebugFlagsOfVI(nullptr, -1, 0x08, 1);
    EXPECT_EQ(gNotices.size(), 4u) << "no data space, no notice";
}

}  // namespace ZB_FILE_LOCAL
