// The VI factory and the kinds it makes.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>

#include "manager/memory/MemoryManager.h"
#include "manager/text/MD5.h"
#include "support/CapturedReports.h"
#include "support/ZoneTest.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// Builds a cluster type whose elements stand in the order of the list. A failed append is recorded
// but does not stop the loop, so callers still check that the result is not empty.
TDR PaneOf(std::initializer_list<TDR> elts) {
    TDWCluster cluster;
    for (TDR const& elt : elts)
        EXPECT_EQ(cluster.AppendEltTD(elt), mgNoErr);
    return TDR(cluster);
}

unsigned char const kName[] = "\x04" "k.vi";

// Every VI made from this has the same name, k.vi, which the report and debug texts below depend
// on.
LinkIdentity Identity(ZBContext* context = nullptr) {
    return LinkIdentity(kName, context, nullptr, LinkIdentity::kArchiveUnknown);
}

// What the factory should give for one type number. The last three answers are compared only when
// made is true, since a refused type has no object to ask.
struct KindCase {
    int16_t type;
    bool made;
    bool standard;
    bool control;
    bool facade;
};

// Every type up to 13 and the largest one.
constexpr KindCase kKinds[] = {
    {0, false, false, false, false},  {1, true, false, false, false},   {2, true, true, false, false},
    {3, false, false, false, false},  {4, true, false, false, false},   {5, false, false, false, false},
    {6, true, false, true, false},    {7, false, false, false, false},  {8, true, false, false, false},
    {9, true, false, false, false},   {10, true, true, false, false},   {11, false, false, false, false},
    {12, true, true, false, true},    {13, false, false, false, false}, {-1, false, false, false, false},
};

using VIFactoryTest = ZoneTest;

TEST_F(VIFactoryTest, MakesEachKindAndRefusesTheOthers) {
    for (KindCase const& k : kKinds) {
        SCOPED_TRACE(k.type);
        // Made afresh for each type and before the factory call, so the counts below cover this
        // one call.
        CapturedReports reports;
        std::unique_ptr<VirtualInstrument> vi(NewVIOfType(k.type, Identity()));
        // A refused type gives null and exactly one report; the count is asserted first because
        // the lines after it read the last report.
        if (!k.made) {
            EXPECT_EQ(vi, nullptr);
            ASSERT_EQ(reports.count(), 1u);
            EXPECT_EQ(reports.last().text, "bad VI type");
            EXPECT_EQ(reports.last().level, kDWarnInternal);
            EXPECT_EQ(reports.last().file, "vi/VirtualInstrument");
            continue;
        }
        ASSERT_NE(vi, nullptr);
        EXPECT_EQ(reports.count(), 0u);
        EXPECT_EQ(vi->GetVIType(), k.type);
        EXPECT_EQ(vi->IsStandardVI(), k.standard);
        EXPECT_EQ(vi->IsControlVI(), k.control);
        EXPECT_EQ(vi->IsFacadeVI(), k.facade);
        EXPECT_FALSE(vi->IsMethodVI());
        // Only type 12, the facade row, starts with a flag set; for the other kinds the whole
        // first word must be zero.
        EXPECT_EQ(vi->GetVIFlags(), k.facade ? VirtualInstrument::kReentrant : 0u);
    }
}

TEST_F(VIFactoryTest, ANewVIStartsEmpty) {
    std::unique_ptr<VirtualInstrument> vi(NewVIOfType(VirtualInstrument::kStandardVI, Identity()));
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(vi->GetFileVersion(), 0u);
    EXPECT_EQ(vi->GetPrefExecSystem(), -1);
    // The OR of the four words is zero only if each of them is zero, so one comparison covers them
    // all.
    EXPECT_EQ(vi->GetVIFlags2() | vi->GetVIFlags3() | vi->GetVIFlags4() | vi->GetVIFlags5(), 0u);
    EXPECT_EQ(vi->GetVIInstrState() | vi->GetExecState(), 0u);
    EXPECT_EQ(vi->Callers().Size() + vi->Callees().Size(), 0);
    EXPECT_EQ(vi->CloneSource(), nullptr);
    EXPECT_EQ(vi->Clones(), nullptr);
    EXPECT_EQ(vi->Instances().Count(), 0);
    // Instance numbers start at 1 even though the count starts at 0.
    EXPECT_EQ(vi->Instances().NextNumber(), 1);
    EXPECT_TRUE(vi->GetConPaneTD().IsEmpty());
    EXPECT_TRUE(vi->GetSecondTD().IsEmpty());
    EXPECT_EQ(vi->GetPurgeProtection(), 0);
    // The digest of the empty password.
    unsigned char const empty[] = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                                   0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
    EXPECT_TRUE(vi->GetPassword() == MD5Digest(empty));
    // Comparing addresses shows that both calls return a reference to the same object.
    EXPECT_EQ(&VirtualInstrument::DefaultPasswordDigest(), &VirtualInstrument::DefaultPasswordDigest());
}

TEST_F(VIFactoryTest, KindsThatCannotBeClonedReport) {
    // These are the made kinds that kKinds marks as not standard; 2, 10 and 12 are left out.
    for (int16_t type : {1, 4, 6, 8, 9}) {
        SCOPED_TRACE(type);
        std::unique_ptr<VirtualInstrument> vi(NewVIOfType(type, Identity()));
        // Created after the VI, so that only what CreateClone reports is counted.
        CapturedReports reports;
        EXPECT_EQ(vi->CreateClone(Identity(), 1), nullptr);
        ASSERT_EQ(reports.count(), 1u);
        EXPECT_EQ(reports.last().level, kDWarn);
        EXPECT_EQ(reports.last().text, "Tried to clone an unsupported VI type:k.vi");
    }
}

TEST_F(VIFactoryTest, QueriesOverTheFlagWords) {
    std::unique_ptr<VirtualInstrument> vi(NewVIOfType(VirtualInstrument::kStandardVI, Identity()));
    EXPECT_FALSE(vi->IsTemplate());
    vi->SetVIFlags2(0x20);
    EXPECT_TRUE(vi->IsTemplate());
    vi->SetVIFlags2(0x20000000);
    EXPECT_TRUE(vi->VIAutoErrorHandling());
    // The second word still holds 0x20000000 from above, so the answer turns false because of this
    // bit alone.
    vi->SetVIFlags(0x20000);
    EXPECT_FALSE(vi->VIAutoErrorHandling()) << "a subroutine VI handles no errors itself";
    vi->SetVIFlags(0);
    EXPECT_EQ(vi->IsVIIdleForCall(), 1);
    // This state stays set for the rest of the test. With it the VI is busy until kReentrant is
    // added, which makes it callable again.
    vi->SetExecState(2);
    EXPECT_EQ(vi->IsVIIdleForCall(), 0) << "running and not reentrant";
    vi->SetVIFlags(VirtualInstrument::kReentrant);
    EXPECT_EQ(vi->IsVIIdleForCall(), 1);
    // This bit outweighs the reentrant flag, which is still set: the VI is no longer idle for a
    // call.
    vi->SetVIInstrState(0x800);
    EXPECT_EQ(vi->IsVIIdleForCall(), 0);
    EXPECT_EQ(vi->IsFreeOfInstanceOwner(), 1);
    EXPECT_FALSE(vi->IsInLibraryNamespace());
    // A missing VI counts as disabled, so callers get an answer for null as well.
    EXPECT_TRUE(IsVIDisabledCore(nullptr));
    EXPECT_FALSE(IsVIDisabledCore(vi.get()));
}

TEST_F(VIFactoryTest, CallerAndCalleeIterators) {
    std::unique_ptr<VirtualInstrument> a(NewVIOfType(2, Identity()));
    std::unique_ptr<VirtualInstrument> b(NewVIOfType(2, Identity()));
    std::unique_ptr<VirtualInstrument> c(NewVIOfType(2, Identity()));
    // AddCallee returns the index it used. b goes to the end of an empty list, index 0; c is then
    // inserted at 0 and pushes b to 1, so the iterator below gives c before b.
    EXPECT_EQ(a->AddCallee(b.get(), VIList::kEnd), 0);
    EXPECT_EQ(a->AddCallee(c.get(), 0), 0);
    EXPECT_EQ(a->FindCallee(b.get()), 1);
    VirtualInstrument::CalleesIter callees(a.get());
    EXPECT_EQ(callees.CountVIs(), 2);
    EXPECT_EQ(callees.Reset(), c.get());
    EXPECT_EQ(callees.Next(), b.get());
    EXPECT_EQ(callees.Next(), nullptr);
    // Removal is by VI and not by index; a later search for c gives -1.
    a->RemoveCallee(c.get());
    EXPECT_EQ(a->FindCallee(c.get()), -1);
    // a has gained callees but nothing calls it, so the caller iterator is empty: a count of 0 and
    // null from Reset. It still knows its owner, and Kind tells the two directions apart.
    VirtualInstrument::CallersIter callers(a.get());
    EXPECT_EQ(callers.CountVIs(), 0);
    EXPECT_EQ(callers.ListOwner(), a.get());
    EXPECT_EQ(callers.Kind(), 1);
    EXPECT_EQ(callees.Kind(), 0);
    EXPECT_EQ(callers.Reset(), nullptr);
}

TEST_F(VIFactoryTest, DebugForm) {
    std::unique_ptr<VirtualInstrument> vi(NewVIOfType(2, Identity()));
    CapturedReports reports;
    DebugStream("t", 1, "", kDPrintf) << vi.get();
    // The cast gives the null a VI pointer type, so the same printing operator is chosen as for a
    // real VI.
    DebugStream("t", 2, "", kDPrintf) << static_cast<VirtualInstrument const*>(nullptr);
    auto const all = reports.all();
    ASSERT_EQ(all.size(), 2u);
    std::string const text = all[0].text;
    // The address is printed at full width, two digits per byte. With 8-byte pointers that is 16
    // digits, so the text has 16 fixed characters plus 16 digits, 32 in all.
    std::size_t const digits = 2 * sizeof(void*);
    ASSERT_EQ(text.size(), std::string("[VI \"k.vi\" (0x)]").size() + digits);
    EXPECT_EQ(text.substr(0, 14), "[VI \"k.vi\" (0x");
    // Parsed back to a number, so the check depends neither on the case of the digits nor on
    // leading zeros.
    EXPECT_EQ(std::stoull(text.substr(14, digits), nullptr, 16), reinterpret_cast<uintptr_t>(vi.get()));
    EXPECT_EQ(text.substr(14 + digits), ")]");
    EXPECT_EQ(all[1].text, "[VI \"\" (NULL)]");
}

TEST_F(VIFactoryTest, ConnectorPaneIsKeptFlat) {
    std::unique_ptr<VirtualInstrument> vi(NewVIOfType(2, Identity()));
    TDR const pane = PaneOf({TDRInt32(), TDRFloat64()});
    ASSERT_FALSE(pane.IsEmpty());
    vi->SetConPaneTD(pane);
    EXPECT_TRUE(vi->GetConPaneTD() == pane);
    ASSERT_NE(vi->GetCPTM(), nullptr);
    uint32_t const size = pane.GetFlatTDSize(0);
    // The handle must be exactly as long as the flat form; this also keeps the memcmp below within
    // both blocks.
    ASSERT_EQ(DSGetHandleSize(vi->GetCPTM()), static_cast<int32_t>(size));
    // A second flattening of the same type gives the bytes to compare with; the block object frees
    // it at the end of the test.
    ZBPtrBlock const flat(pane.NewFlatTD(0));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(std::memcmp(*vi->GetCPTM(), flat.get(), size), 0);

    CapturedReports reports;
    // Makes the next allocation fail while the same pane is set again. The earlier flat copy must
    // not survive this: GetCPTM turns null and a report says why.
    MemInjectAllocFailures(1);
    vi->SetConPaneTD(pane);
    // Switched off before the checks, so that they and the later tests allocate normally.
    MemInjectAllocFailures(0);
    EXPECT_EQ(vi->GetCPTM(), nullptr);
    EXPECT_TRUE(reports.contains("Could not flatten CPTM."));
}

}  // namespace ZB_FILE_LOCAL
