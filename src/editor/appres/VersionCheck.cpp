/*
 * Compares the version word stamped in the application resource file with the engine's own, and
 * only on a match goes on to read the language resource and the extension lists. One helper
 * fetches, parses and releases each version resource, so the check itself works on plain records.
 * The language globals are set after both resources have passed, so a failed check leaves them as
 * they were.
 */
#include "editor/appres/VersionCheck.h"

#include <cstring>

#include "editor/appres/AppResFiles.h"
#include "manager/diag/DbgSupport.h"
#include "manager/files/SpecialFolders.h"
#include "manager/format/PrintfEntry.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/SupportRoutines.h"

static const char _rcsid_[] = "";

int32_t gZBLanguage = 0;
char gZBLanguageStr[256] = "English";

namespace {

constexpr char kModule[] = "editor/VersionCheck";

// The resource's bytes as a parsed record; 1 when it is missing or short.
MgErr ReadVers(int32_t id, VersRes* out) {
    UHandle h = nullptr;
    if (RGet(AppResFile(), kVersResType, id, &h) != mgNoErr || !h)
        return mgArgErr;
    int32_t const size = DSGetHandleSize(h);
    MgErr const err = ParseVersRes(reinterpret_cast<uint8_t const*>(*h), size > 0 ? size_t(size) : 0, out);
    // Released after a failed parse too; the record keeps nothing of the handle.
    RRelease(h);
    return err;
}

// The list detached from the file, or null.
UHandle DetachedExtList(int32_t id) {
    UHandle h = nullptr;
    if (RGet(AppResFile(), kExtListResType, id, &h) != mgNoErr || !h)
        return nullptr;
    // A list whose detach fails comes back as null, just like an absent one.
    return RDetach(h) == mgNoErr ? h : nullptr;
}

void ShowMismatch(uint32_t fileVersion) {
    unsigned char mine[256] = {};
    unsigned char theirs[256] = {};
    VersionToText(kZBEngineVersion, mine);
    VersionToText(fileVersion, theirs);
    char text[1024] = {};
    SNPrintf(reinterpret_cast<unsigned char*>(text), sizeof text,
             reinterpret_cast<unsigned char const*>(
                 "Executable version (%p) doesn't match resource file (%p).\\nCheck your configuration."),
             mine, theirs);
    DbgAlert(text);
}

}  // namespace

MgErr CheckResourceFileVersion() {
    VersRes file;
    if (ReadVers(kFileVersId, &file) != mgNoErr) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "no file vers";
        return mgArgErr;
    }
    if (file.version != kZBEngineVersion) {
        ShowMismatch(file.version);
        return mgArgErr;
    }
    VersRes lang;
    if (ReadVers(kLangVersId, &lang) != mgNoErr) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "no lang vers";
        return mgArgErr;
    }
    gZBLanguage = lang.language;
    // Both arrays hold 256 bytes and the parser ends the name with a zero, so copying the full
    // size brings the terminator along.
    std::memcpy(gZBLanguageStr, lang.name, sizeof gZBLanguageStr);
    // Either list may be null here; that does not fail the check.
    SetRezExtensions(DetachedExtList(0), DetachedExtList(2));
    return mgNoErr;
}
