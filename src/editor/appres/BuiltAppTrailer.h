// The trailer of a built application: the last 16 bytes of the application
// file, big-endian, say whether a resource file is bound to it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/report/MgErr.h"

struct Path_t;
struct RsrcFile_t;

inline constexpr uint32_t kAppTrailerMagic = 0x41505042;  // 'APPB'
inline constexpr uint32_t kAppTrailerVersion = 4;
inline constexpr int32_t kAppTrailerSize = 16;
inline constexpr uint32_t kAppTrailerBoundFile = 0x1;
inline constexpr uint32_t kAppTrailerForcesActive = 0x8;

enum : MgErr { kStartupAppOffErr = 42, kAppTrailerBadErr = 101 };

struct AppMagicRec {
    uint32_t magic;
    uint32_t version;
    uint32_t flags;
    uint32_t reserved;
};
static_assert(sizeof(AppMagicRec) == kAppTrailerSize);

// 0 not asked yet, 1 no bound resource file, 2 one is bound.
extern int32_t gBoundState;

// Between native and file order, in place.
void AppMagicToStd(AppMagicRec* rec);
void AppMagicFromStd(AppMagicRec* rec);

// The record of the last 16 of size bytes: 1 when there are fewer, 101
// when the magic or the version is wrong, else 0.
MgErr ParseAppTrailer(uint8_t const* bytes, size_t size, AppMagicRec* rec);

// The last 16 bytes of the application file, in file order: 1 when it
// cannot be opened or is shorter.
MgErr ReadAppFileTail(void* tail);
// 42 when the start-up application is not to run (nothing is read).
MgErr ReadBuiltAppTrailer(AppMagicRec* rec);
// Asked once per module lifetime; the answer is kept in gBoundState.
bool HasBoundResourceFile();
// A bound built application whose trailer flags have bit 3.
bool BuiltAppForcesActive();

extern "C" MgErr OpenBuiltAppBoundFile(Path_t** path, RsrcFile_t** refnum);
