// INI documents in memory: the INI library of the target over the syntax of
// PlatformIniFile.h. Sections and items count from 1. Texts handed out stay
// owned by the document: a section name until the document changes, a value
// or an item's name or value until the next call that hands out one.
#pragma once

#include <cstdint>

struct PlatformIniDocument;
typedef PlatformIniDocument* IniDocument;

extern "C" {

// A new empty document, null without memory; every mode keeps values as
// their raw text.
IniDocument IniNew(int32_t mode);
void IniDispose(IniDocument doc);
// 0, or the host error number (a missing file included); the document is
// then empty.
int32_t IniReadFromFile(IniDocument doc, char const* enginePath);
// 0, or the host error number; the file is replaced whole.
int32_t IniWriteToFile(IniDocument doc, char const* enginePath);

int32_t IniNumberOfSections(IniDocument doc);
bool IniNthSectionName(IniDocument doc, int32_t n, char const** name);
bool IniGetPointerToRawString(IniDocument doc, char const* section, char const* key, char const** value);
// False for a section, key or value that would not read back as one line.
bool IniPutRawString(IniDocument doc, char const* section, char const* key, char const* value);
// True when something was removed.
bool IniRemoveItem(IniDocument doc, char const* section, char const* key);
bool IniRemoveSection(IniDocument doc, char const* section);

int32_t IniNumberOfItems(IniDocument doc, char const* section);
bool IniNthItemName(IniDocument doc, char const* section, int32_t n, char const** name);
bool IniNthItemPointerToString(IniDocument doc, char const* section, int32_t n, char const** value);

}  // extern "C"
