#include "manager/config/MD5Access.h"

#include <cstddef>
#include <cstring>

#include "manager/config/ConfigAccess.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/MD5.h"
#include "manager/text/SharedRoutines.h"
#include "manager/text/StringLStr.h"

namespace {

// The built-in access text: 18 characters, letters and one digit.
constexpr char kBuiltInAccessText[] = "ZbrtDigestAccess4U";
static_assert(sizeof kBuiltInAccessText - 1 == 18);
// The setting that replaces it; its value is never reported.
constexpr unsigned char kAccessTextKey[] = "\x0F" "MD5DigestAccess";
static_assert(sizeof kAccessTextKey - 2 == 0x0F);

constexpr uint32_t kDigestLStrSize = uint32_t(offsetof(LStr, str)) + MD5Digest::kSize;

// The count of a long string when its handle holds that many bytes, else -1.
int32_t HeldCount(LStrHandle h) {
    if (!*h)
        return -1;
    int32_t const room = DSGetHandleSize(reinterpret_cast<UHandle>(h)) - int32_t(offsetof(LStr, str));
    int32_t const count = (*h)->cnt;
    return count >= 0 && count <= room ? count : -1;
}

// Grows a handle to hold a 16-byte long string, never shrinking it.
MgErr MakeRoomForDigest(LStrHandle h) {
    auto const handle = reinterpret_cast<UHandle>(h);
    if (DSGetHandleSize(handle) >= int32_t(kDigestLStrSize))
        return mgNoErr;
    return DSSetHandleSize(handle, kDigestLStrSize);
}

bool PresentsAccessText(LStrHandle candidate) {
    LStrHandle access = nullptr;
    bool const same = MD5GetAccessText(&access) == mgNoErr && access && HeldCount(candidate) >= 0 &&
                      LHStrEqual(access, candidate);
    if (access)
        DSDisposeHandle(reinterpret_cast<UHandle>(access));
    return same;
}

}  // namespace

MgErr MD5GetAccessText(LStrHandle* var) {
    // An absent or empty setting keeps the built-in text: an empty one would let anyone in.
    LStrHandle setting = nullptr;
    if (CfgGetDefault(kCfgLStr, kAccessTextKey, &setting) == mgNoErr && LHStrLen(setting) > 0) {
        MgErr const err = LStrFromPtr(var, LHStrLen(setting), (*setting)->str);
        DSDisposeHandle(reinterpret_cast<UHandle>(setting));
        return err;
    }
    if (setting)
        DSDisposeHandle(reinterpret_cast<UHandle>(setting));
    return LStrFromPtr(var, int32_t(sizeof kBuiltInAccessText - 1), kBuiltInAccessText);
}

extern "C" int32_t GetMD5Digest(LStrHandle text, LStrHandle accessAndResult) {
    if (!text || !accessAndResult || HeldCount(text) < 0)
        return mgArgErr;
    if (PresentsAccessText(accessAndResult)) {
        if (DSSetHandleSize(reinterpret_cast<UHandle>(accessAndResult), kDigestLStrSize))
            return mgArgErr;
    } else {
        // The result needs room for the digest on this path too.
        if (MakeRoomForDigest(accessAndResult) || DSSetHandleSize(reinterpret_cast<UHandle>(text), kDigestLStrSize))
            return mgArgErr;
        (*text)->cnt = MD5Digest::kSize;
        GuidNewRandom((*text)->str);
    }
    uint8_t digest[MD5Digest::kSize];
    ComputeMD5((*text)->str, uint32_t((*text)->cnt), digest);
    (*accessAndResult)->cnt = MD5Digest::kSize;
    std::memcpy((*accessAndResult)->str, digest, sizeof digest);
    return mgNoErr;
}
