// The configuration the diagnostics read, by key with a typed value. Every caller presets its
// default and keeps it when the read fails. Until the configuration accessor is part of the
// engine, every key reads as absent (20); a reader can be installed in its place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/MgErr.h"

// Value types of the keys read here.
enum : int32_t {
    kCfgTypeBoolean = 3,     // int32, 0 or 1
    kCfgTypeLong = 4,        // int32
    kCfgTypeStringList = 8   // handle of an int32 count and the strings as Pascal strings
};

inline constexpr MgErr kCfgNoValue = 20;

// Reads a key (a Pascal string) into out as the type; 0 or an error code.
typedef MgErr (*DbgCfgReader)(int32_t type, unsigned char const* key, void* out);

// Installs the reader; null goes back to the default.
void DbgSetCfgReader(DbgCfgReader reader);

MgErr DbgCfgGet(int32_t type, unsigned char const* key, void* out);

// Typed reads of a C-string key; each returns false and leaves out unchanged when the key
// gives no value of its type.
bool DbgCfgGetBool(char const* key, int32_t* out);
bool DbgCfgGetLong(char const* key, int32_t* out);
// Every element at most 255 bytes; a malformed list reads as no value.
bool DbgCfgGetStringList(char const* key, std::vector<std::string>* out);
