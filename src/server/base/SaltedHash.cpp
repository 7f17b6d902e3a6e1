/*
 * Builds the stored form of a secret, and checks a secret by building that form again with the
 * stored salt and comparing the digests.
 */
#include "server/base/SaltedHash.h"

#include <vector>

#include "manager/text/Sha256.h"

namespace {

constexpr char kSeparator = '$';
constexpr size_t kDigestDigits = 64;

}  // namespace

std::string SaltedHashText(std::string const& salt, uint8_t const* secret, size_t size) {
    std::vector<uint8_t> input(salt.begin(), salt.end());
    input.insert(input.end(), secret, secret + size);
    return salt + kSeparator + Sha256Hex(input.data(), input.size());
}

bool SaltedHashMatches(std::string const& stored, uint8_t const* secret, size_t size) {
    size_t const at = stored.find(kSeparator);
    // The fixed digest length keeps stored[i] in range below, where the loop runs to the end of
    // expected.
    if (at == std::string::npos || stored.size() - at - 1 != kDigestDigits)
        return false;
    std::string const expected = SaltedHashText(stored.substr(0, at), secret, size);
    unsigned diff = 0;
    for (size_t i = at + 1; i < expected.size(); ++i) {
        char c = stored[i];
        // A digest stored in upper case matches too.
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
        diff |= static_cast<unsigned>(c ^ expected[i]);
    }
    return diff == 0;
}
