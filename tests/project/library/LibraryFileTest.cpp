/*
 * Checks how the text of a library file is turned into a document, from the bytes up to the
 * located file. Small builders compose the text, add a lock property and append a trailer with its
 * digest; Parse then runs the reader and checks its outputs against its error code. Three results
 * recur: 0 for a text that is taken, 74 for one that the document reader refuses, and 89 when
 * trailer and protection do not agree. Later tests call the digest, hex digit and whole-file
 * helpers directly. The file size limit and the fake file's fields are shared state, so they are
 * set before each read that depends on them.
 */
#include "project/library/LibraryFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "linker/locate/XMLFileLocator.h"
#include "platform/HostRootSandbox.h"
#include "support/PathTestSupport.h"
#include "LibraryTestSupport.h"
#include "vi/LinkIdentity.h"

namespace ZB_FILE_LOCAL {

using LibraryFile = LibraryTest;

constexpr char kHexDigits[] = "0123456789abcdef";
// The second half is in upper case, so parsing it also shows that both cases of hex digit are
// taken.
constexpr char kPasswordDigest[] = "0123456789abcdef0123456789ABCDEF";

// Needs 16 bytes and writes the high half of a byte first, so 0x9A becomes "9a", in lower case.
std::string Hex(unsigned char const* bytes) {
    std::string out;
    for (int i = 0; i < 16; ++i) {
        out += kHexDigits[bytes[i] >> 4];
        out += kHexDigits[bytes[i] & 15];
    }
    return out;
}

// The digest the trailer must carry, stripped and computed here.
std::string Digest(std::string const& text) {
    // Line ends are left out of the digest, so a text keeps its digest when LF becomes CR LF or is
    // dropped.
    std::string stripped;
    for (char c : text)
        if (c != '\r' && c != '\n')
            stripped += c;
    unsigned char bytes[16];
    ComputeMD5(stripped.data(), static_cast<uint32_t>(stripped.size()), bytes);
    return Hex(bytes);
}

std::string Library(std::string const& properties) {
    return "<?xml version='1.0'?>\n<Library Type='Library' ZBVersion='8208001'>\n" + properties + "</Library>\n";
}

std::string Locked(std::string const& value) {
    return "<Property Name='QL.Lib.Locked' Type='Str'>" + value + "</Property>\n";
}

// A digest as the lock value makes the library protected: it is refused without a trailer and
// taken with a matching one.
std::string const kProtected = Library(Locked(kPasswordDigest));

// The digest covers just the text before the trailer, so nothing in that text may change
// afterwards except its line ends.
std::string Signed(std::string const& text) {
    return text + "<?sig " + Digest(text) + ">";
}

// Holds the outputs of one parse. Both pointers start null, so the destructor releases what Run
// really set, the root before its document.
struct Parsed {
    ~Parsed() {
        if (root)
            root->Release();
        if (doc)
            doc->Release();
    }
    // The parse may rewrite id, as the test of the containing library shows, so use a new Parsed
    // for an independent run.
    MgErr Run(std::string const& text) {
        return ParseLibraryText(id, reinterpret_cast<unsigned char const*>(text.data()), text.size(), &doc, &root,
                                &digest);
    }
    LinkIdentity id{PName("lib.zbl"), nullptr, nullptr, 2};
    IzbProjectData* doc = nullptr;
    IzbProjectDataItem* root = nullptr;
    MD5Digest digest;
};

MgErr Parse(std::string const& text) {
    Parsed p;
    MgErr const err = p.Run(text);
    // An error must leave both pointers null; a success must set at least one of them.
    EXPECT_EQ(err != mgNoErr, p.doc == nullptr && p.root == nullptr) << text;
    return err;
}

// The search goes on behind the inserted text. Turning "\n" into "\r\n" would otherwise find its
// own "\n" again without end. An empty from must not be passed, since it matches at every
// position.
std::string Replace(std::string text, std::string const& from, std::string const& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(LibraryFile, TrailerWindowAndDigits) {
    std::string const sig = Signed(kProtected);
    std::string const digits = Digest(kProtected);
    std::string bad = sig;
    // "<?sig " has six characters, so the first digit stands at offset 6 after the signed text.
    bad[kProtected.size() + 6] = 'z';
    bad[kProtected.size() + 7] = 'z';
    std::string spaced = sig;
    spaced[kProtected.size() + 6] = ' ';
    std::string plus = sig;
    plus[kProtected.size() + 6] = '+';
    std::string changed = sig;
    // The text ends in "</Library>\n", so this turns the "y" of the closing tag into "X".
    // Expecting 89 and not 74 shows that the digest is compared before the damaged document is
    // judged.
    changed[kProtected.size() - 3] = 'X';
    // Line ends may follow the trailer, but a space or tab may not. With 31 or 33 digits there is
    // no trailer and the document reader fails with 74; 32 characters that are not all hex digits
    // still make a trailer, which fails with 89. An unprotected library must not carry a trailer,
    // even a correct one.
    struct Case {
        char const* name;
        std::string text;
        MgErr expected;
    } const cases[] = {
        {"signed", sig, 0},
        {"CR/LF mix after the trailer", sig + "\r\n\n\r\r", 0},
        {"CR LF line ends", Signed(Replace(kProtected, "\n", "\r\n")), 0},
        {"converted to CR LF after signing", Replace(sig, "\n", "\r\n"), 0},
        {"line breaks removed after signing", Replace(sig, "\n", ""), 0},
        // Not a trailer: the whole text reaches the document reader.
        {"space after the trailer", sig + " ", 74},
        {"tab after the trailer", sig + "\t\n", 74},
        {"31 digits", kProtected + "<?sig " + digits.substr(1) + ">", 74},
        {"33 digits", kProtected + "<?sig " + digits + "0>", 74},
        {"pair zz", bad, 89},
        {"pair with a space", spaced, 89},
        {"pair with a sign", plus, 89},
        {"one byte changed before the trailer", changed, 89},
        {"only a trailer", "<?sig " + digits + ">", 74},
        {"only a trailer and line ends", "<?sig " + digits + ">\r\n", 74},
        {"empty", "", 74},
        {"unprotected, unsigned", Library(""), 0},
        {"unprotected, signed", Signed(Library("")), 89},
        {"protected, unsigned", kProtected, 89},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << c.name;
}

TEST_F(LibraryFile, DigestIsComputedWithOrWithoutTrailer) {
    Parsed p;
    // Unprotected and unsigned, so the parse succeeds, and the digest is filled although there is
    // nothing to compare it with. The added line end does not change it.
    ASSERT_EQ(p.Run(Library("") + "\r\n"), mgNoErr);
    unsigned char bytes[16];
    p.digest.Get(bytes);
    EXPECT_EQ(Hex(bytes), Digest(Library("")));
}

TEST_F(LibraryFile, DigestAgainstKnownVectors) {
    // "a\r\nb\nc\r" shrinks to "abc" and must give the same digest; a text of line ends alone
    // gives that of the empty text.
    struct Case {
        std::string text;
        char const* md5;
    } const cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"a\r\nb\nc\r", "900150983cd24fb0d6963f7d28e17f72"},
        {"\r\n\r\n", "d41d8cd98f00b204e9800998ecf8427e"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (Case const& c : cases) {
        MD5Digest d;
        ASSERT_EQ(ComputeLibraryDigest(&d, reinterpret_cast<unsigned char const*>(c.text.data()), c.text.size()),
                  mgNoErr);
        unsigned char bytes[16];
        d.Get(bytes);
        EXPECT_EQ(Hex(bytes), c.md5) << c.text;
    }
    // No text at all, without a block to allocate.
    MD5Digest empty;
    // A null pointer is accepted together with size 0, and the result equals kDefaultPassword.
    EXPECT_EQ(ComputeLibraryDigest(&empty, nullptr, 0), mgNoErr);
    EXPECT_EQ(empty, kDefaultPassword);
}

TEST_F(LibraryFile, SignatureDigitsNeedTwoHexDigitsEach) {
    auto const parse = [](std::string const& digits) {
        MD5Digest d;
        return ParseSignatureDigest(&d, reinterpret_cast<unsigned char const*>(digits.data()), digits.size());
    };
    std::string const ok(kPasswordDigest);
    EXPECT_EQ(parse(ok), mgNoErr);
    EXPECT_EQ(parse(ok.substr(1)), 89);
    EXPECT_EQ(parse(ok + "0"), 89);
    // A number reader such as strtoul would accept blanks, signs and "0x" in base 16, so these
    // pairs show that both characters must be hex digits themselves.
    for (char const* pair : {" f", "+f", "-f", "f ", "zz", "0x", "\0f"}) {
        std::string digits = ok;
        // The count of 2 carries "\0f" past its zero byte. Read as a C string it would be empty,
        // leaving 30 digits, and the refusal would then be for the length and not for the pair.
        digits.replace(4, 2, pair, 2);
        EXPECT_EQ(parse(digits), 89) << pair;
    }
    MD5Digest d;
    ASSERT_EQ(ParseSignatureDigest(&d, reinterpret_cast<unsigned char const*>(kPasswordDigest), 32), mgNoErr);
    unsigned char bytes[16];
    d.Get(bytes);
    // The upper case half was read with the same values; Hex writes it back in lower case.
    EXPECT_EQ(Hex(bytes), "0123456789abcdef0123456789abcdef");
}

TEST_F(LibraryFile, PasswordPolicyMatrix) {
    // Not protected are a missing property, the value "locked" and a leading part of it, the empty
    // value included. The comparison respects case and length, so "Locked" and "lockedx" protect.
    struct Case {
        char const* name;
        std::string properties;
        bool isProtected;
    } const cases[] = {
        {"absent", "", false},
        {"locked", Locked("locked"), false},
        {"empty", Locked(""), false},
        {"leading part", Locked("lo"), false},
        {"longer than locked", Locked("lockedx"), true},
        {"other case", Locked("Locked"), true},
        {"password digest", Locked(kPasswordDigest), true},
    };
    for (Case const& c : cases) {
        std::string const text = Library(c.properties);
        // Each text is parsed both ways because the expectations mirror each other: 89 without a
        // trailer if protected, 89 with one if not.
        EXPECT_EQ(Parse(text), c.isProtected ? 89 : 0) << c.name << " without trailer";
        EXPECT_EQ(Parse(Signed(text)), c.isProtected ? 0 : 89) << c.name << " with trailer";
    }
}

// Lists the qualified name from the outermost library to the library's own name.
std::vector<std::string> Segments(LinkIdentity const& id) {
    std::vector<std::string> out;
    CPStrList const& names = id.GetName();
    for (int32_t i = 0; i < names.Count(); ++i)
        out.push_back(FromPStr(names.Get(i)));
    return out;
}

TEST_F(LibraryFile, ContainingLibraryGivesTheQualifiedName) {
    struct Case {
        std::string properties;
        std::vector<std::string> segments;
    } const cases[] = {
        {"", {"lib.zbl"}},
        {"<Property Name='QL.Lib.ContainingLib' Type='Str'>A:B</Property>", {"A", "B", "lib.zbl"}},
        {"<Property Name='QL.Lib.ContainingLib' Type='Str'>outer.zbl</Property>", {"outer.zbl", "lib.zbl"}},
    };
    for (Case const& c : cases) {
        Parsed p;
        CPStrList names;
        // The identity starts as "Old", "lib.zbl", so the parse has to drop the old qualifier.
        // "A:B" is split at the colon and put before the last segment; without the property just
        // "lib.zbl" stays.
        ASSERT_EQ(names.Insert(PName("Old"), -1), mgNoErr);
        ASSERT_EQ(names.Insert(PName("lib.zbl"), -1), mgNoErr);
        ASSERT_EQ(p.id.SetName(names), mgNoErr);
        ASSERT_EQ(p.Run(Library(c.properties)), mgNoErr) << c.properties;
        EXPECT_EQ(Segments(p.id), c.segments) << c.properties;
    }
}

// A locator that fails with the given code.
class FailingLocator : public XMLFileLocator {
public:
    FailingLocator(LinkIdentity const& id, MgErr err) : XMLFileLocator(id, 0, nullptr), m_err(err) {}
    MgErr LocateFile() override { return m_err; }

private:
    MgErr m_err;
};

TEST_F(LibraryFile, AnyLocatorFailureIsFileNotFound) {
    // Whatever code the locator returns, the caller gets 7, and the document stays null.
    for (MgErr const err : {MgErr{7}, MgErr{43}, MgErr{1440}, MgErr{1}}) {
        Parsed p;
        FailingLocator locator(p.id, err);
        EXPECT_EQ(ReadLibraryFile(p.id, nullptr, &locator, &p.doc, &p.root, &p.digest), 7) << err;
        EXPECT_EQ(p.doc, nullptr);
    }
}

// A locator that opens the file at a fixed path.
class OpeningLocator : public XMLFileLocator {
public:
    // Keeps the path handle without owning it, so the caller's path must outlive the locator. The
    // test below declares its path first for that reason.
    OpeningLocator(LinkIdentity const& id, Path_t** path) : XMLFileLocator(id, 0, nullptr), m_path(path) {}
    // The file is opened here and handed out by GetFile, which gives null until this has
    // succeeded.
    MgErr LocateFile() override { return FMOpen(&m_file, m_path, openReadOnly, denyNeither); }
    File GetFile() override { return m_file; }

private:
    Path_t** m_path;
    File m_file = nullptr;
};

TEST_F(LibraryFile, ReadsALocatedFileWhole) {
    HostRootSandbox box;
    std::filesystem::create_directories(box.Host("/c/lib"));
    std::string const text =
        Signed(Library("<Property Name='QL.Lib.ContainingLib' Type='Str'>A:B</Property>" + Locked(kPasswordDigest)));
    // Binary mode writes the bytes as they were signed, and the line end after the trailer must be
    // tolerated when reading from disk too.
    std::ofstream(box.Host("/c/lib/lib.zbl"), std::ios::binary) << text << "\r\n";
    OwnedPath path(NewPath(0, {"c", "lib", "lib.zbl"}));
    Parsed p;
    OpeningLocator locator(p.id, path.get());
    ASSERT_EQ(ReadLibraryFile(p.id, nullptr, &locator, &p.doc, &p.root, &p.digest), mgNoErr);
    EXPECT_NE(p.doc, nullptr);
    EXPECT_NE(p.root, nullptr);
    EXPECT_EQ(Segments(p.id), (std::vector<std::string>{"A", "B", "lib.zbl"}));
}

// The operations are passed as plain functions without an object, so the fake keeps its settings
// in static fields, which the test sets again for each case.
struct FakeFile {
    static MgErr GetEOF(File, int64_t* size) {
        *size = eof;
        return mgNoErr;
    }
    static MgErr Read(File, int32_t count, int32_t* actual, void*) {
        // Reports success even when fewer bytes than asked are delivered, so the caller has to
        // compare the counts itself. The buffer is left unwritten, and the test checks sizes but
        // no contents.
        ++reads;
        *actual = count - shortBy;
        return mgNoErr;
    }
    static inline int64_t eof = 0;
    static inline int32_t shortBy = 0;
    static inline int reads = 0;
};

TEST_F(LibraryFile, WholeFileReadRefusesShortReadsAndOversizedFiles) {
    LibraryFileOps const ops{FakeFile::GetEOF, FakeFile::Read};
    // A size equal to the limit is read, one byte more is refused with 4 before a read. A size of
    // 2^33 does not fit the 32-bit count of Read and is refused even under the largest limit. An
    // empty file succeeds without a read.
    struct Case {
        char const* name;
        int64_t eof;
        int32_t shortBy;
        uint64_t limit;
        MgErr expected;
        int reads;
    } const cases[] = {
        {"whole", 100, 0, kDefaultLibraryFileSizeLimit, 0, 1},
        {"short read", 100, 1, kDefaultLibraryFileSizeLimit, 4, 1},
        {"above the limit", 11, 0, 10, 4, 0},
        {"at the limit", 10, 0, 10, 0, 1},
        {"beyond 32 bits", int64_t{1} << 33, 0, ~uint64_t{0}, 4, 0},
        {"empty", 0, 0, kDefaultLibraryFileSizeLimit, 0, 0},
    };
    for (Case const& c : cases) {
        FakeFile::eof = c.eof;
        FakeFile::shortBy = c.shortBy;
        FakeFile::reads = 0;
        SetLibraryFileSizeLimit(c.limit);
        unsigned char* data = nullptr;
        // Starts at 7 so that the empty file must really set the size to 0.
        std::size_t size = 7;
        EXPECT_EQ(ReadEntireFile(ops, nullptr, &data, &size), c.expected) << c.name;
        EXPECT_EQ(FakeFile::reads, c.reads) << c.name;
        // A block is returned exactly on success, even for the empty file, and the caller has to
        // free it.
        EXPECT_EQ(data != nullptr, c.expected == 0) << c.name;
        if (data) {
            EXPECT_EQ(size, static_cast<std::size_t>(c.eof));
            DSDisposePtr(data);
        }
    }
    // The limit outlives the test, so the default is put back for the tests that follow.
    SetLibraryFileSizeLimit(kDefaultLibraryFileSizeLimit);
}

}  // namespace ZB_FILE_LOCAL
