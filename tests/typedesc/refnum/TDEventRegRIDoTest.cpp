// Event-registration identities: the flat and saved forms and their bounds,
// hashing, equality, ordering and comparison, and the list operations.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "support/TestThreads.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/refnum/TDEventRegRIDo.h"
#include "typedesc/refnum/TDIORIDo.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "typedesc/support/RIDoTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

TDEventRegRIDoImp const* EventReg(TDOMIdImpPtr const& id) {
    return dynamic_cast<TDEventRegRIDoImp const*>(id.get());
}

// A private identity of the records (kind, code, type).
struct Event {
    int16_t kind;
    uint32_t code;
    TDR type;
};
TDWEventRegRIDo Events(std::vector<Event> const& events) {
    TDWEventRegRIDo id;
    for (Event const& e : events)
        EXPECT_EQ(id.AddEvent(TDREventRegRIDoInfoConst(e.kind, e.code, e.type)), mgNoErr);
    return id;
}

int32_t Cmp(TDROMId const& a, TDROMId const& b, int32_t flags) {
    return a.GetTDOMIdImpPtr()->RIDoCmpCore(b.GetTDOMIdImpPtr().get(), flags);
}

// The saved body, the writer knowing the types as records 0, 1, ...
Bytes SavedParts(TDROMId const& id, std::vector<TDR> const& types = {}) {
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    for (TDR const& t : types)
        EXPECT_EQ(writer.RegisterTD(t.GetTDImpPtr()), mgNoErr);
    EXPECT_EQ(id.GetTDOMIdImpPtr()->FlattenRIDoPartsForSaving(&writer), mgNoErr);
    return HandleBytes(buf);
}

// The identity of the saved body, the reader knowing the types as records
// 0, 1, ...; *err the body's result.
TDOMIdImpPtr FromSaved(Bytes const& parts, std::vector<TDR> const& types = {}, MgErr* err = nullptr) {
    MemInputBuf in(parts.data(), static_cast<uint32_t>(parts.size()));
    TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
    for (TDR const& t : types)
        reader.AppendTD(t.GetTDImpPtr());
    if (reader.ReadI16() != 23)
        return TDOMIdImpPtr();
    TDOMIdImpPtr id = TDEventRegRIDoImp::ForSaved(23);
    MgErr const e = id->ConstructRIDo(&reader);
    if (err)
        *err = e;
    return e ? TDOMIdImpPtr() : id;
}

TEST(TDEventRegRIDoTest, TheEmptyIdentity) {
    TDREventRegRIDo const empty{TDWEventRegRIDo()};
    ASSERT_TRUE(empty.HasRIDo());
    EXPECT_EQ(FlatOfRIDo(empty, 0), Bytes({0x00, 0x17, 0x00, 0x04, 0x00, 0x00}));
    EXPECT_EQ(empty.GetFlatTDSize(0), 6);
    EXPECT_EQ(SavedParts(empty), Bytes({0x00, 0x17, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(empty.GetTDOMIdImpPtr()->GetHashValue(), 0x211u);
    TDWEventRegRIDo const other;
    EXPECT_TRUE(empty.GetTDOMIdImpPtr()->IsSameAs(*other.GetTDOMIdImpPtr()));
    EXPECT_EQ(empty.GetTDOMIdImpPtr()->CompareForSorting(other.GetTDOMIdImpPtr().get()), 0);
    for (int32_t const flags : {0, 1, 2, 3, 8, 0x2000, 0x40000, -1})
        EXPECT_EQ(Cmp(empty, other, flags), 0) << flags;
    EXPECT_EQ(empty.GetTDOMIdImpPtr()->Traverse([](TDImp*, void*) { return 1; }, nullptr, nullptr), 0);
    // Read back from both forms, and interned once.
    EXPECT_EQ(FromFlatRIDo({0x00, 0x17, 0x00, 0x04, 0x00, 0x00})->CheckIn(), empty.GetTDOMIdImpPtr());
    EXPECT_EQ(FromSaved({0x00, 0x17, 0x00, 0x00, 0x00, 0x00})->CheckIn(), empty.GetTDOMIdImpPtr());
}

TEST(TDEventRegRIDoTest, FlatAndSavedFormsCarryTheRecords) {
    TDR const i32 = FromFlat(I32());
    TDR const str = FromFlat(String());
    TDREventRegRIDo const id{Events({{1, 2, i32}, {-1, 0xA0B0C0D0, str}})};
    Bytes const flat = Cat({{0x00, 0x17}, U16(static_cast<uint32_t>(4 + 16 + I32().size() + String().size())), U16(2),
                            {0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02}, I32(),
                            {0x00, 0x08, 0xFF, 0xFF, 0xA0, 0xB0, 0xC0, 0xD0}, String()});
    EXPECT_EQ(FlatOfRIDo(id, 0), flat);
    TDOMIdImpPtr const back = FromFlatRIDo(flat);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->CheckIn(), id.GetTDOMIdImpPtr());
    // The saved body refers to the types by index.
    Bytes const saved = SavedParts(id, {i32, str});
    EXPECT_EQ(saved, Cat({{0x00, 0x17}, U32(2), {0x00, 0x01}, U32(2), U16(0), {0xFF, 0xFF}, U32(0xA0B0C0D0), U16(1)}));
    TDOMIdImpPtr const read = FromSaved(saved, {i32, str});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->CheckIn(), id.GetTDOMIdImpPtr());
    // Saved sizing counts the types it introduces to the writer.
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    ASSERT_EQ(writer.RegisterTD(i32.GetTDImpPtr()), mgNoErr);
    ASSERT_EQ(writer.RegisterTD(str.GetTDImpPtr()), mgNoErr);
    int32_t size = 0;
    EXPECT_EQ(id.GetTDOMIdImpPtr()->GetFlatSizeForSaving(&size, &writer), mgNoErr);
    EXPECT_EQ(size, static_cast<int32_t>(saved.size()));
}

TEST(TDEventRegRIDoTest, FlatCountsAndRecordWalksAreBounded) {
    Bytes const record = Cat({{0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02}, I32()});
    auto const body = [](uint32_t count, Bytes const& records, int32_t extra = 0) {
        return Cat({{0x00, 0x17}, U16(static_cast<uint32_t>(4 + records.size() + extra)), U16(count), records});
    };
    struct Case {
        char const* what;
        Bytes flat;
        bool built;
        uint32_t count;
    } const cases[] = {
        {"count 0", body(0, {}), true, 0},
        {"one record", body(1, record), true, 1},
        {"count 0x8000", body(0x8000, record), false, 0},
        {"count 0xFFFF", body(0xFFFF, record), false, 0},
        {"a count larger than the records", body(2, record), false, 0},
        {"a count far larger than the bytes", body(0x7FFF, record), false, 0},
        {"a body size past the end", body(1, record, 2), false, 0},
        {"a body size below its own words", Cat({{0x00, 0x17, 0x00, 0x02, 0x00, 0x00}}), false, 0},
        {"no count", {0x00, 0x17, 0x00, 0x02}, false, 0},
        {"a typeless record", body(1, {0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02}), false, 0},
        {"a type that does not build", body(1, Cat({{0x00, 0x08, 0, 1, 0, 0, 0, 2}, {0x00, 0x04, 0x00, 0x7E}})),
         false, 0},
        {"a type offset past the body", body(1, Cat({{0x01, 0x00, 0, 1, 0, 0, 0, 2}, I32()})), false, 0},
        {"a type size past the body", body(1, Cat({{0x00, 0x08, 0, 1, 0, 0, 0, 2}, {0x00, 0x40, 0x00, 0x03}})),
         false, 0},
        {"a record walk that stands still", body(1, Cat({{0x00, 0x00, 0, 1, 0, 0, 0, 2}, I32()})), false, 0},
    };
    for (Case const& c : cases) {
        TDOMIdImpPtr const id = FromFlatRIDo(c.flat);
        EXPECT_EQ(static_cast<bool>(id), c.built) << c.what;
        if (id) {
            EXPECT_EQ(EventReg(id)->GetEventCount(), c.count) << c.what;
        }
    }
    // The descriptor's end bounds the body too.
    Bytes const whole = body(1, record);
    EXPECT_FALSE(NewRIDoFromFlat(reinterpret_cast<unsigned short const*>(whole.data()), whole.data() + whole.size() - 1,
                                 nullptr, 0));
}

TEST(TDEventRegRIDoTest, SavedRecordsWithoutTypeEndReading) {
    TDR const i32 = FromFlat(I32());
    Bytes const one = Cat({{0x00, 0x01}, U32(2), U16(0)});
    MgErr err = mgNoErr;
    // The second record's index names no type: 42 after the first.
    TDOMIdImpPtr id = TDEventRegRIDoImp::ForSaved(23);
    Bytes const parts = Cat({U32(2), one, {0x00, 0x02}, U32(3), U16(5)});
    MemInputBuf in(parts.data(), static_cast<uint32_t>(parts.size()));
    TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
    reader.AppendTD(i32.GetTDImpPtr());
    EXPECT_EQ(id->ConstructRIDo(&reader), bogusError);
    EXPECT_EQ(EventReg(id)->GetEventCount(), 1u);
    // A count past the bytes, and a huge one, end at the input's end.
    EXPECT_FALSE(FromSaved(Cat({{0x00, 0x17}, U32(2), one}), {i32}, &err));
    EXPECT_NE(err, mgNoErr);
    EXPECT_FALSE(FromSaved(Cat({{0x00, 0x17}, U32(0xFFFFFFFF), one}), {i32}, &err));
    EXPECT_NE(err, mgNoErr);
    EXPECT_TRUE(FromSaved(Cat({{0x00, 0x17}, U32(1), one}), {i32}, &err));
}

TEST(TDEventRegRIDoTest, HashEqualityOrderAndComparison) {
    TDR const i32 = FromFlat(I32());
    TDR const str = FromFlat(String());
    TDREventRegRIDoInfoConst const record(1, 2, i32);
    TDREventRegRIDo const one(record);
    uint32_t const h = record.GetImpPtr()->GetHashValue();
    EXPECT_EQ(one.GetTDOMIdImpPtr()->GetHashValue(), TDUtilityRotateLeft(0x211 + h, 1));
    // Records that differ only in kind.
    TDWEventRegRIDo const a = Events({{1, 5, i32}, {1, 6, str}});
    TDWEventRegRIDo const b = Events({{1, 5, i32}, {4, 6, str}});
    EXPECT_EQ(Cmp(a, b, 0), 0);
    EXPECT_EQ(Cmp(a, b, 3), 0);
    EXPECT_FALSE(a.GetTDOMIdImpPtr()->IsSameAs(*b.GetTDOMIdImpPtr()));
    EXPECT_EQ(a.GetTDOMIdImpPtr()->CompareForSorting(b.GetTDOMIdImpPtr().get()), -3);
    // Counts 2 and 3.
    TDWEventRegRIDo const c = Events({{1, 5, i32}, {1, 6, str}, {1, 7, i32}});
    EXPECT_EQ(Cmp(a, c, 0), 0x40);
    EXPECT_EQ(a.GetTDOMIdImpPtr()->CompareForSorting(c.GetTDOMIdImpPtr().get()), -1);
    EXPECT_EQ(c.GetTDOMIdImpPtr()->CompareForSorting(a.GetTDOMIdImpPtr().get()), 1);
    // Reordered records.
    TDWEventRegRIDo const swapped = Events({{1, 6, str}, {1, 5, i32}});
    EXPECT_FALSE(a.GetTDOMIdImpPtr()->IsSameAs(*swapped.GetTDOMIdImpPtr()));
    EXPECT_EQ(Cmp(a, swapped, 0), 0x40);
    EXPECT_NE(a.GetTDOMIdImpPtr()->GetHashValue(), swapped.GetTDOMIdImpPtr()->GetHashValue());
    // Another type at a position: 0x40 from the coarse pass.
    EXPECT_EQ(Cmp(a, Events({{1, 5, i32}, {1, 6, i32}}), 0), 0x40);
    // Names of the types differ: alike under flag word 8, told under 0x3.
    TDWEventRegRIDo const named = Events({{1, 5, FromFlat(Named(I32(), "n"))}, {1, 6, str}});
    EXPECT_EQ(Cmp(a, named, 0), 0);
    EXPECT_NE(Cmp(a, named, 3), 0);
    EXPECT_EQ(Cmp(a, named, 3) & 0x40, 0);
    // Through RIDoCmp another kind is 0x4000.
    EXPECT_EQ(a.GetTDOMIdImpPtr()->RIDoCmp(TDRIOOMId(14, "Instr").GetTDOMIdImpPtr().get()), 0x4000);
}

TEST(TDEventRegRIDoTest, ListOperationsAndTheirBounds) {
    TDR const i32 = FromFlat(I32());
    TDREventRegRIDoInfoConst const A(1, 1, i32), B(1, 2, i32), C(1, 3, i32), D(1, 4, i32);
    TDWEventRegRIDo const id;
    ASSERT_EQ(id.AddEvent(A), mgNoErr);
    ASSERT_EQ(id.AddEvent(B), mgNoErr);
    EXPECT_EQ(id.InsertEvent(C, 2), mgNoErr) << "at the count appends";
    EXPECT_EQ(id.InsertEvent(D, 4), mgArgErr);
    EXPECT_EQ(id.SetEvent(D, 3), mgArgErr);
    EXPECT_EQ(id.RemoveEvent(3), mgArgErr);
    EXPECT_EQ(id.GetEventCount(), 3u);
    EXPECT_EQ(id.AddEvent(TDREventRegRIDoInfoConst(1, 9, TDR())), mgArgErr) << "no type";
    EXPECT_EQ(id.AddEvent(TDREventRegRIDoInfo()), mgArgErr) << "no record";
    EXPECT_EQ(id.SetEvent(TDREventRegRIDoInfoConst(1, 9, TDR()), 0), mgArgErr);
    EXPECT_EQ(id.InsertEvent(TDREventRegRIDoInfo(), 0), mgArgErr);
    ASSERT_EQ(id.RemoveEvent(0), mgNoErr);
    ASSERT_EQ(id.GetEventCount(), 2u);
    EXPECT_EQ(id.GetEvent(0).GetCode(), 2u);
    EXPECT_EQ(id.GetEvent(1).GetCode(), 3u);
    EXPECT_EQ(id.SetEvent(D, 1), mgNoErr);
    EXPECT_EQ(id.GetEvent(1).GetCode(), 4u);
    // Past the end: a record of kind 0, code 0 and no type.
    TDWEventRegRIDoInfo const past = id.GetEvent(2);
    ASSERT_TRUE(past.GetImpPtr());
    EXPECT_EQ(past.GetKind(), 0);
    EXPECT_EQ(past.GetImpPtr()->Type(), nullptr);
    TDREventRegRIDoInfoConst const roPast = TDREventRegRIDo(id).GetEvent(7);
    ASSERT_TRUE(roPast.GetImpPtr());
    EXPECT_EQ(roPast.GetCode(), 0u);
    EXPECT_EQ(id.RemoveAllEvents(), mgNoErr);
    EXPECT_EQ(id.GetEventCount(), 0u);
    // A null handle.
    TDWEventRegRIDo const none{TDOMIdImpPtr()};
    EXPECT_EQ(none.AddEvent(A), mgArgErr);
    EXPECT_EQ(none.RemoveAllEvents(), mgArgErr);
    EXPECT_EQ(none.GetEventCount(), 0u);
}

TEST(TDEventRegRIDoTest, InternedTypesAreSharedAndPrivateOnesCopied) {
    TDR const i32 = FromFlat(I32());
    TDWEventRegRIDo const id;
    // An interned type: the very record is listed, and shows later changes.
    TDWEventRegRIDoInfo const shared(1, 1, i32);
    ASSERT_EQ(id.AddEvent(shared), mgNoErr);
    EXPECT_EQ(id.GetEvent(0).GetImpPtr().get(), shared.GetImpPtr().get());
    // A private type: a copy is listed, untouched by later changes.
    TDW const priv = Private(I32());
    TDWEventRegRIDoInfo const copied(TDEventRegRIDoInfoImpPtr(new TDEventRegRIDoInfoImp(1, 2, priv.GetTDImpPtr())));
    ASSERT_EQ(id.AddEvent(copied), mgNoErr);
    ASSERT_EQ(copied.SetCode(99), mgNoErr);
    TDWEventRegRIDoInfo const got = id.GetEvent(1);
    EXPECT_EQ(got.GetCode(), 2u);
    EXPECT_NE(got.GetImpPtr().get(), copied.GetImpPtr().get());
    EXPECT_NE(id.GetEvent(1).GetImpPtr().get(), got.GetImpPtr().get()) << "a fresh copy each time";
    // Checked in, the records and their types are interned.
    TDREventRegRIDo const in(id);
    ASSERT_TRUE(in.HasRIDo());
    TDREventRegRIDoInfoConst const r = in.GetEvent(1);
    EXPECT_EQ(r.GetType(), i32);
    EXPECT_EQ(r.GetImpPtr().get(), TDREventRegRIDoInfoConst(1, 2, i32).GetImpPtr().get());
    // A clone holds private copies.
    TDWEventRegRIDo const clone(in);
    ASSERT_TRUE(clone.HasRIDo());
    EXPECT_NE(clone.GetTDOMIdImpPtr(), in.GetTDOMIdImpPtr());
    EXPECT_TRUE(clone.GetTDOMIdImpPtr()->IsSameAs(*in.GetTDOMIdImpPtr()));
    // A typeless record makes no identity.
    EXPECT_FALSE(TDREventRegRIDo(TDREventRegRIDoInfoConst(1, 1, TDR())).HasRIDo());
}

TEST(TDEventRegRIDoTest, TraversalVisitsTheRecordsTypes) {
    TDREventRegRIDo const id{Events({{1, 1, FromFlat(I32())}, {1, 2, FromFlat(String())}})};
    std::vector<int32_t> codes;
    auto const visit = [](TDImp* td, void* data) {
        static_cast<std::vector<int32_t>*>(data)->push_back(td->GetTypeCode());
        return 0;
    };
    EXPECT_EQ(id.GetTDOMIdImpPtr()->Traverse(visit, &codes, nullptr), 0);
    EXPECT_EQ(codes, std::vector<int32_t>({0x03, 0x30}));
    EXPECT_EQ(id.GetTDOMIdImpPtr()->Traverse([](TDImp*, void*) { return 5; }, nullptr, nullptr), 5);
}

TEST(TDEventRegRIDoTest, ThreadsCheckingInEqualIdentitiesEndWithOneIdentityAndOneRecord) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 100;
    std::vector<TDOMIdImp const*> identities(kThreads * kRounds, nullptr);
    std::vector<TDEventRegRIDoInfoImp const*> records(kThreads * kRounds, nullptr);
    std::vector<TDOMIdImpPtr> held(kThreads * kRounds);
    std::atomic<int> ready{0};
    RunOnThreads(kThreads, [&](int t) {
        ready.fetch_add(1);
        while (ready.load() < kThreads) {
        }
        for (int r = 0; r < kRounds; ++r) {
            // Codes shared by all threads in each round, apart from other tests.
            Bytes const flat = Cat({{0x00, 0x17}, U16(static_cast<uint32_t>(4 + 8 + I32().size())), U16(1),
                                    {0x00, 0x08, 0x00, 0x07}, U32(0x7E000000u + static_cast<uint32_t>(r)), I32()});
            TDOMIdImpPtr const interned = FromFlatRIDo(flat)->CheckIn();
            size_t const at = static_cast<size_t>(t * kRounds + r);
            held[at] = interned;
            identities[at] = interned.get();
            records[at] = EventReg(interned)->GetEvent(0).get();
        }
    });
    for (int r = 0; r < kRounds; ++r) {
        for (int t = 1; t < kThreads; ++t) {
            size_t const at = static_cast<size_t>(t * kRounds + r);
            ASSERT_EQ(identities[at], identities[static_cast<size_t>(r)]) << r;
            ASSERT_EQ(records[at], records[static_cast<size_t>(r)]) << r;
        }
    }
}

}  // namespace ZB_FILE_LOCAL
