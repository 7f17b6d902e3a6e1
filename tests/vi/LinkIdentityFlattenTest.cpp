// The flattened form of link identities at both layouts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"
#include "support/ZoneTest.h"
#include "vi/LinkIdentity.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

// The two versions are adjacent, so the tests stand on both sides of the change of layout.
constexpr uint32_t kCurrent = 0x08002108;
constexpr uint32_t kLongString = 0x08002107;

// No context object exists at this address. The tests pass the pointer along and compare it.
ZBContext* const kContext = reinterpret_cast<ZBContext*>(0x4000);

// A name list built from texts, passed where a CPStrList is taken.
struct NameList {
    explicit NameList(std::vector<std::string> const& segments) {
        for (std::string const& s : segments)
            EXPECT_EQ(list.Insert(PName(s), -1), mgNoErr);
    }
    // The reference points into this object. A temporary NameList written as an argument lives to
    // the end of the full call expression, which is long enough for the constructor to read it.
    operator CPStrList const&() const { return list; }
    CPStrList list;
};

std::vector<std::string> Segments(LinkIdentity const& id) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < id.GetName().Count(); ++i)
        out.push_back(FromPStr(id.GetName().Get(i)));
    return out;
}

// The bytes Flatten writes at the version after `lead` bytes already written.
Bytes Flattened(LinkIdentity const& id, uint32_t version, LinkIdentity const* base, MgErr* err = nullptr,
                int lead = 0) {
    // The third argument of the writer and the byte order must match those in Read, or the bytes
    // would not come back as they were written.
    HandleOutputBuf out(0);
    ZBDataWriter writer(&out, version, 0, kBigEndianizer);
    // Lead bytes move the write position off zero, which makes alignment padding visible in the
    // result.
    for (int i = 0; i < lead; ++i)
        writer.WriteU8(0xEE);
    MgErr const e = id.Flatten(&writer, base);
    // A caller that passes no err expects success, so a failure is recorded here instead of being
    // lost.
    if (err)
        *err = e;
    else
        EXPECT_EQ(e, mgNoErr);
    // A buffer without a handle gives an empty byte list.
    DSHandle const h = out.GetHandle(false);
    return h ? Bytes(*h, *h + DSGetHandleSize(h)) : Bytes();
}

// Reads an identity from an exact-size heap copy of the bytes, so that a
// read past the end is caught by the address sanitizer.
struct Read {
    // The reader is a local of the constructor while the copy and the identity are members, so a
    // test can look at err and id after the reader is gone.
    Read(Bytes const& bytes, uint32_t version, LinkIdentity const* base, ZBContext* context, int lead = 0)
        : copy(new uint8_t[bytes.size() ? bytes.size() : 1]) {
        std::copy(bytes.begin(), bytes.end(), copy.get());
        MemInputBuf input(copy.get(), static_cast<uint32_t>(bytes.size()));
        ZBDataReader reader(&input, version, nullptr, 0, kBigEndianizer);
        // The same lead as in Flattened has to be skipped. With another lead the reader would
        // align at other offsets than the writer did.
        for (int i = 0; i < lead; ++i)
            reader.ReadU8();
        id = LinkIdentity(&err, &reader, base, context);
    }
    std::unique_ptr<uint8_t[]> copy;
    // The start value is not mgNoErr, so a constructor that never sets the error cannot pass a
    // check for success.
    MgErr err = -1;
    LinkIdentity id;
};

Bytes operator+(Bytes a, Bytes const& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// These twelve bytes follow the names when the identity has no path.
Bytes const kNoPathRecord = {'P', 'T', 'H', '0', 0, 0, 0, 0, 0, 0, 0, 0};

using LinkIdentityFlattenTest = ZoneTest;

// One lead byte puts the current layout at offset 1. Three zeros bring the count to offset 4, the
// names fill offsets 8 to 12, and one more zero makes the end even at 14. The long string starts
// at offset 1 at once, and its length 6 is 2 bytes for "a", 3 for "bc" and 1 for the empty name
// that ends it.
TEST_F(LinkIdentityFlattenTest, LayoutsOfBothVersions) {
    LinkIdentity const id(NameList({"a", "bc"}), nullptr, nullptr, 2);
    // A count and Pascal strings between a 4-byte and a 2-byte alignment.
    EXPECT_EQ(Flattened(id, kCurrent, nullptr, nullptr, 1),
              Bytes({0xEE, 0, 0, 0, 0, 0, 0, 2, 1, 'a', 2, 'b', 'c', 0}) + kNoPathRecord);
    // One long string of Pascal strings ended by an empty one; no alignment.
    EXPECT_EQ(Flattened(id, kLongString, nullptr, nullptr, 1),
              Bytes({0xEE, 0, 0, 0, 6, 1, 'a', 2, 'b', 'c', 0}) + kNoPathRecord);
}

// The base lies at c, vis, main.vi and the path at c, vis, sub, a.vi, so the relative form is "",
// sub, a.vi, where the empty component steps up from main.vi. The empty middle name survives
// because this layout stores a count. The long string layout would end the list there.
TEST_F(LinkIdentityFlattenTest, RoundTripAtTheCurrentLayoutKeepsTheRelativePath) {
    OwnedPath const basePath = Owned(0, {"c", "vis", "main.vi"});
    OwnedPath const path = Owned(0, {"c", "vis", "sub", "a.vi"});
    LinkIdentity const base(PName("main.vi"), kContext, basePath.get(), 2);
    LinkIdentity const id(NameList({"lib.lvlib", "", "a.vi"}), nullptr, path.get(), 2);
    // Leads 0 to 3 cover each remainder of a 4-byte alignment.
    for (int lead = 0; lead < 4; ++lead) {
        Read const r(Flattened(id, kCurrent, &base, nullptr, lead), kCurrent, &base, nullptr, lead);
        ASSERT_EQ(r.err, mgNoErr) << lead;
        EXPECT_EQ(Segments(r.id), (std::vector<std::string>{"lib.lvlib", "", "a.vi"}));
        EXPECT_EQ(r.id.GetContext(), kContext) << "the base's context";
        ASSERT_NE(r.id.GetPath(), nullptr);
        EXPECT_EQ(Type(r.id.GetPath()), fRelPath);
        EXPECT_EQ(Names(r.id.GetPath()), (std::vector<std::string>{"", "sub", "a.vi"}));
    }
    // Without a base there is nothing to make the path relative to, and the context has to come
    // from the argument.
    Read const noBase(Flattened(id, kCurrent, nullptr), kCurrent, nullptr, kContext);
    ASSERT_EQ(noBase.err, mgNoErr);
    EXPECT_EQ(FPathCmp(noBase.id.GetPath(), path.get()), 0) << "absolute without a base";
    EXPECT_EQ(noBase.id.GetContext(), kContext);
}

// The bytes hold the relative path at this layout too, and it is the reader that joins it to the
// base. Reading the same bytes without a base therefore gives the relative path back.
TEST_F(LinkIdentityFlattenTest, RoundTripAtTheLongStringLayoutMakesThePathAbsolute) {
    OwnedPath const basePath = Owned(0, {"c", "vis", "main.vi"});
    OwnedPath const path = Owned(0, {"c", "vis", "sub", "a.vi"});
    LinkIdentity const base(PName("main.vi"), kContext, basePath.get(), 2);
    LinkIdentity const id(NameList({"lib.lvlib", "a.vi"}), nullptr, path.get(), 2);
    Bytes const bytes = Flattened(id, kLongString, &base);
    Read const r(bytes, kLongString, &base, nullptr);
    ASSERT_EQ(r.err, mgNoErr);
    LinkIdentity const expected(NameList({"lib.lvlib", "a.vi"}), kContext, path.get(), 2);
    // Instances are shared between equal identities, so one pointer comparison checks names,
    // context and path together.
    EXPECT_EQ(r.id.Instance(), expected.Instance()) << "the same names and path in the base's context";

    Read const relative(bytes, kLongString, nullptr, kContext);
    ASSERT_EQ(relative.err, mgNoErr);
    EXPECT_EQ(Names(relative.id.GetPath()), (std::vector<std::string>{"", "sub", "a.vi"}));
}

TEST_F(LinkIdentityFlattenTest, NeitherContextNorBaseIsRefused) {
    LinkIdentity const id(PName("a.vi"), nullptr, nullptr, 2);
    Bytes const bytes = Flattened(id, kCurrent, nullptr);
    CapturedReports reports;
    Read const r(bytes, kCurrent, nullptr, nullptr);
    EXPECT_EQ(r.err, bogusError);
    EXPECT_TRUE(r.id.IsEmpty());
    EXPECT_TRUE(reports.contains("Do not pass NULL for both context & relativeTo"));
    EXPECT_EQ(reports.last().level, kDWarn);

    reports.clear();
    MemInputBuf input(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ZBDataReader reader(&input, kCurrent, nullptr, 0, kBigEndianizer);
    // With no error pointer to fill, the constructor puts the error code in a report.
    LinkIdentity const unreported(nullptr, &reader, nullptr, nullptr);
    EXPECT_TRUE(reports.contains("Error in LinkIdentity unflatten constructor = 42"));
    EXPECT_EQ(reports.last().level, kDPrintf);
}

TEST_F(LinkIdentityFlattenTest, TruncatedInputIsRefusedAtEveryLength) {
    OwnedPath const path = Owned(1, {"", "sub", "a.vi"});
    LinkIdentity const id(NameList({"lib", "a.vi"}), nullptr, path.get(), 2);
    // The context is given, so a refusal here comes from the cut and not from a missing context.
    // The final read of the whole bytes shows that nothing else was wrong with them.
    for (uint32_t version : {kCurrent, kLongString}) {
        Bytes const whole = Flattened(id, version, nullptr);
        for (std::size_t n = 0; n < whole.size(); ++n) {
            Read const r(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(n)), version, nullptr, kContext);
            EXPECT_NE(r.err, mgNoErr) << std::hex << version << " cut at " << std::dec << n;
            EXPECT_TRUE(r.id.IsEmpty());
        }
        EXPECT_EQ(Read(whole, version, nullptr, kContext).err, mgNoErr);
    }
}

// Most cases break a single length or count. In "name beyond the text" the text is 2 bytes long
// but its name claims 5, and the path record behind it supplies enough bytes, so the name has to
// be checked against the text and not just against the remaining data.
TEST_F(LinkIdentityFlattenTest, BadCountsAndNamesAreRefused) {
    struct Case {
        char const* what;
        uint32_t version;
        Bytes bytes;
    } const cases[] = {
        {"negative count", kCurrent, Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + kNoPathRecord},
        {"count beyond the data", kCurrent, Bytes({0x7F, 0xFF, 0xFF, 0xFF, 1, 'a', 0}) + kNoPathRecord},
        {"name beyond the data", kCurrent, Bytes({0, 0, 0, 1, 9, 'a'})},
        {"name beyond the text", kLongString, Bytes({0, 0, 0, 2, 5, 'a'}) + kNoPathRecord},
        {"text beyond the data", kLongString, Bytes({0, 0, 0, 9, 1, 'a', 0})},
        {"negative text length", kLongString, Bytes({0x80, 0, 0, 0}) + kNoPathRecord},
        {"bad path record", kCurrent, Bytes({0, 0, 0, 1, 1, 'a', 'P', 'T', 'H', '1', 0, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (Case const& c : cases) {
        Read const r(c.bytes, c.version, nullptr, kContext);
        EXPECT_NE(r.err, mgNoErr) << c.what;
        EXPECT_TRUE(r.id.IsEmpty()) << c.what;
    }
    // The text is 5 bytes long and its empty name comes third, so "b" is never taken. Success also
    // shows that the reader goes on behind all 5 bytes, where the path record starts.
    Read const stops(Bytes({0, 0, 0, 5, 1, 'a', 0, 1, 'b'}) + kNoPathRecord, kLongString, nullptr, kContext);
    ASSERT_EQ(stops.err, mgNoErr);
    EXPECT_EQ(Segments(stops.id), std::vector<std::string>{"a"}) << "the empty name ends the list";
}

TEST_F(LinkIdentityFlattenTest, FailedPathCopyWritesNothing) {
    OwnedPath const path = Owned(0, {"c", "a.vi"});
    LinkIdentity const id(PName("a.vi"), nullptr, path.get(), 2);
    HandleOutputBuf out(64);
    ZBDataWriter writer(&out, kCurrent, 0, kBigEndianizer);
    // Identity, buffer and writer are made before this line, so the failing allocation falls
    // inside Flatten. No bytes written means that the path is copied before the first write, and a
    // failure leaves no half record in the output.
    MemInjectAllocFailures(1);
    MgErr const err = id.Flatten(&writer, nullptr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(err, mFullErr);
    EXPECT_EQ(out.GetBytesWritten(), 0u);
}

}  // namespace ZB_FILE_LOCAL
