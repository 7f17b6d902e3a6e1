// Container refnums: comparison, clearing the ephemeral bit, the Boolean
// conversion, the saved form, and the handles of the datalog, notifier,
// queue, user-event and FIFO kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

TDContainerRefnumImp const* ContainerImp(TDR const& td) {
    return dynamic_cast<TDContainerRefnumImp const*>(td.GetTDImpPtr().get());
}

TEST(TDContainerRefnumTest, ContainerRefnumsCompareByTheirContainedTypes) {
    TDWQueueRefnum const a(Private(I32()), nullptr);
    TDWQueueRefnum const b(Private(I32()), nullptr);
    ASSERT_NE(ContainerImp(a)->GetRIDo().get(), ContainerImp(b)->GetRIDo().get());
    EXPECT_EQ(a.CmpTD(b, 0), 0);
    EXPECT_EQ(a.CmpTD(TDWQueueRefnum(FromFlat(Num(0x0A)), nullptr), 0), 0x4000);
    EXPECT_EQ(a.CmpTD(TDWNotifierRefnum(Private(I32()), nullptr), 0), 0x4000);
    TDWQueueRefnum const bare;
    EXPECT_EQ(bare.CmpTD(TDWQueueRefnum(), 0), 0x4000);
    EXPECT_EQ(bare.CmpTD(a, 0), 0x4000);
    EXPECT_EQ(bare.CmpTD(bare, 0), 0);
}

// Clearing the ephemeral bit of a private refnum never changes the interned
// types and identities it shares: a shared contained type, or a shared
// identity holding an ephemeral type, gives way to a private copy. A query
// counts the identity's types, so that a cluster replaces such a refnum too.
TEST(TDContainerRefnumTest, ClearingTheEphemeralBitLeavesSharedPartsAlone) {
    TDW ephemeral(FromFlat(I32()));
    ephemeral.EphemeralizeTD();
    TDR const shared(ephemeral);
    ASSERT_TRUE(shared.IsEphemeral());
    TDR const plain = TDRQueueRefnum(FromFlat(I32()), nullptr);
    ASSERT_FALSE(plain.IsEphemeral());
    // A shared contained type.
    TDWQueueRefnum queue;
    ASSERT_EQ(queue.SetContainedTD(shared), mgNoErr);
    EXPECT_TRUE(queue.IsEphemeral());
    EXPECT_EQ(queue.UnephemeralizeTD(), 4);
    EXPECT_TRUE(shared.IsEphemeral());
    EXPECT_FALSE(queue.IsEphemeral());
    EXPECT_EQ(TDR(queue), plain);
    // A shared identity holding the ephemeral type.
    TDRQueueRefnum const interned(shared, nullptr);
    ASSERT_TRUE(interned.IsEphemeral());
    TDWRefnum sharing(interned.GetRIDo());
    ASSERT_EQ(ContainerImp(sharing)->GetRIDo().get(), ContainerImp(interned)->GetRIDo().get());
    EXPECT_EQ(sharing.UnephemeralizeTD(), 4);
    EXPECT_NE(ContainerImp(sharing)->GetRIDo().get(), ContainerImp(interned)->GetRIDo().get());
    EXPECT_TRUE(interned.IsEphemeral());
    EXPECT_EQ(TDR(sharing), plain);
    // The interned refnum in a private cluster.
    TDWCluster cluster;
    ASSERT_EQ(cluster.AppendEltTD(interned), mgNoErr);
    EXPECT_EQ(cluster.UnephemeralizeTD(), 4);
    EXPECT_TRUE(interned.IsEphemeral());
    EXPECT_FALSE(cluster.IsEphemeral());
}

TEST(TDContainerRefnumTest, ADataLogConvertsTheBooleansOfAPrivateRecordTypeOnly) {
    TDR const old = FromFlat(Desc(0x20));
    TDWDataLogRefnum const datalog(old);
    TDImpPtr td = datalog.GetTDImpPtr();
    ASSERT_TRUE(td);
    // The record type is shared as interned: it stays as it is.
    CapturedReports reports;
    EXPECT_EQ(ConvertBooleanTDs(td, 0), 0);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "What are you doing?  This TDImpPtr is readonly!");
    EXPECT_EQ(ContainerImp(datalog)->GetContainedTD(), old.GetTDImpPtr());
    EXPECT_EQ(old.GetTypeCode(), 0x20);
    // A private record type is converted in the refnum's own identity.
    ASSERT_EQ(datalog.SetContainedTD(Private(Named(Desc(0x20), "b"))), mgNoErr);
    TDOMIdImpPtr const rido = ContainerImp(datalog)->GetRIDo();
    EXPECT_EQ(ConvertBooleanTDs(td, 0), 1);
    EXPECT_EQ(td, datalog.GetTDImpPtr());
    EXPECT_EQ(ContainerImp(datalog)->GetRIDo(), rido);
    EXPECT_EQ(FlatOf(datalog), Refnum(1, Named(Bool(), "b")));
    EXPECT_EQ(ConvertBooleanTDs(td, 1), 1);
    EXPECT_EQ(FlatOf(datalog), Refnum(1, Named(Desc(0x20), "b")));
    EXPECT_EQ(reports.count(), 1u);
}

TEST(TDContainerRefnumTest, FlatAndSavedFormsCarryTheContainedType) {
    Bytes const flat = Refnum(18, I32());
    TDR const read = FromFlat(flat);
    ASSERT_NE(dynamic_cast<TDQueueRefnumImp const*>(read.GetTDImpPtr().get()), nullptr);
    EXPECT_EQ(TDRQueueRefnum(read.GetTDImpPtr(), 1).GetContainedTD(), FromFlat(I32()));
    EXPECT_EQ(FlatOf(read), flat);
    EXPECT_EQ(read, TDRQueueRefnum(FromFlat(I32()), nullptr));
    // From a flat identity and from an identity handle.
    Bytes const rido = Cat({{0x00, 0x11}, I32()});
    TDImpPtr const notifier = ConstructRefnumFromRIDo(rido.data(), rido.data() + rido.size(), nullptr, 0);
    EXPECT_NE(dynamic_cast<TDNotifierRefnumImp const*>(notifier.get()), nullptr);
    TDImpPtr const datalog = ConstructRefnumFromTDROMId(TDRContainerRIDo(1, FromFlat(I32())));
    EXPECT_NE(dynamic_cast<TDDataLogRefnumImp const*>(datalog.get()), nullptr);
    // The saved form: the element's record, then the refnum's.
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, 0x08208002, kBigEndianizer);
    ASSERT_EQ(read.FlattenTDForSaving(&writer, nullptr), mgNoErr);
    EXPECT_EQ(writer.FindTDIndex(FromFlat(I32()).GetTDImpPtr().get()), 0);
    EXPECT_EQ(writer.FindTDIndex(read.GetTDImpPtr().get()), 1);
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(SavedOf({read}), &back), mgNoErr);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], read);
    // Sizing for saving agrees with writing.
    HandleOutputBuf sized(0);
    TDDataWriter sizing(&sized, 0x08208002, kBigEndianizer);
    int32_t size = 0;
    ASSERT_EQ(read.GetTDImpPtr()->GetFlatSizeForSaving(&size, &sizing, nullptr), mgNoErr);
    EXPECT_EQ(size, static_cast<int32_t>(HandleBytes(buf).size()));
}

// The handle cases every container kind shares, its handles R and W.
template <class R, class W>
void CheckHandles(uint16_t kind, bool subType) {
    SCOPED_TRACE(kind);
    R const r1, r2;
    ASSERT_FALSE(r1.IsEmpty());
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(r1.GetRIDoKind(), kind);
    EXPECT_TRUE(r1.GetContainedTD().IsEmpty());
    EXPECT_EQ(r1.GetTDImpPtr()->IsRefnumWithSubType(), subType);
    EXPECT_TRUE(r1.GetTDImpPtr()->IsContainerRef());
    W const w1, w2;
    EXPECT_FALSE(w1 == w2);
    // Narrowing: the state, the kind, the flag.
    EXPECT_EQ(R(r1.GetTDImpPtr(), 1), r1);
    EXPECT_TRUE(R(w1.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(W(r1.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(R(r1.GetTDImpPtr(), 0).IsEmpty());
    EXPECT_TRUE(R(TDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(R(FromFlat(Cluster({I32()})).GetTDImpPtr(), 1).IsEmpty());
    TDR const other = FromFlat(Refnum(kind == 17 ? 18 : 17));
    EXPECT_TRUE(R(other.GetTDImpPtr(), 1).IsEmpty());
    // NewInstance drops the element type; Clone then CheckIn gives the interned one back.
    TDR const typed = FromFlat(Refnum(kind, I32()));
    ASSERT_FALSE(typed.IsEmpty());
    TDImpPtr const blank = typed.GetTDImpPtr()->NewInstance();
    EXPECT_EQ(blank->GetRIDoKind(), kind);
    EXPECT_FALSE(blank->IsCheckedIn());
    EXPECT_EQ(CheckInTD(blank.get()), r1.GetTDImpPtr());
    R const held(typed.GetTDImpPtr(), 1);
    W const clone = held.Clone();
    ASSERT_FALSE(clone.IsEmpty());
    EXPECT_NE(clone.GetTDImpPtr(), held.GetTDImpPtr());
    EXPECT_EQ(clone.CheckIn(), held);
    EXPECT_TRUE(R(TDImpPtr(), 1).Clone().IsEmpty());
    EXPECT_TRUE(W(TDImpPtr(), 1).CheckIn().IsEmpty());
    // The writable handle sets the element type; 1 for none.
    EXPECT_EQ(w1.SetContainedTD(TDR()), mgArgErr);
    EXPECT_EQ(w1.SetContainedTD(FromFlat(I32())), mgNoErr);
    EXPECT_EQ(w1.CheckIn(), held);
    EXPECT_TRUE(w1.GetContainedTD().IsEmpty()) << "the element type is interned";
    EXPECT_EQ(W().SetContainedTD(TDR()), mgArgErr);
    EXPECT_EQ(TDWContainerRefnum().SetContainedTD(FromFlat(I32())), bogusError);
}

TEST(TDContainerRefnumKindsTest, EveryKindSharesTheHandleCases) {
    CheckHandles<TDRDataLogRefnum, TDWDataLogRefnum>(1, false);
    CheckHandles<TDRNotifierRefnum, TDWNotifierRefnum>(17, true);
    CheckHandles<TDRQueueRefnum, TDWQueueRefnum>(18, true);
    CheckHandles<TDRUserEventRefnum, TDWUserEventRefnum>(25, true);
    CheckHandles<TDRFIFORefnum, TDWFIFORefnum>(33, true);
}

TEST(TDContainerRefnumKindsTest, NamesElementsAndFlatForms) {
    TDR const int32 = FromFlat(I32());
    // Read-only: an empty name is none; writable: an empty name.
    EXPECT_EQ(TDRNotifierRefnum(int32, nullptr), TDRNotifierRefnum(int32, U("")));
    EXPECT_FALSE(TDRNotifierRefnum(int32, U("")).HasName());
    EXPECT_TRUE(TDWNotifierRefnum(int32, U("")).HasName());
    EXPECT_FALSE(TDWNotifierRefnum(int32, nullptr).HasName());
    EXPECT_TRUE(TDRFIFORefnum(int32, U("FIFO Refnum")).HasName());
    EXPECT_EQ(TDRQueueRefnum(int32, U("q")).GetContainedTD(), int32);
    // Element-type constructors: datalog and user event.
    EXPECT_EQ(TDRDataLogRefnum(int32), TDRDataLogRefnum(int32));
    EXPECT_FALSE(TDRDataLogRefnum(int32) == TDRDataLogRefnum(FromFlat(Num(0x0A))));
    EXPECT_EQ(TDRUserEventRefnum(int32).GetContainedTD(), int32);
    // Flat forms behind wrappers, of the kind only.
    Bytes wrapped = Typedef(Typedef(Refnum(1, I32()), 3, "a.ctl"), 4, "b.ctl");
    EXPECT_FALSE(TDRDataLogRefnum(It(wrapped), nullptr, 0).IsEmpty());
    EXPECT_FALSE(TDWDataLogRefnum(It(wrapped), nullptr, 0).IsEmpty());
    Bytes notifier = Refnum(17, I32());
    EXPECT_TRUE(TDRDataLogRefnum(It(notifier), nullptr, 0).IsEmpty());
    EXPECT_TRUE(TDRUserEventRefnum(It(notifier), nullptr, 0).IsEmpty());
    EXPECT_FALSE(TDRNotifierRefnum(It(notifier), nullptr, 0).IsEmpty());
    Bytes userEvent = Refnum(25, I32());
    EXPECT_FALSE(TDRUserEventRefnum(It(userEvent), nullptr, 0).IsEmpty());
    Bytes cluster = Cluster({I32()});
    EXPECT_TRUE(TDRDataLogRefnum(It(cluster), nullptr, 0).IsEmpty());
    static_assert(!std::is_constructible_v<TDRFIFORefnum, TDIter, ZBContext*, uint32_t>);
    static_assert(!std::is_constructible_v<TDRUserEventRefnum, TDR, unsigned char const*>);
    static_assert(!std::is_constructible_v<TDRQueueRefnum, TDR>);
    // The datalog's file type: its record type decides; none without an identity.
    EXPECT_TRUE(TDRDataLogRefnum(int32).GetTDImpPtr()->IsDataLogFileRefType());
    EXPECT_FALSE(TDRDataLogRefnum().GetTDImpPtr()->IsDataLogFileRefType());
    EXPECT_FALSE(TDRQueueRefnum(int32, nullptr).GetTDImpPtr()->IsDataLogFileRefType());
    TDImpPtr const bare(new TDDataLogRefnumImp(TDOMIdImpPtr(), gNullNameImpPtr, gNullTypedefImpPtr));
    EXPECT_FALSE(bare->IsDataLogFileRefType());
    EXPECT_FALSE(bare->IsRefnumWithSubType());
}

}  // namespace ZB_FILE_LOCAL
