#include "server/remote/connections/RTTargetPassword.h"

#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/report/LStr.h"
#include "server/base/SaltedHash.h"

namespace {

constexpr char kKey[] = "RTTarget.PasswordHash";
constexpr int kSaltBytes = 16;

std::string NewSalt() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string salt;
    for (int i = 0; i < kSaltBytes; ++i) {
        unsigned const byte = random() & 0xFFu;
        salt.push_back(kHex[byte >> 4]);
        salt.push_back(kHex[byte & 0xFu]);
    }
    return salt;
}

// The text as a long string in storage of its own.
class LongString {
public:
    explicit LongString(std::string const& text)
        : m_storage((offsetof(LStr, str) + text.size() + sizeof(int32_t)) / sizeof(int32_t) + 1) {
        m_string = reinterpret_cast<LStr*>(m_storage.data());
        m_string->cnt = static_cast<int32_t>(text.size());
        std::memcpy(m_string->str, text.data(), text.size());
    }
    LStr* const* Handle() const { return &m_string; }

private:
    std::vector<int32_t> m_storage;
    LStr* m_string = nullptr;
};

}  // namespace

MgErr RTSetTargetPassword(char const* prefPath, std::string const& password) {
    if (password.find_first_of("\r\n") != std::string::npos)
        return mgArgErr;
    CfgAccess* access = nullptr;
    if (MgErr const err = CfgNewAccess(prefPath ? prefPath : kCfgDefaultPrefFile, &access, 0))
        return err;
    LongString const digest(
        SaltedHashText(NewSalt(), reinterpret_cast<uint8_t const*>(password.data()), password.size()));
    MgErr const err = access->CfgWrite(kCfgLStr, CfgKey(kKey).text, digest.Handle(), 0);
    access->RemoveRef();
    return err;
}
