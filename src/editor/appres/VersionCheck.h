// The version check of the application resource file and the engine's
// language, from its version resources ('vers' 1 stamps the file, 'vers' 5
// names the language).
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/report/EngineVersion.h"
#include "manager/report/MgErr.h"

inline constexpr uint32_t kVersResType = 0x76657273;  // 'vers'
inline constexpr uint32_t kExtListResType = 0x4558544C;  // 'EXTL'
inline constexpr int32_t kFileVersId = 1;
inline constexpr int32_t kLangVersId = 5;

extern int32_t gZBLanguage;
extern char gZBLanguageStr[256];

// A version resource: bytes 0-3 the version word, 4-5 the int16 language
// (sign-extended), from 6 a Pascal string (cut to what is there).
struct VersRes {
    uint32_t version = 0;
    int32_t language = 0;
    char name[256] = {};
};
// 1 when fewer than 6 bytes are there.
MgErr ParseVersRes(uint8_t const* bytes, size_t size, VersRes* out);

// 0 when 'vers' 1 holds the engine's version word and 'vers' 5 is there; 1
// otherwise, with the mismatch shown in an alert.
MgErr CheckResourceFileVersion();
