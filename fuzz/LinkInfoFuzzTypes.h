// What the link-information target and its seeds share: input byte 0 picks
// the file's version word, and the records of the kind kFuzzRecordKind hold
// a saved link record of any registered kind, read by that kind's reader.
#pragma once

#include <cstddef>
#include <cstdint>

// 'FZRF'
inline constexpr uint32_t kFuzzRecordKind = 0x465A5246;

// A version of each record layout, one of a file whose codes are old, one
// of a file that stores codes as they are, and one where a VI descriptor is
// still expected.
inline constexpr uint32_t kLinkInfoVersions[] = {0x08002125, 0x08208002, 0x10001FFF, 0x10002000, 0x04107FFF};
inline constexpr size_t kLinkInfoVersionCount = sizeof kLinkInfoVersions / sizeof kLinkInfoVersions[0];
