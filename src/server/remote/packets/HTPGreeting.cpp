#include "server/remote/packets/HTPGreeting.h"

#include <cstring>

#include "context/target/PlatformCodes.h"
#include "diagram/PlatformByteOrder.h"
#include "manager/numeric/ByteOrder.h"
#include "server/remote/packets/HTPVerifier.h"

namespace {

uint32_t Word(uint8_t const* p, size_t at) {
    return uint32_t(GetALong(p + at));
}

void SetWord(uint8_t* p, size_t at, uint32_t v) {
    SetALong(p + at, int32_t(v));
}

constexpr uint32_t kTargetCPUKind = 2;
constexpr uint32_t kTargetOSKind = 14;
constexpr uint32_t kAnswerFlags = 1;

}  // namespace

bool ReadHTPGreeting(uint8_t const* bytes, size_t length, HTPGreetingInfo* info) {
    *info = HTPGreetingInfo{};
    if (!bytes || length < kHTPGreetingSize)
        return false;
    info->verifier = Word(bytes, kHTPGreetVerifier);
    info->protocolVersion = Word(bytes, kHTPGreetProtocolVersion);
    info->cpuKind = Word(bytes, kHTPGreetCPUKind);
    info->osKind = Word(bytes, kHTPGreetOSKind);
    if (info->verifier != kHTPVerifier)
        info->status |= kHTPStatusWrongVerifier;
    if (info->protocolVersion != kHTPProtocolVersion)
        info->status |= kHTPStatusWrongVersion;
    return true;
}

bool HTPSwapFlagFromGreeting(uint8_t const* greeting) {
    return TargetCPUIsLittleEndian(
        PlatformCodeFromOSAndCPU(GetALong(greeting + kHTPGreetOSKind), GetALong(greeting + kHTPGreetCPUKind)));
}

void BuildHTPGreetingAnswer(uint8_t* answer, uint32_t versionWord, uint32_t viCount, uint32_t establishStatus) {
    std::memset(answer, 0, kHTPGreetingSize);
    SetWord(answer, kHTPGreetVerifier, kHTPVerifier);
    SetWord(answer, kHTPGreetProtocolVersion, kHTPProtocolVersion);
    SetWord(answer, kHTPGreetVersionWord, versionWord);
    SetWord(answer, kHTPGreetCPUKind, kTargetCPUKind);
    SetWord(answer, kHTPGreetVICount, viCount);
    SetWord(answer, kHTPGreetEstablishStatus, establishStatus);
    SetWord(answer, kHTPGreetFlags, kAnswerFlags);
    SetWord(answer, kHTPGreetOSKind, kTargetOSKind);
}
