// The I/O and user-defined refnum bases: the reading of refnum data, tag
// refnums found again by name, the comparison, and the handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/memory/InputBuf.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/refnum/TDUserDefinedRefnumKinds.h"
#include "typedesc/support/ObjectClassTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// The last version at which VISA refnum data are four-byte placeholders that read as 0. From the
// next version on they are names, so the tests use this value and this value plus one.
constexpr uint32_t kPlaceholderVersion = 0x06001FFF;
constexpr uint32_t kBadLStrCount = 116;
// Fills the slots before a read. A slot that still holds it was never written, which a 0 could not
// show, since 0 is also the result for an empty name.
constexpr uint32_t kUnread = 0xA5A5A5A5;

// I/O refnums of image sessions (no tag) and VISA sessions (tag) as the
// kinds built on the base will be.
template <RIDoKind kKind, bool kTag>
class TestIORefnumImp final : public TDIORefnumImp {
public:
    // Takes any identity, also a null one, which the comparison test needs for its descriptor
    // without identity.
    explicit TestIORefnumImp(TDOMIdImpPtr const& rido)
        : TDIORefnumImp(rido, gNullNameImpPtr, gNullTypedefImpPtr) {}
    TestIORefnumImp() : TestIORefnumImp(TDOMIdImpPtr(new TDIOOMIdImp(kKind, "Instr"))) {}
    TDImpPtr NewInstance() const override { return TDImpPtr(new TestIORefnumImp); }
    // This answer decides how the data are read: a tag refnum is stored as a name and looked up,
    // the other kind as a plain four-byte cookie.
    bool IsRefnumTag() const override { return kTag; }
    bool IsVisaRef() const override { return kKind == 14; }
    bool IsPictraRef() const override { return kKind == 11; }
};
using TestVisaRefnumImp = TestIORefnumImp<14, true>;
using TestPictraRefnumImp = TestIORefnumImp<11, false>;

template <class Imp>
TDR Interned() {
    // The temporary pointer keeps the new descriptor alive until the end of the statement, so the
    // raw pointer is valid while CheckInTD works with it.
    return TDR(CheckInTD(TDImpPtr(new Imp).get()), 1);
}

// A four-byte length followed by the characters, without terminator or padding: "dev" takes 7
// bytes and the empty name 4. The consumed counts in the tests rest on these sizes.
Bytes Name(std::string const& s) {
    return Cat({U32(static_cast<uint32_t>(s.size())), Bytes(s.begin(), s.end())});
}

// The class data that follows a tag-flatten refnum's name.
Bytes ClassData() {
    // 26 bytes in all: 7 for each of the two names, 4 for the number and 8 for the data.
    return Cat({Name("lib"), Name("cls"), U32(7), Name("data")});
}

// The outcome of one ReadRefnums call. The error word passed to ReadData and the reader's own
// error are kept apart, because a failed name has to show in both.
struct Read {
    std::vector<uint32_t> slots;
    int32_t consumed;
    MgErr err;
    uint32_t readerErr;
};

// Reads count refnums of the type from the bytes at the version (the
// descriptor itself, which reads also with an error word set); the
// destination holds count slots and one more that must stay unread.
Read ReadRefnums(TDR const& type, Bytes const& bytes, int32_t count, uint32_t version, bool destination = true,
                 MgErr err = 77) {
    MemInputBuf in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    TDDataReader reader(&in, version, kBigEndianizer);
    // The extra slot at the end is a guard: a read that writes more than count slots changes it
    // and fails the check below. It is removed before the slots are returned.
    std::vector<uint32_t> slots(static_cast<size_t>(count) + 1, kUnread);
    // The error word goes in with the caller's value, 77 by default, so a result of 77 means that
    // ReadData left it alone.
    int32_t const consumed = type.GetTDImpPtr()->ReadData(&reader, destination ? slots.data() : nullptr, count, &err);
    EXPECT_EQ(slots.back(), kUnread);
    slots.pop_back();
    return {slots, consumed, err, static_cast<uint32_t>(reader.GetError())};
}

// Reads the name once through the type and returns the cookie it got. Reading the same name again
// through the same type gives the same cookie, which is how the tests know what to expect.
uint32_t CookieOf(TDR const& type, std::string const& name) {
    Read const r = ReadRefnums(type, Name(name), 1, kFlatTDCurrentVersion);
    EXPECT_EQ(r.err, mgNoErr);
    return r.slots.at(0);
}

using TDOMIdRefnumTest = ObjectClassTest;

TEST_F(TDOMIdRefnumTest, RefnumDataOfTheKinds) {
    TDR const visa = Interned<TestVisaRefnumImp>();
    TDR const pictra = Interned<TestPictraRefnumImp>();
    TDR const plain = TDRUserDefinedRefnum();
    TDR const tag = TDRUserDefinedTagRefnum();
    uint32_t const dev = CookieOf(visa, "dev");
    // The cookie must differ from 0, or a name that was found could not be told from an empty one
    // in the cases below.
    ASSERT_NE(dev, 0u);
    Bytes const names = Cat({Name("dev"), Name("")});
    Bytes const cookies = Cat({U32(0x12345678), U32(9)});
    // Two names take 7 + 4 = 11 bytes and two cookies 8. Placeholders are consumed like cookies,
    // but their values are dropped and the slots become 0. With count 0 nothing is consumed and
    // the error word stays 77.
    struct Case {
        char const* what;
        TDR type;
        Bytes bytes;
        int32_t count;
        uint32_t version;
        std::vector<uint32_t> slots;
        int32_t consumed;
        MgErr err;
    } const cases[] = {
        {"count 0", visa, names, 0, kFlatTDCurrentVersion, {}, 0, 77},
        {"VISA placeholders", visa, cookies, 2, kPlaceholderVersion, {0, 0}, 8, mgNoErr},
        {"VISA names", visa, names, 2, kPlaceholderVersion + 1, {dev, 0}, 11, mgNoErr},
        {"image sessions: cookies", pictra, cookies, 2, kPlaceholderVersion + 1, {0x12345678, 9}, 8, mgNoErr},
        {"plain user-defined: cookies", plain, cookies, 2, kFlatTDCurrentVersion, {0x12345678, 9}, 8, mgNoErr},
        {"tag names, any version", tag, names, 2, kPlaceholderVersion, {CookieOf(tag, "dev"), 0}, 11, mgNoErr},
        {"an empty name", tag, Name(""), 1, kFlatTDCurrentVersion, {0}, 4, mgNoErr},
    };
    for (Case const& c : cases) {
        Read const r = ReadRefnums(c.type, c.bytes, c.count, c.version);
        EXPECT_EQ(r.slots, c.slots) << c.what;
        EXPECT_EQ(r.consumed, c.consumed) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        // Without a destination the same bytes are consumed.
        Read const dropped = ReadRefnums(c.type, c.bytes, c.count, c.version, false);
        // Data that is skipped must move the reader exactly as far as data that is kept, or
        // whatever follows in the stream would be read from the wrong place.
        EXPECT_EQ(dropped.consumed, c.consumed) << c.what;
    }
    EXPECT_NE(CookieOf(tag, "dev"), dev) << "the VISA and the user-defined lists are apart";
}

TEST_F(TDOMIdRefnumTest, AFailedNameStopsTheReadingWithItsError) {
    TDR const visa = Interned<TestVisaRefnumImp>();
    TDR const flatten = TDRUserDefinedTagFlattenRefnum();
    uint32_t const dev = CookieOf(visa, "dev");
    // A name length the reader refuses: its error stays, not the look-up's 0.
    Bytes const negative = Cat({Name("dev"), U32(0xFFFFFFFF), Name("x")});
    // The first name is good and fills its slot. The second has length -1, so its slot and the
    // third stay unread.
    Read const r = ReadRefnums(visa, negative, 3, kFlatTDCurrentVersion);
    EXPECT_EQ(r.slots, std::vector<uint32_t>({dev, kUnread, kUnread}));
    EXPECT_EQ(r.err, static_cast<MgErr>(kBadLStrCount));
    EXPECT_EQ(r.readerErr, kBadLStrCount);
    // The length claims 0x200001 characters with only 16 behind it. The error is the one for a bad
    // count, with a destination and without.
    Bytes const huge = Cat({Name("dev"), U32(0x200001), Bytes(16, 'x')});
    EXPECT_EQ(ReadRefnums(visa, huge, 2, kFlatTDCurrentVersion).err, static_cast<MgErr>(kBadLStrCount));
    EXPECT_EQ(ReadRefnums(visa, huge, 2, kFlatTDCurrentVersion, false).err, static_cast<MgErr>(kBadLStrCount));
    // A look-up that fails (1: a type of no family) stops the reading.
    GetTDServices().findRefnumByName = [](LStrHandle, void*, TDR const&) -> MgErr { return mgArgErr; };
    // The failing look-up sits in the shared service table, so it serves all reads until the
    // services are installed again below.
    Read const refused = ReadRefnums(visa, Cat({Name("a"), Name("b")}), 2, kFlatTDCurrentVersion);
    EXPECT_EQ(refused.err, mgArgErr);
    EXPECT_EQ(refused.consumed, 5) << "the second name unread";
    // The slot of the refused name itself is not written either, although its 5 bytes are already
    // consumed.
    EXPECT_EQ(refused.slots, std::vector<uint32_t>({kUnread, kUnread}));
    // Has to come before the tag-flatten reads, which need a working look-up.
    InstallRefObjListServices();

    // The tag-flatten kind: names and class data, with a destination or not.
    Bytes const stream = Cat({Name("a"), ClassData(), Name(""), ClassData()});
    // The stream is 5 + 26 + 4 + 26 = 61 bytes. Class data follows the empty name too, so an empty
    // name does not end the entry here.
    Read const full = ReadRefnums(flatten, stream, 2, kFlatTDCurrentVersion);
    EXPECT_EQ(full.err, mgNoErr);
    EXPECT_EQ(full.consumed, static_cast<int32_t>(stream.size()));
    EXPECT_NE(full.slots.at(1), 0u) << "no class restores the data: a new record keeps it";
    Read const dropped = ReadRefnums(flatten, stream, 2, kFlatTDCurrentVersion, false);
    EXPECT_EQ(dropped.consumed, full.consumed);
    EXPECT_EQ(dropped.err, 77) << "untouched without a destination";
    // Class data cut short: the status stops the reading and is kept.
    Bytes const cut(stream.begin(), stream.begin() + 4 + 1 + 10);
    // The 15 bytes hold the name "a", the first class string and three of the four length bytes of
    // the second, so the data break off inside a length.
    Read const shortData = ReadRefnums(flatten, cut, 2, kFlatTDCurrentVersion);
    EXPECT_NE(shortData.err, mgNoErr);
    EXPECT_EQ(shortData.slots.at(1), kUnread);
    // A failure is written to the error word even without a destination, where a success leaves it
    // at 77.
    EXPECT_NE(ReadRefnums(flatten, cut, 2, kFlatTDCurrentVersion, false).err, 77);
}

TEST_F(TDOMIdRefnumTest, RefnumComparisonOfTheBases) {
    TDRIOOMId const base(14, "Base");
    TDRIOOMId const derived(14, "Derived");
    // The first class is registered with no owner and the second with the first as its owner. This
    // relation is what the cases with different flag words depend on.
    RegisteredClass const root(base, TDROMId());
    RegisteredClass const owned(derived, base);
    TDImpPtr const a(new TestVisaRefnumImp(base.GetTDOMIdImpPtr()));
    TDImpPtr const b(new TestVisaRefnumImp(derived.GetTDOMIdImpPtr()));
    TDImpPtr const same(new TestVisaRefnumImp(base.GetTDOMIdImpPtr()));
    TDImpPtr const none(new TestVisaRefnumImp(TDOMIdImpPtr()));
    TDImpPtr const pictra(new TestPictraRefnumImp);
    TDImpPtr const marked(new TDUserDefinedTagRefnumImp("Kind", "Marked", gNullNameImpPtr, gNullTypedefImpPtr));
    // The identity is taken from the descriptor, so that the class registered next and the second
    // descriptor use the very same object.
    TDOMIdImpPtr const markedId = static_cast<TDRefnumImp&>(*marked).GetRIDo();
    RegisteredClass const flagged(TDROMId(markedId), TDROMId(), 0, true);
    TDImpPtr const markedToo(new TDUserDefinedTagRefnumImp(markedId, gNullNameImpPtr, gNullTypedefImpPtr));
    // The counterpart to the marked pair: again two descriptors that share one identity, but with
    // a class that is not registered. It shows that the mark causes the mismatch and not the way
    // the pair is built.
    TDImpPtr const plain(new TDUserDefinedTagRefnumImp("Kind", "Plain", gNullNameImpPtr, gNullTypedefImpPtr));
    TDImpPtr const plainToo(new TDUserDefinedTagRefnumImp(static_cast<TDRefnumImp&>(*plain).GetRIDo(),
                                                          gNullNameImpPtr, gNullTypedefImpPtr));
    // The casts are unchecked, so only refnum descriptors may be passed in.
    auto cmp = [](TDImp const& x, TDImpPtr const& y, int32_t flags) {
        return static_cast<TDRefnumImp const&>(x).RefnumCmpTD(static_cast<TDRefnumImp const*>(y.get()), flags);
    };
    // A missing identity gives 0x100 on either side, while the identity comparison itself answers
    // 0x4000 when only the other one is missing. Flags 0 compare the two related classes with flag
    // word 1 and give 0x40; 0x2000 or 0x40000 switch to word 3 and give 0x10.
    struct Case {
        char const* what;
        TDImp const& x;
        TDImpPtr y;
        int32_t flags;
        int32_t result;
    } const cases[] = {
        {"the same identity", *a, same, 0, 0},
        {"this without identity", *none, a, 0, 0x100},
        {"the other without identity", *a, none, 0, 0x100},
        {"identities of other kinds", *a, pictra, 0, 0x4000},
        {"flag word 1", *a, b, 0, 0x40},
        {"flag word 3 by 0x2000", *a, b, 0x2000, 0x10},
        {"flag word 3 by 0x40000", *a, b, 0x40000, 0x10},
        {"a marked class, the same identity", *marked, markedToo, 0, 0x4000},
        {"an unmarked class, the same identity", *plain, plainToo, 0, 0},
        {"user-defined, one without identity", *marked, none, 0, 0x100},
    };
    for (Case const& c : cases)
        EXPECT_EQ(cmp(c.x, c.y, c.flags), c.result) << c.what;
}

TEST_F(TDOMIdRefnumTest, HandlesOfTheBases) {
    TDR const queue = FromFlat(Refnum(18, I32()));
    EXPECT_FALSE(TDRIORefnum(queue.GetTDImpPtr(), 1).IsEmpty()) << "the kind is not tested";
    // The user-defined handle does test what it is given and stays empty for a queue refnum,
    // unlike the I/O handle above.
    EXPECT_TRUE(TDRUDRefnum(queue.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDRIORefnum(queue.GetTDImpPtr(), 0).IsEmpty());
    TDR const tag = TDRUserDefinedTagRefnum("Kind", "Cls");
    EXPECT_FALSE(TDRUDRefnum(tag.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDWUDRefnum(tag.GetTDImpPtr(), 1).IsEmpty()) << "interned";
    // The identity, or for a null handle one of kind 0.
    TDRIOOMId const io = TDRIORefnum().GetRIDo();
    ASSERT_TRUE(io.HasRIDo());
    EXPECT_EQ(io.GetRIDoKind(), 0);
    EXPECT_FALSE(io.HasIOClass());
    // CheckIn returns the object it is called on only if that object is the interned one, so equal
    // pointers prove the interning.
    EXPECT_EQ(io.GetTDOMIdImpPtr()->CheckIn(), io.GetTDOMIdImpPtr()) << "interned";
    EXPECT_EQ(TDRIORefnum().GetRIDo().GetTDOMIdImpPtr(), io.GetTDOMIdImpPtr());
    // A writable handle must not give out the shared identity, since a change through it would
    // reach all who hold it.
    EXPECT_NE(TDWIORefnum().GetRIDo().GetTDOMIdImpPtr(), io.GetTDOMIdImpPtr()) << "private";
    EXPECT_FALSE(TDRIORefnum(queue.GetTDImpPtr(), 1).GetRIDo().HasRIDo()) << "no I/O identity";
    TDRUserDefinedRIDo const ud = TDRUDRefnum().GetRIDo();
    ASSERT_TRUE(ud.HasRIDo());
    EXPECT_EQ(ud.GetRIDoKind(), 0);
    EXPECT_FALSE(ud.HasUserDefinedKind() || ud.HasIOClass());
    // The first name is the user-defined kind and the second the class. This line reads the class
    // through the read-only handle, the next one the kind through the writable handle.
    EXPECT_STREQ(TDRUDRefnum(tag.GetTDImpPtr(), 1).GetRIDo().GetIOClass(), "Cls");
    EXPECT_STREQ(TDWUDRefnum(TDWUserDefinedTagRefnum("K", "C").GetTDImpPtr(), 1).GetRIDo().GetUserDefinedKind(), "K");
}

}  // namespace ZB_FILE_LOCAL
