// The library's own keys among the properties of its document's root item;
// every other key is a generic attribute of the contents folder.
#include "project/library/ZBLibrary.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "data/core/DataBuiltInTDs.h"
#include "data/variant/ZbVariant.h"
#include "linker/linkobj/LinkRef.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "project/document/ProjectStringHell.h"
#include "project/library/LibVersionText.h"
#include "project/library/LibraryFile.h"
#include "project/library/ProjectPseudoPaths.h"

static const char _rcsid_[] = "";
static char const kReportFile[] = "project/ZBLibraryAttributes";

namespace {

// Owns the string that ReadText fills and frees it on every way out of LoadAttribute, so whatever
// is handed text.h must take its own copy of the bytes.
struct TextHold {
    ~TextHold() {
        if (h)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
    }
    LStrHandle h = nullptr;
};

// The view points into the handle's own block, so it holds only while the handle lives and is
// neither resized nor moved.
std::string_view TextOf(LStrHandle h) {
    return {h ? reinterpret_cast<char const*>(LStrBuf(*h)) : "", static_cast<std::size_t>(LHStrLen(h))};
}

MgErr ReadText(ZbVariant const& value, TextHold* out) {
    return value.GetContents(&out->h, DataBuiltInTD(kBuiltInString), 0, 0);
}

// The text as a path; a relative one against the folder of the library's
// file (1 when it has none).
MgErr ResolveLibraryRelativePath(LStrHandle text, Path_t** libraryPath, Path_t*** out) {
    // The handle's text carries a length and no terminator, while the converter takes a C string;
    // the copy adds the terminator.
    std::string const s(TextOf(text));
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
    // For a library file /p/lib/A and the text ../doc/h, folder becomes /p/lib and joined
    // /p/lib/../doc/h, which normalizes to /p/doc/h.
    Path_t** const folder = FEmptyPath(nullptr);
    Path_t** const joined = FEmptyPath(nullptr);
    MgErr err = folder && joined ? FDirName(libraryPath, folder) : MgErr{mFullErr};
    if (err == mgNoErr)
        err = FAddPath(folder, parsed, joined);
    if (err == mgNoErr)
        err = FNormalizePath(joined);
    // The two intermediate paths go in either case; joined goes too unless it is the result. *out
    // is written only on success, so a caller must not read it after an error.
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
    // A library that is not nested has no reference to update; its text is passed over without an
    // error, as is an empty one.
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

namespace {

enum class LibKey { kIgnored, kVersion, kContainingPath, kLocalName, kDescription, kHelpPath, kHelpTag, kLock, kMenu };

// The library's own keys and the last file version in which each has its
// meaning; in later files the key is a generic attribute.
struct LibKeyRow {
    std::string_view key;
    LibKey what;
    uint32_t lastFileVersion;
};
constexpr uint32_t kEveryFile = 0xFFFFFFFF;
// A row matches when the key is equal and the file version is at most the row's last. A file of
// version 0x08208000 is past 0x08004001, so its QL.Lib.Password is stored as a generic attribute,
// while its QL.Lib.Locked still reaches kLock.
constexpr LibKeyRow kLibKeys[] = {
    {"QL.Lib.Version", LibKey::kVersion, kEveryFile},
    {"QL.Lib.ContainingLibPath", LibKey::kContainingPath, kEveryFile},
    {"QL.Lib.ContainingLib", LibKey::kIgnored, kEveryFile},
    {"QL.Lib.DisplayName", LibKey::kLocalName, 0x08002167},
    {"QL.Lib.LocalName", LibKey::kLocalName, kEveryFile},
    {"QL.Lib.Description", LibKey::kDescription, kEveryFile},
    {"QL.Lib.HelpPath", LibKey::kHelpPath, kEveryFile},
    {"QL.Lib.HelpTag", LibKey::kHelpTag, kEveryFile},
    {"QL.Lib.Icon", LibKey::kIgnored, kEveryFile},
    {"QL.Lib.Locked", LibKey::kLock, kEveryFile},
    {"QL.Lib.Password", LibKey::kLock, 0x08004001},
    {"QL.Lib.DefaultMenu", LibKey::kMenu, 0x08006024},
};

}  // namespace

MgErr ZBLibrary::LoadAttribute(CProjectStringHell const& key, ZbVariant const& value) {
    std::string_view const k(key.GetCString() ? key.GetCString() : "");
    auto const row = std::find_if(std::begin(kLibKeys), std::end(kLibKeys), [&](LibKeyRow const& r) {
        return r.key == k && m_fileVersion <= r.lastFileVersion;
    });
    // The qualified call runs LibraryItem's own version, passing over any override in the folder
    // class.
    if (row == std::end(kLibKeys))
        return m_contents.LibraryItem::LoadAttribute(key, value);
    // Ignored keys return before the value is read, so a value that is not a string cannot fail
    // the load.
    if (row->what == LibKey::kIgnored)
        return mgNoErr;
    TextHold text;
    if (MgErr const err = ReadText(value, &text))
        return err;
    switch (row->what) {
    case LibKey::kVersion:
        // A malformed version is reported and leaves the version as it was;
        // the library still loads.
        if (MgErr const err = ParseLibVersionText(text.h, &m_version))
            DebugStream(kReportFile, __LINE__, _rcsid_, kDWarn) << "Malformed library version, error " << err;
        return mgNoErr;
    case LibKey::kContainingPath:
        return SetContainingLibPath(this, text.h);
    case LibKey::kLocalName:
        return ReplaceText(&m_localName, text.h);
    case LibKey::kDescription:
        return ReplaceText(&m_description, text.h);
    case LibKey::kHelpTag:
        return ReplaceText(&m_helpTag, text.h);
    case LibKey::kHelpPath: {
        // Not a path until the text resolves.
        if (m_helpPath)
            FDestroyPath(&m_helpPath);
        m_helpPath = FNotAPath(nullptr);
        if (!m_helpPath)
            return mFullErr;
        Path_t** resolved = nullptr;
        // On failure m_helpPath keeps the placeholder made above; the earlier help path is already
        // gone.
        if (MgErr const err = ResolveLibraryRelativePath(text.h, GetPath(), &resolved))
            return err;
        FDestroyPath(&m_helpPath);
        m_helpPath = resolved;
        return mgNoErr;
    }
    case LibKey::kLock: {
        std::string_view const lock = TextOf(text.h);
        // The text is compared with as many leading bytes of "locked" as it has, so "lock" sets
        // m_locked, and so does an empty text. Other text is parsed as a digest; it has at least
        // one byte, so the handle dereferenced for it is not null.
        if (std::string_view("locked").substr(0, lock.size()) == lock) {
            m_locked = 1;
            return mgNoErr;
        }
        return ParseSignatureDigest(&m_passwordDigest, LStrBuf(*text.h), lock.size());
    }
    case LibKey::kMenu:
        // An empty menu text is dropped without an error and makes no attribute; a filled one is
        // kept under its own key.
        return LHStrLen(text.h) > 0 ? m_contents.LibraryItem::LoadAttribute(key, value) : MgErr{mgNoErr};
    // Handled before the switch; listed so that each LibKey has a case.
    case LibKey::kIgnored:
        break;
    }
    return mgNoErr;
}
