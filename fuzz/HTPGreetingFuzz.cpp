// Reads arbitrary bytes as a host's greeting: only the first 76 are read,
// the status holds only the verifier and version bits, and the target's
// answer read back as a greeting passes both checks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "manager/numeric/ByteOrder.h"
#include "server/remote/packets/HTPGreeting.h"
#include "server/remote/packets/HTPVerifier.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    std::vector<uint8_t> const bytes(data, data + size);
    HTPGreetingInfo info;
    bool const read = ReadHTPGreeting(bytes.data(), bytes.size(), &info);
    Check(read == (size >= kHTPGreetingSize));
    if (!read) {
        Check(info.status == 0 && info.verifier == 0);
        return 0;
    }
    Check((info.status & ~uint32_t(kHTPStatusWrongVerifier | kHTPStatusWrongVersion)) == 0);
    Check(((info.status & kHTPStatusWrongVerifier) != 0) == (info.verifier != kHTPVerifier));
    Check(((info.status & kHTPStatusWrongVersion) != 0) == (info.protocolVersion != kHTPProtocolVersion));
    Check(info.cpuKind == uint32_t(GetALong(data + kHTPGreetCPUKind)));
    bool const swap = HTPSwapFlagFromGreeting(bytes.data());
    Check(!swap || info.cpuKind == 3 || info.cpuKind == 8);
    uint8_t answer[kHTPGreetingSize];
    BuildHTPGreetingAnswer(answer, info.verifier, info.cpuKind, info.status);
    HTPGreetingInfo back;
    Check(ReadHTPGreeting(answer, sizeof answer, &back) && back.status == 0);
    Check(!HTPSwapFlagFromGreeting(answer));
    return 0;
}
