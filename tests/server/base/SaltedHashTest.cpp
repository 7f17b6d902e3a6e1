// SHA-256 against published digests, and the salted form of stored secrets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/base/SaltedHash.h"

namespace {

std::string Hex(Sha256Digest const& d) {
    static char const digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : d) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

uint8_t const* Bytes(std::string const& s) {
    return reinterpret_cast<uint8_t const*>(s.data());
}

TEST(Sha256, PublishedDigests) {
    struct Case {
        std::string input;
        char const* digest;
    };
    for (Case const& c : std::vector<Case>{
             {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
             {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
             {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
             {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"}}) {
        EXPECT_EQ(Hex(Sha256(Bytes(c.input), c.input.size())), c.digest) << c.input.size();
    }
}

TEST(SaltedHash, MatchesOnlyTheSecretItWasMadeOf) {
    std::string const secret = "open sesame";
    std::string const stored = SaltedHashText("NaCl", Bytes(secret), secret.size());
    EXPECT_EQ(stored.substr(0, 5), "NaCl$");
    EXPECT_EQ(stored.size(), 5u + 64u);
    EXPECT_TRUE(SaltedHashMatches(stored, Bytes(secret), secret.size()));
    std::string upper = stored;
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'f' && &ch > &upper[4])
            ch = static_cast<char>(ch - 'a' + 'A');
    EXPECT_TRUE(SaltedHashMatches(upper, Bytes(secret), secret.size()));
    EXPECT_FALSE(SaltedHashMatches(stored, Bytes(std::string("open sesamE")), secret.size()));
    EXPECT_FALSE(SaltedHashMatches(stored, nullptr, 0));
    EXPECT_FALSE(SaltedHashMatches(SaltedHashText("KCl", Bytes(secret), secret.size()).replace(0, 3, "Na"),
                                   Bytes(secret), secret.size()));
}

TEST(SaltedHash, MalformedStoredFormsMatchNothing) {
    std::string const secret;
    std::string const digest = SaltedHashText("", Bytes(secret), 0).substr(1);
    for (std::string const& stored : {digest, "$" + digest.substr(1), "$" + digest + "0", std::string("$")})
        EXPECT_FALSE(SaltedHashMatches(stored, Bytes(secret), 0)) << stored;
    EXPECT_TRUE(SaltedHashMatches("$" + digest, Bytes(secret), 0));
}

}  // namespace
