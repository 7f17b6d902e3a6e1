// Exact comparison results of every string shape.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "manager/text/StringLStr.h"
#include "manager/text/ZbString.h"

namespace ZB_FILE_LOCAL {

// Pascal, long and handle forms of one text, in storage that outlives a case.
class Text {
public:
    // The long form is kept in int32_t units so that the count at its start is aligned. The size
    // covers four count bytes plus the text and rounds up: for "abc", (4 + 3) / 4 + 1 gives 2
    // units, or 8 bytes for the 7 needed. The text must stay within 255 bytes, since its length
    // also has to fit the Pascal length byte.
    explicit Text(std::string const& s)
        : m_bytes(s), m_pstr(1 + s.size()), m_lstr((sizeof(int32_t) + s.size()) / 4 + 1) {
        m_pstr[0] = static_cast<unsigned char>(s.size());
        std::memcpy(m_pstr.data() + 1, s.data(), s.size());
        Lstr()->cnt = static_cast<int32_t>(s.size());
        std::memcpy(Lstr()->str, s.data(), s.size());
        // A handle is a pointer to a master pointer, and this member plays that part. H() hands
        // out its address, so the object must stay where it is while a handle is in use.
        m_master = Lstr();
    }
    char const* C() const { return m_bytes.c_str(); }
    ConstPStr P() const { return m_pstr.data(); }
    LStr* Lstr() { return reinterpret_cast<LStr*>(m_lstr.data()); }
    LStrHandle H() { return &m_master; }
    // Used with an explicit length, so the comparison cannot lean on a terminator.
    void const* Ptr() const { return m_bytes.data(); }
    int32_t Len() const { return static_cast<int32_t>(m_bytes.size()); }

private:
    std::string m_bytes;
    std::vector<unsigned char> m_pstr;
    std::vector<int32_t> m_lstr;
    LStr* m_master = nullptr;
};

struct Case {
    char const* what;
    // The call is stored and run later by the loop, which lets functions with different parameter
    // types share one table.
    std::function<int32_t()> compare;
    int32_t expected;
};

TEST(StringCompareTest, ResultsAreExactValues) {
    // Static storage lets the lambdas in the table name these objects without capturing them. The
    // text with a NUL inside is built with its length, 3, because the literal alone would end at
    // the NUL.
    static Text abc("abc"), abd("abd"), ab("ab"), empty(""), x("x"), ABC("ABC"), aBd("aBd"), high("a\xC8"),
        low("a\x10"), nul(std::string("a\0c", 3)), zz("zz");
    // These two are ordinary locals, so the lambdas that use them have to capture them by value.
    LStr* const none = nullptr;
    LStrHandle const noHandle = nullptr;
    // The results are pinned by value, not just by sign, and the families differ at the end of a
    // text. For "ab" against "abc", StrCmp gives -'c', or -99, PStrCmp gives -1, and LHStrCmp
    // gives the length difference when one side is empty: 0 - 3 = -3.
    std::vector<Case> const cases = {
        // C strings: the first differing bytes, or -b's byte / 1 at the end.
        {"StrCmp abc abd", [] { return StrCmp(abc.C(), abd.C()); }, -1},
        {"StrCmp abc ab", [] { return StrCmp(abc.C(), ab.C()); }, 1},
        {"StrCmp ab abc", [] { return StrCmp(ab.C(), abc.C()); }, -'c'},
        {"StrCmp equal", [] { return StrCmp(abc.C(), abc.C()); }, 0},
        {"StrCmp unsigned bytes", [] { return StrCmp(high.C(), low.C()); }, 0xC8 - 0x10},
        {"StrCmp empty x", [] { return StrCmp(empty.C(), x.C()); }, -'x'},
        {"StrNCmp within n", [] { return StrNCmp(abc.C(), abd.C(), 2); }, 0},
        {"StrNCmp n 0", [] { return StrNCmp(abc.C(), x.C(), 0); }, 0},
        {"StrNCmp ab abc", [] { return StrNCmp(ab.C(), abc.C(), 5); }, -'c'},
        {"StrNCmp abc ab", [] { return StrNCmp(abc.C(), ab.C(), 5); }, 1},
        {"StrCaseCmp abc ab (NUL is a byte)", [] { return StrCaseCmp(abc.C(), ab.C()); }, 'c'},
        {"StrCaseCmp ab abc", [] { return StrCaseCmp(ab.C(), abc.C()); }, -'c'},
        {"StrCaseCmp ABC abc", [] { return StrCaseCmp(ABC.C(), abc.C()); }, 0},
        {"StrCaseCmp ABC abd lower-cased", [] { return StrCaseCmp(ABC.C(), abd.C()); }, 'c' - 'd'},
        {"StrCaseCmp zz ABC", [] { return StrCaseCmp(zz.C(), ABC.C()); }, 'z' - 'a'},
        {"StrNCaseCmp abc ab ends as StrNCmp", [] { return StrNCaseCmp(abc.C(), ab.C(), 5); }, 1},
        {"StrNCaseCmp ab ABC", [] { return StrNCaseCmp(ab.C(), ABC.C(), 5); }, -'C'},
        {"StrNCaseCmp ABC abc", [] { return StrNCaseCmp(ABC.C(), abc.C(), 3); }, 0},
        // Pascal strings: lengths decide at an end.
        {"PStrCmp abc abd", [] { return PStrCmp(abc.P(), abd.P()); }, -1},
        {"PStrCmp ab abc", [] { return PStrCmp(ab.P(), abc.P()); }, -1},
        {"PStrCmp empty x", [] { return PStrCmp(empty.P(), x.P()); }, -1},
        {"PStrCmp x empty", [] { return PStrCmp(x.P(), empty.P()); }, 1},
        {"PStrCmp NUL inside", [] { return PStrCmp(nul.P(), abc.P()); }, -'b'},
        {"PStrCaseCmp ABC abc", [] { return PStrCaseCmp(ABC.P(), abc.P()); }, 0},
        {"PStrCaseCmp aBd abc", [] { return PStrCaseCmp(aBd.P(), abc.P()); }, 'd' - 'c'},
        {"PStrEqual ABC abc", [] { return PStrEqual(ABC.P(), abc.P()); }, 0},
        {"PStrCaseEqual ABC abc", [] { return PStrCaseEqual(ABC.P(), abc.P()); }, 1},
        // Long strings: null counts as empty.
        {"LStrCmp null empty", [none] { return LStrCmp(none, empty.Lstr()); }, 0},
        {"LStrCmp empty null", [none] { return LStrCmp(empty.Lstr(), none); }, 0},
        {"LStrCmp null x", [none] { return LStrCmp(none, x.Lstr()); }, -1},
        {"LStrCmp zz null", [none] { return LStrCmp(zz.Lstr(), none); }, 1},
        {"LStrCmp abc ab", [] { return LStrCmp(abc.Lstr(), ab.Lstr()); }, 1},
        {"LStrCmp unsigned bytes", [] { return LStrCmp(low.Lstr(), high.Lstr()); }, 0x10 - 0xC8},
        {"LStrCaseCmp ABC abd", [] { return LStrCaseCmp(ABC.Lstr(), abd.Lstr()); }, 'c' - 'd'},
        {"LStrEqual null empty", [none] { return LStrEqual(none, empty.Lstr()); }, 1},
        {"LStrEqual ab abc", [] { return LStrEqual(ab.Lstr(), abc.Lstr()); }, 0},
        {"LStrCaseEqual ABC abc", [] { return LStrCaseEqual(ABC.Lstr(), abc.Lstr()); }, 1},
        {"LHStrCmp empty abc", [] { return LHStrCmp(empty.H(), abc.H()); }, -3},
        {"LHStrCmp null handle zz", [noHandle] { return LHStrCmp(noHandle, zz.H()); }, -2},
        {"LHStrCmp abc abd", [] { return LHStrCmp(abc.H(), abd.H()); }, -1},
        {"LHStrCaseCmp ABC abc", [] { return LHStrCaseCmp(ABC.H(), abc.H()); }, 0},
        {"LHStrEqual abc abc", [] { return LHStrEqual(abc.H(), abc.H()); }, 1},
        {"LHStrEqual null empty", [noHandle] { return LHStrEqual(noHandle, empty.H()); }, 1},
        // Pointer and length.
        {"PtrLenStrCmp same pointer", [] { return PtrLenStrCmp(abc.Ptr(), 3, abc.Ptr(), 5); }, 0},
        {"PtrLenStrCmp null with lenB 0", [] { return PtrLenStrCmp(nullptr, 4, abc.Ptr(), 0); }, 0},
        {"PtrLenStrCmp null a", [] { return PtrLenStrCmp(nullptr, 0, abc.Ptr(), 3); }, -1},
        {"PtrLenStrCmp null b", [] { return PtrLenStrCmp(abc.Ptr(), 3, nullptr, 2); }, 1},
        {"PtrLenStrCmp prefix", [] { return PtrLenStrCmp(abc.Ptr(), 3, abd.Ptr(), 2); }, 1},
        {"PtrLenStrCmp difference", [] { return PtrLenStrCmp(abc.Ptr(), 3, abd.Ptr(), 3); }, -1},
        {"PtrLenStrCaseCmp ABC abd", [] { return PtrLenStrCaseCmp(ABC.Ptr(), 3, abd.Ptr(), 3); }, 'c' - 'd'},
        // Pascal against long.
        {"PStrLStrCmp ab abc", [] { return PStrLStrCmp(ab.P(), abc.Lstr()); }, -1},
        {"PStrLStrCmp empty abc", [] { return PStrLStrCmp(empty.P(), abc.Lstr()); }, -3},
        {"PStrLStrCaseCmp ABC abc", [] { return PStrLStrCaseCmp(ABC.P(), abc.Lstr()); }, 0},
    };
    // The label is added to the message because the values alone would not tell which row failed.
    for (Case const& c : cases)
        EXPECT_EQ(c.compare(), c.expected) << c.what;
}

// Differences found past the word and block steps of the comparison.
TEST(StringCompareTest, FindsTheFirstDifferenceAtEveryPosition) {
    // Lengths on either side of 8 and 64 put the last byte just before, on and just after such a
    // step, so a tail that is skipped or read twice shows up.
    for (std::size_t len : {1u, 7u, 8u, 9u, 63u, 64u, 65u, 200u, 4096u}) {
        std::string a(len, 'q');
        // Long texts are sampled every 37 bytes, which keeps the run short and still hits varied
        // offsets within a word: for 200 bytes the positions are 0, 37, 74, 111, 148 and 185.
        for (std::size_t pos = 0; pos < len; pos += (len > 100 ? 37 : 1)) {
            std::string b = a;
            // The replacement runs from 'q' + 1 to 'q' + 100, that is 114 to 213, so it differs
            // from 'q' and still fits a byte. From position 14 on it reaches 128 and more, which
            // also tests that bytes compare as unsigned.
            b[pos] = static_cast<char>('q' + 1 + pos % 100);
            // The cast back to unsigned char matters where char is signed. At position 20 the byte
            // is 134, so the expected result is 113 - 134 = -21.
            int32_t const expected = 'q' - static_cast<unsigned char>(b[pos]);
            EXPECT_EQ(PtrLenStrCmp(a.data(), static_cast<int32_t>(len), b.data(), static_cast<int32_t>(len)),
                      expected)
                << len << "@" << pos;
            // Swapping the operands must give the exact negative, so neither side is favoured when
            // the differing byte is worked out.
            EXPECT_EQ(PtrLenStrCmp(b.data(), static_cast<int32_t>(len), a.data(), static_cast<int32_t>(len)),
                      -expected)
                << len << "@" << pos;
        }
        // The copy gives the second operand its own address. Passing the same pointer twice would
        // return 0 whatever the bytes are, as the table above shows with lengths 3 and 5.
        EXPECT_EQ(PtrLenStrCmp(a.data(), static_cast<int32_t>(len), std::string(a).data(), static_cast<int32_t>(len)),
                  0);
    }
}

TEST(StringCompareTest, CaseFormsSkipCaseOnlyDifferencesAnywhere) {
    std::string a(300, 'a');
    std::string b(300, 'A');
    // The first 299 positions differ in case only, so the case-blind form has to pass over each of
    // them and reach the last byte.
    b[299] = 'b';
    EXPECT_EQ(PtrLenStrCaseCmp(a.data(), 300, b.data(), 300), 'a' - 'b');
    // The exact form stops at position 0 instead, with 97 - 65 = 32.
    EXPECT_EQ(PtrLenStrCmp(a.data(), 300, b.data(), 300), 'a' - 'A');
}

TEST(StringCompareTest, PointerPairsCompareThePointedStrings) {
    static Text abc("abc"), abd("abd"), ABC("ABC");
    // The calls below take the address of a string pointer, so the pointers need variables of
    // their own; P() returns a plain value that has no address to take.
    ConstPStr a = abc.P();
    ConstPStr b = abd.P();
    ConstPStr c = ABC.P();
    EXPECT_EQ(PPStrCmp(&a, &b), -1);
    EXPECT_EQ(PPStrCaseCmp(&a, &c), 0);
    EXPECT_EQ(PPStrEqual(&a, &a), 1);
    EXPECT_EQ(PPStrCaseEqual(&a, &c), 1);
    // This pair differs only in case: equal for the case-blind form above, unequal here.
    EXPECT_EQ(PPStrEqual(&a, &c), 0);
}

}  // namespace ZB_FILE_LOCAL
