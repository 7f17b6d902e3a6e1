/*
 * Maps a context's default resource file number to its open file, with null for none.
 */
#include "context/app/ContextAppArchive.h"

#include "context/app/ZBContext.h"
#include "manager/resfile/ResFileMap.h"

RsrcFile_t* ContextAppArchive(ZBContext const* context) {
    if (!context || context->GetDefaultRF() <= 0)
        return nullptr;
    return RsrcRefnumFromCookie(static_cast<MagicCookie_t>(context->GetDefaultRF()));
}
