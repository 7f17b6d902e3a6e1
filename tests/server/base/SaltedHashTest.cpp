// The salted form of stored secrets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/base/SaltedHash.h"

namespace ZB_FILE_LOCAL {

// Exercises the stored form of a secret, which is the salt, a dollar sign and a 64-character hex
// digest. SaltedHashText produces it, and SaltedHashMatches takes it apart and checks a candidate
// secret against it.
uint8_t const* Bytes(std::string const& s) {
    return reinterpret_cast<uint8_t const*>(s.data());
}

TEST(SaltedHash, MatchesOnlyTheSecretItWasMadeOf) {
    std::string const secret = "open sesame";
    std::string const stored = SaltedHashText("NaCl", Bytes(secret), secret.size());
    EXPECT_EQ(stored.substr(0, 5), "NaCl$");
    EXPECT_EQ(stored.size(), 5u + 64u);
    EXPECT_TRUE(SaltedHashMatches(stored, Bytes(secret), secret.size()));
    std::string upper = stored;
    // Raises the digest's letters alone. Index 4 is the dollar sign, so the address test leaves
    // the salt as it was.
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'f' && &ch > &upper[4])
            ch = static_cast<char>(ch - 'a' + 'A');
    EXPECT_TRUE(SaltedHashMatches(upper, Bytes(secret), secret.size()));
    EXPECT_FALSE(SaltedHashMatches(stored, Bytes(std::string("open sesamE")), secret.size()));
    EXPECT_FALSE(SaltedHashMatches(stored, nullptr, 0));
    // The digest was made with KCl but is now labelled Na. The mismatch shows that the salt takes
    // part in the digest.
    EXPECT_FALSE(SaltedHashMatches(SaltedHashText("KCl", Bytes(secret), secret.size()).replace(0, 3, "Na"),
                                   Bytes(secret), secret.size()));
}

TEST(SaltedHash, MalformedStoredFormsMatchNothing) {
    std::string const secret;
    std::string const digest = SaltedHashText("", Bytes(secret), 0).substr(1);
    // In turn: no separator, a digest one digit short, one digit too long, and no digest at all.
    for (std::string const& stored : {digest, "$" + digest.substr(1), "$" + digest + "0", std::string("$")})
        EXPECT_FALSE(SaltedHashMatches(stored, Bytes(secret), 0)) << stored;
    // The same digest in its proper form matches, so the refusals above come from the form alone.
    EXPECT_TRUE(SaltedHashMatches("$" + digest, Bytes(secret), 0));
}

}  // namespace ZB_FILE_LOCAL
