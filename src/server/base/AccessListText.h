// What the TCP and VI access lists share: the text entries of a list,
// the compiled handle's sizing and disposal and the compile log's first
// line.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"

// The members of a text list that lie inside its handle.
class AccessTextList {
public:
    explicit AccessTextList(CPStr** entries);
    int32_t Count() const { return static_cast<int32_t>(m_members.size()); }
    unsigned char const* At(int32_t i) const { return m_members[static_cast<size_t>(i)]; }

private:
    std::vector<unsigned char const*> m_members;
};

// Sizes *list (created when null) to a count word and count zeroed entries
// and stores the count; false when memory is short.
bool CompileInto(UHandle* list, uint32_t entrySize, int32_t count);
// The count of a compiled list, bounded by the entries its handle holds;
// 0 for no list.
int32_t StoredCount(UHandle list, uint32_t entrySize);
// Frees *list and stores null; 2 when failed, else 0.
MgErr DropList(UHandle* list, bool failed);
// prefix, the list handle as 0x and hex digits of the pointer's width, ")".
void LogListStart(char const* prefix, void const* list);

// ASCII lower case in place.
void TextToLowerAscii(unsigned char* text, int32_t n);
void LowerPStr(unsigned char* p);
