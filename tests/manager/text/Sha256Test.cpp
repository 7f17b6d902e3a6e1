// SHA-256 against published digests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manager/text/Sha256.h"

namespace ZB_FILE_LOCAL {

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
        EXPECT_EQ(Sha256Hex(Bytes(c.input), c.input.size()), c.digest) << c.input.size();
    }
}

TEST(Sha256, DigestBytesAreTheHexDigits) {
    std::string const abc = "abc";
    Sha256Digest const d = Sha256(Bytes(abc), abc.size());
    EXPECT_EQ(d[0], 0xba);
    EXPECT_EQ(d[31], 0xad);
}

}  // namespace ZB_FILE_LOCAL
