// Reader and writer objects: typed getters and edits over one file or chain.

#include "support/RsrcTestSupport.h"

#include "manager/path/FlatPathRecord.h"
#include "manager/resfile/NullResFile.h"
#include "manager/resfile/RFReadWrite.h"

namespace ZB_FILE_LOCAL {

// Runs RFReader and RFReadWrite against a resource file written anew for each test, whose entries
// are partly well formed and partly damaged. The helpers build list and path data byte by byte,
// the fixture stores it in f.rsrc and opens that as m_file, and the tests read or edit through
// objects bound to it. Other tests bind a reader to nothing, to a refnum with no open file behind
// it, or to a file it opens itself, and compare the errors. Output variables often hold junk
// before a call, so that a getter that fails without clearing them is noticed.
constexpr uint32_t kA = FourCC("AAAA");
constexpr uint32_t kHelp = FourCC("HLPP");

// High byte first: BE32(5) gives the bytes 0, 0, 0, 5. The string is built from four chars, so
// zero bytes are kept.
std::string BE32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A "PTH0" record of the path, as stored.
std::string FlatPath(Path_t** p) {
    // The first call gets no buffer and just returns the size; the second fills a string of
    // exactly that size.
    std::string out(size_t(FFlattenPath(p, nullptr)), '\0');
    FFlattenPath(p, out.data());
    return out;
}

// The count is written as given and not taken from the records, so that a list can claim more
// paths than it holds.
std::string PathList(std::vector<std::string> const& records, int32_t count) {
    std::string s = BE32(uint32_t(count));
    for (std::string const& r : records) {
        s += r;
        // Pads the record to a multiple of four. The outer % 4 turns a pad of 4 into 0: a record
        // of 10 bytes gets 2, one of 12 gets none.
        s.append((4 - r.size() % 4) % 4, '\0');
    }
    return s;
}

class RsrcReader : public RsrcTest {
protected:
    void SetUp() override {
        RsrcTest::SetUp();
        m_first = Owned(0, {"c", "first"});
        m_second = Owned(0, {"c", "dir", "second.vi"});
        const std::string first = FlatPath(m_first.get());
        const std::string second = FlatPath(m_second.get());
        // Shaped like a path record, with a tag, a length word of 4 and four bytes of body, but
        // the tag is not "PTH0".
        std::string notAPath = "XXXX" + BE32(4) + std::string(4, '\0');
        // Strings 2 and 4 carry a length byte that disagrees with the resource size. The list in 5
        // is a two-byte count followed by "ab" and "c"; it needs the explicit length 7 because its
        // first byte is zero and would end a C string.
        ImageSpec s;
        // Long string lists are a count, then a length word and padded text per string. 7 promises
        // 5 bytes and holds 3, 8 has a count with all bits set, and 9 promises 0x7FFFFFF0 bytes
        // and holds one. Path 11 claims 100 bytes and has none, list 13 starts with a wrong tag,
        // and list 14 claims three paths but stores one.
        s.res = {{kRsrcTypeSTR, 1, "\x05hello"},
                 {kRsrcTypeSTR, 2, "\x09hello"},
                 {kRsrcTypeSTR, 3, ""},
                 {kRsrcTypeSTR, 4, "\x01" + std::string(300, 'L')},
                 {kRsrcTypeSTRs, 5, std::string("\0\2\2ab\1c", 7)},
                 {kRsrcTypeLSTs, 6, BE32(2) + BE32(5) + "hello" + std::string(3, '\0') + BE32(0)},
                 {kRsrcTypeLSTs, 7, BE32(2) + BE32(5) + "hel"},
                 {kRsrcTypeLSTs, 8, BE32(0xFFFFFFFF)},
                 {kRsrcTypeLSTs, 9, BE32(3) + BE32(0x7FFFFFF0) + "x"},
                 {kHelp, 10, first},
                 {kHelp, 11, "PTH0" + BE32(100)},
                 {kRsrcTypePTHs, 12, PathList({first, second}, 2)},
                 {kRsrcTypePTHs, 13, PathList({notAPath, second}, 2)},
                 {kRsrcTypePTHs, 14, PathList({first}, 3)},
                 {kA, 20, "raw", "Named"}};
        WriteFile("f.rsrc", s.Build().bytes);
        m_file = OpenFile("f.rsrc", 0);
        ASSERT_TRUE(m_file);
    }

    OwnedPath m_first;
    OwnedPath m_second;
    OwnedResFile m_file;
};

TEST_F(RsrcReader, StringsTakeTheirLengthFromTheResourceSize) {
    RFReader reader(m_file.get());
    unsigned char s[256];
    ASSERT_EQ(reader.GetString(1, s), mgNoErr);
    EXPECT_EQ(FromPStr(s), "hello");
    // The length byte says 9, but the resource has 6 bytes, so 6 - 1 = 5 characters come back.
    ASSERT_EQ(reader.GetString(2, s), mgNoErr);
    EXPECT_EQ(FromPStr(s), "hello");
    ASSERT_EQ(reader.GetString(3, s), mgNoErr);
    EXPECT_EQ(FromPStr(s), "");
    // The length byte says 1 and 300 characters follow. The result stops at 255, the most a length
    // byte can express.
    ASSERT_EQ(reader.GetString(4, s), mgNoErr);
    EXPECT_EQ(FromPStr(s), std::string(255, 'L'));
    // A stale length, so that the 0 found after the failed call must have been written by it.
    s[0] = 3;
    EXPECT_EQ(reader.GetString(99, s), rNotFound);
    EXPECT_EQ(s[0], 0);
}

TEST_F(RsrcReader, StringLists) {
    RFReader reader(m_file.get());
    unsigned char s[256];
    ASSERT_EQ(reader.GetIndString(s, 5, 1), mgNoErr);
    EXPECT_EQ(FromPStr(s), "ab");
    ASSERT_EQ(reader.GetIndString(s, 5, 2), mgNoErr);
    EXPECT_EQ(FromPStr(s), "c");
    // Indexes start at 1, so 0 and 3 lie just outside a list of two.
    for (int32_t index : {0, 3}) {
        s[0] = 1;
        EXPECT_EQ(reader.GetIndString(s, 5, index), rNotFound);
        EXPECT_EQ(s[0], 0);
    }
}

TEST_F(RsrcReader, LongStringLists) {
    RFReader reader(m_file.get());
    LStrHandle s = nullptr;
    ASSERT_EQ(reader.GetIndLString(&s, 6, 1, kRsrcTypeLSTs), mgNoErr);
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)->cnt, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>((*s)->str), 5), "hello");
    // The handle from a successful call belongs to the caller, who disposes it before s is used
    // again.
    DSDisposeHandle(reinterpret_cast<UHandle>(s));
    // To reach the second string the reader must step over the padding too: 4 bytes of count, 4 of
    // length, 5 of text and 3 of padding put it at offset 16. An empty string still gives a real
    // handle with cnt 0.
    ASSERT_EQ(reader.GetIndLString(&s, 6, 2, kRsrcTypeLSTs), mgNoErr);
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)->cnt, 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(s));
    // Refused are indexes outside 1 to 2, text longer than the resource, a count with all bits
    // set, and a missing resource. 9/2 fails because the first string's huge length has to be
    // stepped over to find the second.
    struct Case {
        int32_t id;
        int32_t index;
    } refused[] = {{6, 0}, {6, 3}, {7, 1}, {8, 1}, {9, 1}, {9, 2}, {99, 1}};
    for (Case const& c : refused) {
        SCOPED_TRACE(testing::Message() << c.id << "/" << c.index);
        // An address that is not null, so that the check below proves the getter cleared the
        // pointer. It must not be disposed.
        s = reinterpret_cast<LStrHandle>(uintptr_t(1));
        EXPECT_NE(reader.GetIndLString(&s, c.id, c.index, kRsrcTypeLSTs), mgNoErr);
        EXPECT_EQ(s, nullptr);
    }
    EXPECT_EQ(reader.GetIndLString(nullptr, 6, 1, kRsrcTypeLSTs), mgArgErr);
}

TEST_F(RsrcReader, Paths) {
    RFReader reader(m_file.get());
    Path_t** p = nullptr;
    ASSERT_EQ(reader.GetPath(kHelp, 10, &p), mgNoErr);
    EXPECT_TRUE(FPathEqual(p, m_first.get()));
    FDisposePath(p);
    p = nullptr;
    EXPECT_NE(reader.GetPath(kHelp, 11, &p), mgNoErr);
    EXPECT_EQ(p, nullptr);
    // Fetching the second path before the first shows that a lookup does not depend on an earlier
    // one.
    ASSERT_EQ(reader.GetIndPath(&p, 12, 2), mgNoErr);
    EXPECT_TRUE(FPathEqual(p, m_second.get()));
    FDisposePath(p);
    ASSERT_EQ(reader.GetIndPath(&p, 12, 1), mgNoErr);
    EXPECT_TRUE(FPathEqual(p, m_first.get()));
    FDisposePath(p);
    CapturedReports reports;
    // An index outside the count is refused silently, while damaged data is also reported. 13/2
    // names an intact path, but the walk to it passes the wrong tag of the first record. 14/2 is
    // within the count of 3, yet the data ends after one path.
    struct Case {
        int32_t id;
        int32_t index;
        bool reported;
    } refused[] = {{12, 0, false}, {12, 3, false}, {13, 1, true}, {13, 2, true}, {14, 2, true}};
    for (Case const& c : refused) {
        SCOPED_TRACE(testing::Message() << c.id << "/" << c.index);
        // Without this a report from an earlier case would satisfy the check of a later one.
        reports.clear();
        p = reinterpret_cast<Path_t**>(uintptr_t(1));
        EXPECT_EQ(reader.GetIndPath(&p, c.id, c.index), rNotFound);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(reports.contains("This doesn't contain a path resource"), c.reported);
    }
}

TEST_F(RsrcReader, RawResourcesAndHandles) {
    RFReader reader(m_file.get());
    void const* data = nullptr;
    int32_t size = 0;
    ASSERT_EQ(reader.Get(kA, 20, &data, &size), mgNoErr);
    EXPECT_EQ(std::string(static_cast<char const*>(data), size_t(size)), "raw");
    // Names match without regard to case: the resource is stored as "Named".
    ASSERT_EQ(reader.GetNamed(kA, PName("named"), &data, &size), mgNoErr);
    EXPECT_EQ(size, 3);
    // data and size still hold the result of the lookup before, so the null and zero below were
    // set by the failing call.
    EXPECT_EQ(reader.Get(kA, 21, &data, &size), rNotFound);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    UHandle h = nullptr;
    ASSERT_EQ(reader.GetNamedHandle(kA, PName("NAMED"), &h), mgNoErr);
    EXPECT_EQ(HandleText(h), "raw");
    Resource* r = nullptr;
    ASSERT_EQ(m_file->RGet(kA, 20, &r), mgNoErr);
    // The resource no longer shares the handle handed out, which is why the test may dispose it
    // without harming the file.
    EXPECT_NE(r->GetSharedDSHandle(), h);
    DSDisposeHandle(h);
    // The handle holds the resource as stored, length byte included, unlike GetString, which works
    // the length out from the size.
    ASSERT_EQ(reader.GetStringHandle(1, &h), mgNoErr);
    EXPECT_EQ(HandleText(h), "\x05hello");
    DSDisposeHandle(h);
    // A changed resource cannot be detached: it stays with the file.
    CapturedReports reports;
    ASSERT_EQ(m_file->RGet(kA, 20, &r), mgNoErr);
    ASSERT_EQ(r->RChanged(), mgNoErr);
    // h still holds the disposed handle from above; the refusal must replace it with null.
    EXPECT_EQ(reader.GetHandle(kA, 20, &h), rNotFound);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(reader.GetFile(), m_file.get());
}

TEST_F(RsrcReader, UnboundAndNamelessReaders) {
    // A reader bound to nothing answers lookups with rNotFound, as if the resource were missing,
    // and Close with fnfErr.
    RFReader unbound;
    unsigned char s[256];
    void const* data = nullptr;
    EXPECT_EQ(unbound.Get(kA, 20, &data, nullptr), rNotFound);
    EXPECT_EQ(unbound.GetString(1, s), rNotFound);
    EXPECT_EQ(unbound.GetIndString(s, 5, 1), rNotFound);
    EXPECT_EQ(unbound.Close(), fnfErr);
    EXPECT_EQ(unbound.MapToObsoleteRsrcFile(), nullptr);
    {
        CapturedReports reports;
        EXPECT_EQ(unbound.GetFile(), &gNULLResFile);
        EXPECT_TRUE(reports.contains("Uninitialized RFReader"));
        RFReadWrite writer;
        EXPECT_EQ(writer.GetFile(), &gNULLResFile);
        EXPECT_TRUE(reports.contains("Uninitialized RFReadWrite"));
    }

    // A refnum value with no open file behind it. Lookups now fail with rFNotOpen, which tells
    // this case from the unbound reader above.
    RFReader nothing(0x12345);
    LStrHandle ls = nullptr;
    Path_t** p = nullptr;
    UHandle h = nullptr;
    EXPECT_EQ(nothing.Get(kA, 20, &data, nullptr), rFNotOpen);
    EXPECT_EQ(nothing.GetHandle(kA, 20, &h), rFNotOpen);
    EXPECT_EQ(nothing.GetNamed(kA, PName("Named"), &data, nullptr), rFNotOpen);
    EXPECT_EQ(nothing.GetString(1, s), rFNotOpen);
    EXPECT_EQ(nothing.GetIndString(s, 5, 1), rFNotOpen);
    EXPECT_EQ(nothing.GetIndLString(&ls, 6, 1, kRsrcTypeLSTs), rFNotOpen);
    EXPECT_EQ(nothing.GetPath(kHelp, 10, &p), rFNotOpen);
    EXPECT_EQ(nothing.GetIndPath(&p, 12, 1), rFNotOpen);
    RFReadWrite nowhere(0x12345);
    EXPECT_EQ(nowhere.AddPtr("x", 1, kA, 1, nullptr), rFNotOpen);
    EXPECT_EQ(nowhere.Remove(kA, 1), rFNotOpen);
    EXPECT_EQ(nowhere.Update(), rFNotOpen);
}

TEST_F(RsrcReader, RefnumsForTheLifeOfTheReader) {
    RsrcFile_t* refnum = nullptr;
    {
        RFReader reader(m_file.get());
        refnum = reader.MapToObsoleteRsrcFile();
        ASSERT_TRUE(refnum);
        // Asking again returns the same refnum instead of making a second one.
        EXPECT_EQ(reader.MapToObsoleteRsrcFile(), refnum);
        UHandle h = nullptr;
        ASSERT_EQ(RGet(refnum, kA, 20, &h), mgNoErr);
        EXPECT_EQ(HandleText(h), "raw");
        // Lookup only: no file operations through it.
        int32_t count = 0;
        EXPECT_EQ(RCount(refnum, kA, &count), rFNotOpen);
        // A reader can be bound to the refnum of another reader. It is declared later and so
        // destroyed first, while the refnum is still open.
        RFReader again(RsrcRefnumValue(refnum));
        void const* data = nullptr;
        EXPECT_EQ(again.Get(kA, 20, &data, nullptr), mgNoErr);
    }
    // The refnum closed with its reader, although m_file itself is still open.
    UHandle h = nullptr;
    EXPECT_EQ(RGet(refnum, kA, 20, &h), rFNotOpen);
    {
        RFReadWrite writer(m_file.get());
        refnum = writer.MapToObsoleteRsrcFile();
        int32_t count = 0;
        // Through the refnum of a writer, file operations work as well; the count is 1 because kA
        // has just the resource 20.
        EXPECT_EQ(RCount(refnum, kA, &count), mgNoErr);
        EXPECT_EQ(count, 1);
        RFReadWrite byRefnum(RsrcRefnumValue(refnum));
        // Going through the refnum leads back to the very same file object, not to a copy.
        EXPECT_EQ(byRefnum.GetFile(), m_file.get());
    }
    EXPECT_EQ(RGet(refnum, kA, 20, &h), rFNotOpen);
}

TEST_F(RsrcReader, OpeningAndClosing) {
    // Closes the fixture's own file first, as this test opens f.rsrc by itself.
    m_file.reset();
    OwnedPath p = PathOf("f.rsrc");
    RsrcFile_t* refnum = nullptr;
    {
        RFReader reader;
        uint32_t type = 0;
        ASSERT_EQ(reader.Open(p.get(), 1, &type, nullptr), mgNoErr);
        EXPECT_EQ(type, FourCC("ZBTF"));
        refnum = reader.MapToObsoleteRsrcFile();
        unsigned char s[256];
        ASSERT_EQ(reader.GetString(1, s), mgNoErr);
        EXPECT_EQ(reader.Close(), mgNoErr);
        // After Close the reader acts like an unbound one: rNotFound, not rFNotOpen.
        EXPECT_EQ(reader.GetString(1, s), rNotFound);
        // The refnum ended with the object it named.
        UHandle h = nullptr;
        EXPECT_EQ(RGet(refnum, kA, 20, &h), rFNotOpen);
        // A closed reader can open again. The file is still open when the reader goes out of
        // scope.
        ASSERT_EQ(reader.Open(p.get(), 1, nullptr, nullptr), mgNoErr);
    }
    // A reader closing a file it did not open leaves the object to its owner.
    ASSERT_EQ(ROpenFile(p.get(), 1, &refnum, nullptr, nullptr), mgNoErr);
    {
        RFReader reader(RsrcRefnumValue(refnum));
        EXPECT_EQ(reader.Close(), mgNoErr);
    }
    // The reader's Close ended the refnum, so lookups and a further close through it both give
    // rFNotOpen.
    UHandle h = nullptr;
    EXPECT_EQ(RGet(refnum, kA, 20, &h), rFNotOpen);
    EXPECT_EQ(RCloseFile(refnum), rFNotOpen);
    EXPECT_EQ(RGet(refnum, kA, 20, &h), rFNotOpen);
}

TEST_F(RsrcReader, Writing) {
    RFReadWrite writer(m_file.get());
    // Removing a resource that does not exist counts as success.
    EXPECT_EQ(writer.Remove(kA, 99), mgNoErr);
    ASSERT_EQ(writer.AddPtr("bytes", 5, kA, 30, PName("thirty")), mgNoErr);
    UHandle mine = HandleOf(BytesOf("copied"));
    // With 0 the data is copied: the resource gets a handle of its own and the caller keeps this
    // one.
    ASSERT_EQ(writer.AddFromHandle(mine, 0, kA, 31, nullptr), mgNoErr);
    EXPECT_EQ(HandleText(mine), "copied");
    Resource* r = nullptr;
    ASSERT_EQ(m_file->RGet(kA, 31, &r), mgNoErr);
    EXPECT_NE(r->GetSharedDSHandle(), mine);
    // With 1 the resource takes over the handle itself, so from here on it belongs to the file and
    // the test does not dispose it.
    ASSERT_EQ(writer.AddFromHandle(mine, 1, kA, 32, nullptr), mgNoErr);
    ASSERT_EQ(m_file->RGet(kA, 32, &r), mgNoErr);
    EXPECT_EQ(r->GetSharedDSHandle(), mine);
    UHandle replacement = HandleOf(BytesOf("replaced"));
    ASSERT_EQ(writer.ReplaceFromHandle(replacement, 0, kA, 30, PName("again")), mgNoErr);
    // The replacement was passed with 0, so it is still the caller's to dispose; the resource must
    // keep its contents afterwards.
    DSDisposeHandle(replacement);
    EXPECT_EQ(Get(m_file.get(), kA, 30), "replaced");
    ASSERT_EQ(writer.Remove(kA, 20), mgNoErr);
    EXPECT_EQ(Get(m_file.get(), kA, 20), "<15>");
    {
        CapturedReports reports;
        EXPECT_EQ(writer.AddFromHandle(nullptr, 1, kA, 33, nullptr), bogusError);
        EXPECT_TRUE(reports.contains("Do not pass NULL to RFReadWrite::AddFromHandle"));
    }
    // Must come before the second open, which reads the file from disk and would otherwise miss
    // the edits.
    ASSERT_EQ(writer.Update(), mgNoErr);
    OwnedResFile again = OpenFile("f.rsrc", 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(Get(again.get(), kA, 30), "replaced");
    EXPECT_EQ(Get(again.get(), kA, 31), "copied");
    EXPECT_EQ(Get(again.get(), kA, 32), "copied");
    RFReader reader(again.get());
    unsigned char s[256];
    ASSERT_EQ(reader.GetString(1, s), mgNoErr);
    EXPECT_EQ(FromPStr(s), "hello");

    OwnedPath created = PathOf("created.rsrc");
    ASSERT_EQ(RFReadWrite::Create(created.get(), 0, FourCC("CCCC"), FourCC("TTTT"), 0), mgNoErr);
    // A new file without resources consists of its 32-byte header.
    EXPECT_EQ(ReadFile("created.rsrc").size(), 32u);
}

}  // namespace ZB_FILE_LOCAL
