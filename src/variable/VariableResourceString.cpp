/*
 * Looks up one text of the unit's string list and turns each failure into an empty string.
 */
#include "variable/VariableResourceString.h"

#include "manager/resfile/EngineRsrcFile.h"
#include "manager/resfile/ResourceManager.h"

namespace ql::variable {

ql::vrq::NarrowString getResourceString(VariableResourceStringIndex index) {
    RsrcFile_t* const file = GetEngineRsrcFile();
    if (!file)
        return {};
    unsigned char text[256] = {};
    if (RGetIndString(file, text, kVariableStringListId, int32_t(index)) != mgNoErr)
        return {};
    // Byte 0 holds the length, at most 255, so the 256-byte buffer fits any entry.
    return ql::vrq::NarrowString(reinterpret_cast<char const*>(text + 1), text[0]);
}

}  // namespace ql::variable
