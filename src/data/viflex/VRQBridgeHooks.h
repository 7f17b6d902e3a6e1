// The services of the higher layers that the support-library bridges call:
// the error-code texts and the VI-library archives. The layers that own
// them install them; until then no code has a text and no archive a member.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

struct VRQBridgeHooks {
    // Nonzero when the error-code files hold a text for the code, stored in a
    // new handle that the caller frees.
    int32_t (*getOneErrorCode)(MgErr code, LStrHandle* text) = nullptr;
    // 0 when the archive at the directory path has a member of the name.
    MgErr (*fileInArchive)(Path_t** directory, unsigned char const* name, void* entry) = nullptr;
};

void SetVRQBridgeHooks(VRQBridgeHooks const& hooks);
// What is installed now, so that one owner can change its member alone.
VRQBridgeHooks GetVRQBridgeHooks();

extern "C" {

// The exported lookup of a code's text, and the same under its second name.
int32_t GGetOneErrorCode(MgErr code, LStrHandle* text);
int32_t QLGetOneErrorCode(MgErr code, LStrHandle* text);

}  // extern "C"
MgErr FileInArchive(Path_t** directory, unsigned char const* name, void* entry);
