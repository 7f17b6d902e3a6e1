// Sub-type records of IVI identities: their flat and saved forms, the hash
// and its cache, interning, and records whose identity does not read.
#include <gtest/gtest.h>

#include <vector>

#include "support/CapturedReports.h"
#include "support/TestThreads.h"
#include "typedesc/refnum/TDBasicRIDo.h"
#include "typedesc/refnum/TDIVIOMId.h"
#include "typedesc/refnum/TDIVISubType.h"
#include "typedesc/support/ObjectClassTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// The flat form of the record.
Bytes FlatOfRecord(TDIVISubTypeImpPtr const& record) {
    // A size of zero or less gives an empty buffer. Cast straight to size_t, a negative one such
    // as -1 would ask the vector for a huge allocation.
    int32_t const size = record->GetFlatTDSize(kFlatTDCurrentVersion);
    Bytes out(static_cast<size_t>(size > 0 ? size : 0));
    EXPECT_TRUE(record->MakeFlatTD(out.data(), kFlatTDCurrentVersion));
    return out;
}

// Writes through a handle buffer that starts empty and returns what landed in it, so a test can
// compare the saved form byte for byte with the flat one.
Bytes SavedOfRecord(TDIVISubTypeImpPtr const& record) {
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    EXPECT_EQ(record->FlattenRIDoPartsForSaving(&writer), mgNoErr);
    return HandleBytes(buf);
}

// The record read from the saved bytes, and ConstructRIDo's result.
MgErr ReadSavedRecord(Bytes const& bytes, TDIVISubTypeImpPtr* out) {
    *out = TDIVISubTypeImpPtr(new TDIVISubTypeImp(0, TDOMIdImpPtr()));
    // The empty record is already in *out before anything is read, so a failed read leaves an
    // object there and not null. Callers must judge by the returned error.
    MemInputBuf in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    TDDataReader reader(&in, kFlatTDCurrentVersion, kBigEndianizer);
    return (*out)->ConstructRIDo(&reader);
}

// The end pointer is the only bound the read has. Bytes that do not make a whole record give a
// null pointer, unlike ReadSavedRecord, which returns an error.
TDIVISubTypeImpPtr FlatRecord(Bytes const& bytes) {
    return TDIVISubTypeImp::NewFromFlat(bytes.data(), bytes.data() + bytes.size(), nullptr, kFlatTDCurrentVersion);
}

using TDIVISubTypeTest = ObjectClassTest;

// The form is the code in two bytes, high byte first, then the identity's own form. The hash is
// the code plus the identity's hash, which for a basic identity is its kind squared: 3 + 5 * 5 =
// 28. Without identity only the sign-extended code is left, so -1 gives 0xFFFFFFFF.
TEST_F(TDIVISubTypeTest, FormsSizesAndHash) {
    struct Case {
        char const* what;
        TDIVISubTypeImpPtr record;
        Bytes form;
        uint32_t hash;
    } const cases[] = {
        {"code 3, basic identity 5", new TDIVISubTypeImp(3, TDRBasicRIDo(5u).GetTDOMIdImpPtr()), {0x00, 0x03, 0x00, 0x05},
         28},
        {"code -1 without identity", new TDIVISubTypeImp(-1, TDOMIdImpPtr()), {0xFF, 0xFF}, 0xFFFFFFFFu},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(FlatOfRecord(c.record), c.form) << c.what;
        EXPECT_EQ(SavedOfRecord(c.record), c.form) << c.what;
        EXPECT_EQ(c.record->GetHashValue(), c.hash) << c.what;
        // The size is asked with a new buffer and writer, so nothing written by SavedOfRecord can
        // count towards it: 4 bytes with the identity, 2 without.
        HandleOutputBuf buf(0);
        TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
        int32_t size = 0;
        EXPECT_EQ(c.record->GetFlatSizeForSaving(&size, &writer), mgNoErr) << c.what;
        EXPECT_EQ(size, static_cast<int32_t>(c.form.size())) << c.what;
    }
    // The record with its identity reads back from both forms.
    TDIVISubTypeImpPtr saved;
    // Only the first case can make the round trip. The second has a valid form to write, but a
    // code with no identity behind it is refused on reading.
    ASSERT_EQ(ReadSavedRecord(cases[0].form, &saved), mgNoErr);
    EXPECT_TRUE(saved->IsSameAs(*cases[0].record));
    TDIVISubTypeImpPtr const flat = FlatRecord(cases[0].form);
    ASSERT_TRUE(flat);
    EXPECT_TRUE(flat->IsSameAs(*cases[0].record));
    EXPECT_FALSE(flat->IsSameAs(*cases[1].record));
}

TEST_F(TDIVISubTypeTest, ReadOnlyHandlesShareOneRecordWritableOnesDoNot) {
    TDRBasicRIDo const five(5u);
    TDRIVISubTypeConst const a(3, five);
    TDRIVISubTypeConst const b(3, five);
    ASSERT_TRUE(a.GetTDIVISubTypeImpPtr());
    EXPECT_EQ(a.GetTDIVISubTypeImpPtr(), b.GetTDIVISubTypeImpPtr());
    // The record keeps the interned identity it was given and not an equal copy, so the pointers
    // match.
    EXPECT_EQ(a.GetRIDo().GetTDOMIdImpPtr(), five.GetTDOMIdImpPtr());
    EXPECT_EQ(a.GetCode(), 3);
    TDWIVISubType const c(3, five);
    TDWIVISubType const d(3, five);
    EXPECT_NE(c.GetTDIVISubTypeImpPtr(), d.GetTDIVISubTypeImpPtr());
    EXPECT_NE(c.GetTDIVISubTypeImpPtr(), a.GetTDIVISubTypeImpPtr());
    EXPECT_TRUE(c.GetTDIVISubTypeImpPtr()->IsSameAs(*a.GetTDIVISubTypeImpPtr()));
    // The cached hash follows a change of the code and of the identity.
    uint32_t const before = c.GetTDIVISubTypeImpPtr()->GetHashValue();
    // Asking for the hash before each change matters: it gives the record a value to cache, which
    // SetCode and SetRIDo must then drop. Without these calls a stale cache would go unnoticed.
    EXPECT_EQ(before, 28u);
    EXPECT_EQ(c.SetCode(-2), mgNoErr);
    // The identity still adds 25, so the sum is 23. After the change to kind 4 below it is -2 + 16
    // = 14.
    EXPECT_EQ(c.GetTDIVISubTypeImpPtr()->GetHashValue(), static_cast<uint32_t>(-2 + 25));
    EXPECT_EQ(c.SetRIDo(TDRBasicRIDo(4u)), mgNoErr);
    EXPECT_EQ(c.GetTDIVISubTypeImpPtr()->GetHashValue(), static_cast<uint32_t>(-2 + 16));
    // The interned record stays as it was.
    EXPECT_EQ(a.GetTDIVISubTypeImpPtr()->GetHashValue(), 28u);
}

TEST_F(TDIVISubTypeTest, NullHandles) {
    CapturedReports reports;
    TDWIVISubType const w;
    EXPECT_EQ(w.GetCode(), 0);
    EXPECT_EQ(reports.count(), 0u) << "the writable code is quiet";
    // The setters answer a missing record with an error, while the getters below give neutral
    // values: code 0 and a null identity.
    EXPECT_EQ(w.SetCode(1), bogusError);
    EXPECT_EQ(w.SetRIDo(TDRBasicRIDo(5u)), bogusError);
    TDRIVISubTypeConst const r;
    EXPECT_EQ(r.GetCode(), 0);
    EXPECT_TRUE(r.GetRIDo().IsNull());
    // The count was 0 after the writable GetCode, so the two reports come from the four calls
    // since then.
    ASSERT_EQ(reports.count(), 2u);
    EXPECT_EQ(reports.last().text, "This type descriptor has no internals!");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
}

TEST_F(TDIVISubTypeTest, RecordsWhoseIdentityDoesNotReadAreRefused) {
    TDIVISubTypeImpPtr read;
    // Kind 6 has no identity class.
    EXPECT_EQ(ReadSavedRecord({0x00, 0x03, 0x00, 0x06}, &read), mFullErr);
    EXPECT_EQ(ReadSavedRecord({0x00, 0x03}, &read), mFullErr) << "no identity after the code";
    EXPECT_FALSE(FlatRecord({0x00, 0x03, 0x00, 0x06}));
    EXPECT_FALSE(FlatRecord({0x00, 0x03})) << "no identity";
    EXPECT_FALSE(FlatRecord({0x00})) << "half a code";
    // Kind 0x0E is followed by a class name whose length byte says 5, but only one character is
    // left before the end.
    EXPECT_FALSE(FlatRecord({0x00, 0x03, 0x00, 0x0E, 0x05, 'I'})) << "the class runs past the end";
}

// Records and the IVI identities that hold them, checked in from many
// threads at once, end as one object each; the two dictionaries are never
// locked together.
TEST_F(TDIVISubTypeTest, CheckingInFromManyThreadsEndsWithOneObject) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 100;
    // Each thread writes only its own slots, t * kRounds + r, so the vectors need no lock: thread
    // 2 in round 7 uses slot 207. They are sized beforehand because growing them would move the
    // slots under the other threads.
    std::vector<TDIVISubTypeImp const*> records(kThreads * kRounds, nullptr);
    std::vector<TDOMIdImp const*> identities(kThreads * kRounds, nullptr);
    std::vector<TDRIVIOMId> held(kThreads * kRounds);
    RunOnThreads(kThreads, [&](int t) {
        for (int r = 0; r < kRounds; ++r) {
            // The codes run from 0x4000 to 0x4063, which fits int16_t, and the tests above do not
            // use them. The threads therefore race to enter a new record and do not just find an
            // old one.
            auto const code = static_cast<int16_t>(0x4000 + r);
            size_t const at = static_cast<size_t>(t * kRounds + r);
            records[at] = TDRIVISubTypeConst(code, TDRBasicRIDo(5u)).GetTDIVISubTypeImpPtr().get();
            // The writable identity is private to this round and can be changed freely. Making the
            // read-only handle from it is what checks it in, so the sub-type has to be added
            // first.
            TDWIVIOMId id("Threads");
            EXPECT_EQ(id.AddSubType(TDWIVISubType(code, TDRBasicRIDo(5u))), mgNoErr);
            held[at] = TDRIVIOMId(id);
            identities[at] = held[at].GetTDOMIdImpPtr().get();
            EXPECT_EQ(held[at].GetSubType(0).GetCode(), code);
        }
    });
    // Thread 0's entries, at index r, are the reference for the other seven threads. The raw
    // pointers are only compared here, never followed.
    for (int r = 0; r < kRounds; ++r) {
        for (int t = 1; t < kThreads; ++t) {
            size_t const at = static_cast<size_t>(t * kRounds + r);
            ASSERT_EQ(records[at], records[static_cast<size_t>(r)]) << r;
            ASSERT_EQ(identities[at], identities[static_cast<size_t>(r)]) << r;
        }
    }
}

}  // namespace ZB_FILE_LOCAL
