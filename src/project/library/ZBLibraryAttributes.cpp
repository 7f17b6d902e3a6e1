// The library's own keys among the properties of its document's root item;
// every other key is a generic attribute of the contents folder.
#include "project/library/ZBLibrary.h"

#include <string_view>

#include "data/core/DataBuiltInTDs.h"
#include "data/variant/ZbVariant.h"
#include "linker/linkobj/LinkRef.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/text/StringLStr.h"
#include "project/document/ProjectStringHell.h"
#include "project/library/LibraryFile.h"
#include "project/library/ProjectPseudoPaths.h"

namespace {

struct TextHold {
    ~TextHold() {
        if (h)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
    }
    LStrHandle h = nullptr;
};

MgErr ReadText(ZbVariant const& value, TextHold* out) {
    return value.GetContents(&out->h, DataBuiltInTD(kBuiltInString), 0, 0);
}

// The text as a path; a relative one against the folder of the library's
// file (1 when it has none).
MgErr ResolveLibraryRelativePath(LStrHandle text, Path_t** libraryPath, Path_t*** out) {
    std::string const s(text ? reinterpret_cast<char const*>(LStrBuf(*text)) : "", static_cast<std::size_t>(LHStrLen(text)));
    Path_t** parsed = nullptr;
    if (MgErr const err = ConvertPlatformIndependentTextToPath(&parsed, s.c_str()))
        return err;
    if (!FIsAPathOfType(parsed, fRelPath)) {
        *out = parsed;
        return mgNoErr;
    }
    if (!libraryPath || !FIsAbsPath(libraryPath)) {
        FDestroyPath(&parsed);
        return mgArgErr;
    }
    Path_t** const folder = FEmptyPath(nullptr);
    Path_t** const joined = FEmptyPath(nullptr);
    MgErr err = folder && joined ? FDirName(libraryPath, folder) : MgErr{mFullErr};
    if (err == mgNoErr)
        err = FAddPath(folder, parsed, joined);
    if (err == mgNoErr)
        err = FNormalizePath(joined);
    Path_t** rest[] = {folder, parsed, err == mgNoErr ? nullptr : joined};
    for (Path_t** p : rest)
        if (p)
            FDestroyPath(&p);
    if (err == mgNoErr)
        *out = joined;
    return err;
}

}  // namespace

// Points the containing-library reference at the file the text names,
// unless it is resolved already; 74 when that is the library's own file.
static MgErr SetContainingLibPath(ZBLibrary* library, LStrHandle text) {
    LinkRef* const ref = library->GetContainingLibRef();
    if (!ref || ref->GetRefee() || LHStrLen(text) == 0)
        return mgNoErr;
    Path_t** path = nullptr;
    if (MgErr const err = ResolveLibraryRelativePath(text, library->GetPath(), &path))
        return err;
    MgErr err = mgNoErr;
    if (library->GetPath() && PseudoPathsEqual(library->GetPath(), path, library->Identity().GetContext()))
        err = kLibraryDataErr;
    else
        ref->UpdateNameAndResolve(LinkIdentity(ref->Identity(), path, LinkIdentity::kArchiveUnknown), 1);
    FDestroyPath(&path);
    return err;
}

MgErr ZBLibrary::LoadAttribute(CProjectStringHell const& key, ZbVariant const& value) {
    std::string_view const k(key.GetCString() ? key.GetCString() : "");
    if (k == "QL.Lib.ContainingLib" || k == "QL.Lib.Icon")
        return mgNoErr;
    if (k == "QL.Lib.ContainingLibPath" || k == "QL.Lib.LocalName" || k == "QL.Lib.Locked") {
        TextHold text;
        if (MgErr const err = ReadText(value, &text))
            return err;
        if (k == "QL.Lib.ContainingLibPath")
            return SetContainingLibPath(this, text.h);
        if (k == "QL.Lib.LocalName")
            return LStrFromPtr(&m_localName, LHStrLen(text.h), text.h ? LStrBuf(*text.h) : nullptr);
        std::string_view const lock(text.h ? reinterpret_cast<char const*>(LStrBuf(*text.h)) : "",
                                    static_cast<std::size_t>(LHStrLen(text.h)));
        if (std::string_view("locked").substr(0, lock.size()) == lock) {
            m_locked = 1;
            return mgNoErr;
        }
        return ParseSignatureDigest(&m_passwordDigest, LStrBuf(*text.h), lock.size());
    }
    return m_contents.LibraryItem::LoadAttribute(key, value);
}
