#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "manager/config/ConfigAccess.h"
#include "manager/config/MD5Access.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/MD5.h"
#include "manager/text/StringLStr.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

class MD5Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    }
};

using GetMD5DigestTest = MD5Test;

std::string Hex(uint8_t const* d) {
    static char const kDigits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < MD5Digest::kSize; ++i) {
        s += kDigits[d[i] >> 4];
        s += kDigits[d[i] & 15];
    }
    return s;
}

std::string Hex(MD5Digest const& d) {
    uint8_t bytes[MD5Digest::kSize];
    d.Get(bytes);
    return Hex(bytes);
}

std::string DigestInPieces(std::vector<uint8_t> const& data, size_t piece) {
    MD5Context context;
    MD5Init(&context);
    for (size_t at = 0; at < data.size(); at += piece)
        MD5Update(&context, data.data() + at, uint32_t(std::min(piece, data.size() - at)));
    uint8_t digest[MD5Digest::kSize];
    MD5Final(digest, &context);
    return Hex(digest);
}

// Bytes that differ from their neighbours, so a misplaced word shows.
std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * 7 + 3);
    return v;
}

LStrHandle NewLStr(std::string const& text) {
    LStrHandle h = nullptr;
    EXPECT_EQ(LStrFromPtr(&h, int32_t(text.size()), text.data()), mgNoErr);
    if (!h)  // the empty text: a handle of count 0
        h = reinterpret_cast<LStrHandle>(DSNewHClr(4));
    return h;
}

std::string Text(LStrHandle h) { return std::string(reinterpret_cast<char const*>((*h)->str), size_t((*h)->cnt)); }

void Dispose(LStrHandle h) { DSDisposeHandle(reinterpret_cast<UHandle>(h)); }

std::string AccessText() {
    LStrHandle h = nullptr;
    EXPECT_EQ(MD5GetAccessText(&h), mgNoErr);
    std::string const text = h ? Text(h) : "";
    if (h)
        Dispose(h);
    return text;
}

TEST_F(MD5Test, TestSuiteOfTheRfc) {
    struct Case {
        char const* text;
        char const* digest;
    } const cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Hex(MD5Digest(c.text, uint32_t(std::strlen(c.text)))), c.digest);
        LStrHandle h = NewLStr(c.text);
        EXPECT_EQ(Hex(MD5Digest(h)), c.digest);
        Dispose(h);
    }
}

TEST_F(MD5Test, LengthsAroundThePadding) {
    struct Case {
        size_t length;
        char const* digest;
    } const cases[] = {
        {55, "52c0e574e1198de5fe3f8f11440dcb1b"},  {56, "46c9907fc908ee68b1e7b8e71286a518"},
        {63, "a62f6d59e837867693f042f5b8f5a236"},  {64, "7160b8fb5e9e4023d549c3971fbaeead"},
        {65, "70bd662e7aefbda85a0f7244167b7897"},  {119, "e84905d4214f4d1ca56c2cdcc152b143"},
        {120, "e3eb5a6c8669ea01a8c185b8abc8a5dc"}, {128, "10b2da1a82f16d99a81a7203fe9f02cb"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.length);
        auto const data = Pattern(c.length);
        EXPECT_EQ(Hex(MD5Digest(data.data(), uint32_t(data.size()))), c.digest);
        EXPECT_EQ(DigestInPieces(data, 1), c.digest);
    }
}

TEST_F(MD5Test, PiecesGiveTheDigestOfTheWhole) {
    auto const data = Pattern(1000);
    char const* const whole = "10046f077f2082ac19676b8079f1cb1a";
    ASSERT_EQ(Hex(MD5Digest(data.data(), uint32_t(data.size()))), whole);
    for (size_t piece : {1, 3, 55, 63, 64, 65, 127, 999})
        EXPECT_EQ(DigestInPieces(data, piece), whole) << "pieces of " << piece;
}

TEST_F(MD5Test, EmptyUpdatesChangeNothing) {
    auto const data = Pattern(100);
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, data.data(), 60);
    MD5Update(&context, nullptr, 0);
    MD5Update(&context, data.data() + 60, 0);
    MD5Update(&context, data.data() + 60, 40);
    uint8_t digest[MD5Digest::kSize];
    MD5Final(digest, &context);
    EXPECT_EQ(Hex(digest), Hex(MD5Digest(data.data(), 100)));
}

TEST_F(MD5Test, BitCountCarriesIntoItsHighWord) {
    MD5Context context;
    MD5Init(&context);
    context.count[0] = 0xFFFFFFF8u;  // one byte short of 2^29 bytes
    uint8_t const byte = 0;
    MD5Update(&context, &byte, 1);
    EXPECT_EQ(context.count[0], 0u);
    EXPECT_EQ(context.count[1], 1u);
    MD5Update(&context, &byte, 1);
    EXPECT_EQ(context.count[0], 8u);
    EXPECT_EQ(context.count[1], 1u);
}

TEST_F(MD5Test, DefaultPasswordIsTheDigestOfNothing) {
    EXPECT_EQ(Hex(kDefaultPassword), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_TRUE(kDefaultPassword == MD5Digest(LStrHandle(nullptr)));
    EXPECT_TRUE(kDefaultPassword == MD5Digest(nullptr, 0));
    LStrHandle empty = NewLStr("");
    EXPECT_TRUE(kDefaultPassword == MD5Digest(empty));
    Dispose(empty);
}

TEST_F(MD5Test, DigestValues) {
    uint8_t bytes[MD5Digest::kSize];
    for (int i = 0; i < MD5Digest::kSize; ++i)
        bytes[i] = uint8_t(i + 1);
    MD5Digest const a(bytes);
    MD5Digest b;
    EXPECT_EQ(Hex(b), std::string(32, '0'));
    b.Set(bytes);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a > b);

    // The first differing byte decides, taken as unsigned.
    bytes[3] = 0x80;
    b.Set(bytes);
    bytes[3] = 0x7F;
    bytes[15] = 0xFF;
    MD5Digest const c(bytes);
    EXPECT_TRUE(b != c);
    EXPECT_FALSE(b == c);
    EXPECT_TRUE(b > c);
    EXPECT_FALSE(c > b);

    uint8_t out[MD5Digest::kSize];
    c.Get(out);
    EXPECT_EQ(std::memcmp(out, bytes, sizeof out), 0);
    b.Clear();
    EXPECT_TRUE(b == MD5Digest());
}

TEST_F(GetMD5DigestTest, AccessTextHasItsForm) {
    std::string const access = AccessText();
    ASSERT_EQ(access.size(), 18u);
    int digits = 0;
    for (char ch : access) {
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch)));
        digits += std::isdigit(static_cast<unsigned char>(ch)) ? 1 : 0;
    }
    EXPECT_EQ(digits, 1);
}

TEST_F(GetMD5DigestTest, NullHandlesChangeNothing) {
    LStrHandle h = NewLStr("abc");
    EXPECT_EQ(GetMD5Digest(nullptr, h), 1);
    EXPECT_EQ(GetMD5Digest(h, nullptr), 1);
    EXPECT_EQ(Text(h), "abc");
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(h)), 7);
    Dispose(h);
}

TEST_F(GetMD5DigestTest, AccessTextGivesTheDigestOfTheText) {
    LStrHandle text = NewLStr("abc");
    LStrHandle result = NewLStr(AccessText());
    EXPECT_EQ(GetMD5Digest(text, result), 0);
    EXPECT_EQ(Text(text), "abc");
    ASSERT_EQ((*result)->cnt, 16);
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(result)), 20);
    EXPECT_EQ(Hex((*result)->str), "900150983cd24fb0d6963f7d28e17f72");
    Dispose(text);
    Dispose(result);
}

TEST_F(GetMD5DigestTest, AnyOtherTextGetsTheDigestOfARandomIdentifier) {
    std::string const access = AccessText();
    std::string const others[] = {access + "x", access.substr(0, access.size() - 1), "", "x"};
    std::vector<std::string> identifiers;
    for (std::string const& other : others) {
        SCOPED_TRACE(other.size());
        LStrHandle text = NewLStr("abc");
        LStrHandle result = NewLStr(other);
        ASSERT_EQ(GetMD5Digest(text, result), 0);
        ASSERT_EQ((*text)->cnt, 16);
        EXPECT_EQ(std::string(8, '\0'), Text(text).substr(0, 8));
        identifiers.push_back(Text(text));
        ASSERT_EQ((*result)->cnt, 16);
        EXPECT_GE(DSGetHandleSize(reinterpret_cast<UHandle>(result)), 20);
        EXPECT_EQ(Hex((*result)->str), Hex(MD5Digest((*text)->str, 16)));
        Dispose(text);
        Dispose(result);
    }
    EXPECT_NE(identifiers[0], identifiers[1]);
}

TEST_F(GetMD5DigestTest, TextWhoseCountPassesItsHandleIsRefused) {
    LStrHandle text = NewLStr("abc");
    (*text)->cnt = 100;
    LStrHandle result = NewLStr(AccessText());
    EXPECT_EQ(GetMD5Digest(text, result), 1);
    EXPECT_EQ(Text(result), AccessText());
    (*text)->cnt = 3;
    Dispose(text);
    Dispose(result);
}

// The setting of the access text, written in memory for a scope; the global configuration is
// made for it when there is none.
class AccessSetting {
public:
    static constexpr unsigned char kKey[] = "\x0F" "MD5DigestAccess";

    explicit AccessSetting(std::string const& text) {
        if (!CfgGlobalAccess()) {
            EXPECT_EQ(CfgInit(0, nullptr), mgNoErr);
            m_ownsAccess = true;
        }
        LStrHandle h = NewLStr(text);
        EXPECT_EQ(CfgGlobalAccess()->CfgWrite(kCfgLStr, kKey, h, 1), mgNoErr);
        Dispose(h);
    }
    ~AccessSetting() {
        CfgGlobalAccess()->CfgRemove(kCfgLStr, kKey, 1);
        if (m_ownsAccess)
            CfgUninit();
    }
    AccessSetting(AccessSetting const&) = delete;
    AccessSetting& operator=(AccessSetting const&) = delete;

private:
    bool m_ownsAccess = false;
};

// The digest that GetMD5Digest gives for "abc" with the access candidate, or "" when it took
// the random path.
std::string DigestOfAbcWith(std::string const& candidate) {
    LStrHandle text = NewLStr("abc");
    LStrHandle result = NewLStr(candidate);
    EXPECT_EQ(GetMD5Digest(text, result), 0);
    std::string const digest = Text(text) == "abc" ? Hex((*result)->str) : "";
    Dispose(text);
    Dispose(result);
    return digest;
}

TEST_F(GetMD5DigestTest, TheSettingReplacesTheBuiltInAccessText) {
    HostRootSandbox box;
    std::string const builtIn = AccessText();
    std::string const abc = "900150983cd24fb0d6963f7d28e17f72";
    EXPECT_EQ(DigestOfAbcWith(builtIn), abc);
    std::string const other = "OtherDigestAccess7";
    {
        // An empty setting counts as none.
        AccessSetting empty("");
        EXPECT_EQ(AccessText(), builtIn);
    }
    {
        CapturedReports reports;
        AccessSetting setting(other);
        EXPECT_EQ(AccessText(), other);
        EXPECT_EQ(DigestOfAbcWith(other), abc);
        EXPECT_EQ(DigestOfAbcWith(builtIn), "");
        EXPECT_GT(reports.count(), 0u);
        for (CapturedReport const& r : reports.all())
            EXPECT_EQ(r.text.find(other), std::string::npos) << r.text;
    }
    EXPECT_EQ(AccessText(), builtIn);
    EXPECT_EQ(DigestOfAbcWith(other), "");
}

}  // namespace ZB_FILE_LOCAL
