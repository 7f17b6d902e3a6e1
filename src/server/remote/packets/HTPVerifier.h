// The verifier word that opens the host-target greeting and its answer:
// "ZBRT". The host and the target share it, so the test kit includes it too.
#pragma once

#include <cstdint>

inline constexpr uint32_t kHTPVerifier = 0x5A425254;
