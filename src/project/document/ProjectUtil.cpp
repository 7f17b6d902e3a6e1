/*
 * Converts between path handles, platform-independent text and system strings, and reads strings
 * from project items through one shared template. The provider folders build on each other, Icons
 * on Providers on Framework, and their texts stay in one static cache. Temporary handles and
 * system strings are released in the function that obtained them, after their text has been
 * copied. The busy counter at the end is separate, static state shared by all its instances.
 */
#include "project/document/ProjectUtil.h"

#include "manager/files/SpecialFolders.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"
#include "manager/text/ZbString.h"
#include "manager/time/TimeManager.h"
#include "platform/VRQOsDep.h"
#include "project/document/ProjectItemTypes.h"

namespace ProjectUtil {

namespace {

using ql::vrq::WideString;

// An empty field means "not computed yet"; there is no separate flag.
struct Folders {
    WideString framework;
    WideString providers;
    WideString icons;
};

// A function-local static is built on the first call and lives until the program ends, so the
// references returned by Framework and Providers stay valid.
Folders& Cache() {
    static Folders folders;
    return folders;
}

WideString const& Framework() {
    WideString& text = Cache().framework;
    // When the resource folder cannot be read the text stays empty, and the next call tries again.
    if (text.empty()) {
        Path_t** res = FEmptyPath(nullptr);
        if (res && FResDir(res) == mgNoErr) {
            UHandle c = PathToCString(res);
            if (c) {
                text = ql::vrq::osdep::path::Join(ql::vrq::Utf8ToWide(ql::vrq::NarrowString(
                                                      reinterpret_cast<char const*>(*c))),
                                                  WideString(u"Framework"));
                DSDisposeHandle(c);
            }
        }
        if (res)
            FDisposePath(res);
    }
    return text;
}

WideString const& Providers() {
    WideString& text = Cache().providers;
    if (text.empty())
        text = ql::vrq::osdep::path::Join(Framework(), WideString(u"Providers"));
    return text;
}

// The getter is a template argument, so each adapter below is a single call. A negative result
// returns before the text is touched. Otherwise the string belongs to this function and is freed
// even when out is null, and a success code other than S_OK reaches the caller unchanged.
template <HRESULT (IzbProjectDataItem::*Get)(char16_t**)>
HRESULT ItemText(IzbProjectDataItem* item, CProjectStringHell* out) {
    if (!item)
        return E_POINTER;
    char16_t* text = nullptr;
    HRESULT const r = (item->*Get)(&text);
    if (r < 0)
        return r;
    if (out)
        out->SetWString(text);
    ql::vrq::osdep::SystemFreeString(text);
    return r;
}

}  // namespace

MgErr PathToPlatformIndependentText(Path_t** path, WideString* out) {
    LStrHandle text = nullptr;
    MgErr const err = ConvertPathToPlatformIndependentText(path, &text);
    // Only a successful conversion writes *out, which lets ConvertUrlForWriting promise the same.
    // The handle is disposed on either outcome.
    if (err == mgNoErr && out)
        *out = CProjectStringHell(text).GetWideString();
    if (text)
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return err;
}

MgErr PlatformIndependentTextToPath(WideString const& text, Path_t*** out) {
    ql::vrq::NarrowString const narrow = ql::vrq::WideToUtf8(text);
    return ConvertPlatformIndependentTextToPath(out, narrow.c_str());
}

// Passes the held path as it stands. Text that has not been parsed into a path yet is not parsed
// here.
MgErr PathHolderToText(CProjectPathHell& holder, WideString* out) {
    return PathToPlatformIndependentText(holder.GetPath(), out);
}

MgErr GetFrameworkPath(WideString* out) {
    if (out)
        *out = Framework();
    return mgNoErr;
}

MgErr GetProviderPath(WideString* out) {
    if (out)
        *out = Providers();
    return mgNoErr;
}

MgErr GetProviderPathAsPath(Path_t** path) {
    if (!path)
        return mgArgErr;
    FEmptyPath(path);
    ql::vrq::NarrowString const text = ql::vrq::WideToUtf8(Providers());
    FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &path);
    return mgNoErr;
}

WideString GetIconPath() {
    WideString& text = Cache().icons;
    if (text.empty())
        text = ql::vrq::osdep::path::Join(Providers(), WideString(u"Icons"));
    return text;
}

HRESULT GetItemLabel(IzbProjectDataItem* item, CProjectStringHell* out) {
    return ItemText<&IzbProjectDataItem::GetLabel>(item, out);
}

HRESULT GetItemURL(IzbProjectDataItem* item, CProjectStringHell* out) {
    return ItemText<&IzbProjectDataItem::GetURL>(item, out);
}

HRESULT GetItemClass(IzbProjectDataItem* item, CProjectStringHell* out) {
    return ItemText<&IzbProjectDataItem::GetClass>(item, out);
}

// The result is S_OK in every case. When the item is null or its class cannot be read, *out
// receives a default-constructed Guid, so callers have to look at the value.
HRESULT GetItemClassGUID(IzbProjectDataItem* item, ql::vrq::Guid* out) {
    CProjectStringHell type;
    ql::vrq::Guid id;
    if (GetItemClass(item, &type) >= 0)
        TypeNameToGUID(type, &id);
    if (out)
        *out = id;
    return S_OK;
}

ql::vrq::Guid GetItemID(IzbProjectDataItem* item) {
    ql::vrq::Guid id;
    if (item)
        item->GetID(&id);
    return id;
}

HRESULT PathToSystemString(Path_t** path, char16_t** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // A value that is no path is not an error: the caller gets S_OK with a null string and must
    // test the pointer as well as the result.
    if (!FIsAPath(path))
        return S_OK;
    LStrHandle text = nullptr;
    if (FPathToDSString(path, &text) != mgNoErr || !text)
        return E_FAIL;
    // The long string ends with a zero byte that is no part of the text.
    CProjectStringHell holder(text);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    *out = holder.NewSystemString();
    return *out ? S_OK : E_OUTOFMEMORY;
}

void SetPathHolder(Path_t** path, char const* fallback, CProjectPathHell* holder) {
    if (!holder)
        return;
    // A null path is treated like an empty one. A null fallback leaves the earlier text in place,
    // since SetCString ignores null. With a real path only the path is replaced.
    if (!path || FIsEmptyPath(path)) {
        holder->m_text.SetCString(fallback);
        holder->SetPath(nullptr);
    } else {
        holder->SetPath(path);
    }
}

int32_t CheckDbgProjectOption(int32_t mask) {
    return mask & 0;
}

}  // namespace ProjectUtil

int32_t CStillBusy::s_busyCt = 0;
uint32_t CStillBusy::s_timeLastNotBusy = 0;
int32_t CStillBusy::s_lastLineNum = 0;

CStillBusy::CStillBusy(int32_t line) : m_line(line) {
    ++s_busyCt;
}

CStillBusy::~CStillBusy() {
    if (--s_busyCt == 0) {
        s_timeLastNotBusy = MilliSecs();
        s_lastLineNum = m_line;
    }
}

extern "C" MgErr PathLeafToCStr(Path_t** path, char* buf) {
    // A Pascal string is a length byte and up to 255 characters, which fills 256 bytes. As a C
    // string the same name needs 255 plus the zero, hence the size asked of buf.
    unsigned char name[256];
    MgErr const err = FNamePtr(path, name);
    if (err == mgNoErr && buf)
        PToCStr(name, buf);
    return err;
}

extern "C" int32_t CreateAppBuildConfigFileWrapper(void) {
    return 1;
}
