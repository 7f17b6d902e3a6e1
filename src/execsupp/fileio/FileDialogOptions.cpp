/*
 * Translates file dialog modes into option words and converts older selection modes to flag words
 * and back. The mode is the index into each table, so the order of the rows matters. Modes outside
 * a table are reported and then either refused or replaced by mode 2.
 */
#include "execsupp/fileio/FileDialogOptions.h"

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

uint32_t const kFileDlgOptions[kFileDlgSelectModes] = {
    0x4168, 0xC0EA, 0x406A, 0x4150, 0x40D2, 0x4052, 0x4149, 0xC0CF, 0x404F, 0x407F, 0x4170,
    0x40D6, 0x4176, 0x4178, 0xC0FA, 0x407A, 0x4179, 0xC0FF, 0x168,  0x149,  0x445A,
};

uint32_t const kFileOpenOptions[kFileOpenModes] = {
    0x168, 0x168, 0x80EA, 0x6A, 0x6A, 0xEA, 0x20DA, 0x205A, 0x2158, 0x2158,
};

// The rows are all different and each survives the masking in FlagsToOldSelectionMode, so a valid
// mode converts to flags and back unchanged. A new row must keep both properties.
uint32_t const kOldSelectionModeFlags[kFileDlgSelectModes] = {
    0x1020000, 0x2020000, 0x3020000, 0x1040000, 0x2040000, 0x3040000, 0x5020000,
    0x6020000, 0x7020000, 0x7060000, 0x5040000, 0x6040000, 0x7040000, 0x1060000,
    0x2060000, 0x3060000, 0x5060000, 0x6060000, 0x10000,   0x4010000, 0xB060000,
};

namespace {

constexpr char kFile[] = "execsupp/FileDialogOptions";
constexpr uint32_t kDefaultMode = 2;
constexpr uint32_t kModeFlagsMask = 0xF070000;
constexpr uint32_t kPlainFlag = 0x10000;
constexpr uint32_t kPlainFlagsMask = 0x4010000;

}  // namespace

MgErr FileDialogOptionWord(bool newStyle, uint32_t selectionMode, int32_t operationMode, uint32_t* option) {
    *option = 0;
    if (newStyle) {
        // The mode is unsigned, so one comparison also catches a negative number passed in.
        if (selectionMode >= kFileDlgSelectModes) {
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Invalid File Dialog select mode: " << selectionMode;
            return mgArgErr;
        }
        *option = kFileDlgOptions[selectionMode] | kFileDlgBaseOption;
        return mgNoErr;
    }
    if (operationMode < 0 || operationMode >= kFileOpenModes) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Invalid File Dialog operation mode: " << operationMode;
        return mgArgErr;
    }
    *option = kFileOpenOptions[operationMode] | kFileDlgBaseOption;
    return mgNoErr;
}

uint32_t OldSelectionModeToFlags(uint32_t mode) {
    if (mode < kFileDlgSelectModes)
        return kOldSelectionModeFlags[mode];
    DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "we couldn't covert this, defaulting to 2";
    return kOldSelectionModeFlags[kDefaultMode];
}

uint32_t FlagsToOldSelectionMode(uint32_t flags) {
    // When kPlainFlag is set, the other mode bits are dropped except 0x4000000, or no row would
    // match: 0x4070000 becomes 0x4010000, which is mode 19. Without it, 0x1020000 stays whole and
    // gives mode 0.
    uint32_t const masked = flags & ((flags & kPlainFlag) ? kPlainFlagsMask : kModeFlagsMask);
    for (uint32_t mode = 0; mode < kFileDlgSelectModes; ++mode)
        if (kOldSelectionModeFlags[mode] == masked)
            return mode;
    DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "we couldn't convert this, defaulting to 2";
    return kDefaultMode;
}
