/*
 * Finds the text for an error code, loading the error files the first time one is needed.
 * LookUpErrorCode and the listing functions go through LoadGeneral, which fills the general cache;
 * GetEngineErrorText reads just the engine's file, into whichever cache fits the load state. A
 * host can supply texts through SetErrorCodeData instead, after which the files are not read until
 * the state is reset. The entry points hold one lock while they touch the caches, and helpers take
 * it again, so the mutex must let its owner enter more than once.
 */
#include "execsupp/errors/ErrorCodeLookup.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "editor/AppInternals.h"
#include "editor/appres/VersionCheck.h"
#include "execsupp/errors/ErrorCodeCache.h"
#include "execsupp/errors/ErrorFileLocations.h"
#include "manager/files/SpecialFolders.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/ThMutex.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/ErrorCodeLookup";
constexpr MgErr kBadErrorList = 116;

// Once state is kErrorsAllLoaded, general mixes the texts of many files, so the engine's own texts
// need the second cache. The field state describes general and engineLoaded describes engineOnly;
// each must change together with the cache it describes.
struct ErrorCaches {
    ErrorCodeCache general{"Other", "\n=========================\n", ", "};
    ErrorCodeCache engineOnly{"Other", "\n=========================\n", ", "};
    int32_t state = kErrorsNotLoaded;
    bool engineLoaded = false;
};

ErrorCaches& Caches() {
    static ErrorCaches caches;
    return caches;
}

// The start-up's guard; one of the module's own before it is made.
ThMutex Guard() {
    if (gErrorParseGuard)
        return gErrorParseGuard;
    // The static is initialised once, even when several threads arrive together, so they all get
    // the same mutex.
    static ThMutex const own = [] {
        ThMutex m = nullptr;
        ThMutexCreate(&m, "error files");
        return m;
    }();
    return own;
}

// Remembers the mutex it acquired, so the release goes to that same one even if gErrorParseGuard
// is set in the meantime. It cannot be copied, since a copy would release twice.
class Locked {
public:
    Locked() : m_guard(Guard()) { ThMutexAcquire(m_guard); }
    ~Locked() { ThMutexRelease(m_guard); }
    Locked(Locked const&) = delete;
    Locked& operator=(Locked const&) = delete;

private:
    ThMutex m_guard;
};

// Loads every file into the general cache unless it holds all; 2 when the
// folders cannot be had or memory runs out.
MgErr LoadGeneral() {
    Locked const lock;
    ErrorCaches& c = Caches();
    if (c.state >= kErrorsAllLoaded)
        return mgNoErr;
    ErrorFolders folders;
    if (folders.Compute(gZBLanguage) != mgNoErr)
        return mFullErr;
    std::vector<Path_t**> files;
    // The flag is true just when nothing is loaded yet; it is false when GetEngineErrorText has
    // already put the engine's file into this cache.
    MgErr const gathered = GatherErrorFiles(folders, c.state == kErrorsNotLoaded, &files);
    // The result of ParseFiles is not used: a file that cannot be read or has format errors does
    // not keep the rest from counting as loaded, and it is not tried again on the next lookup.
    if (!gathered)
        c.general.ParseFiles(files, false);
    // The gathered paths belong to this function, so they are released before either return.
    DestroyErrorFiles(&files);
    if (gathered)
        return mFullErr;
    c.state = kErrorsAllLoaded;
    return mgNoErr;
}

void ResetGeneral() {
    Locked const lock;
    Caches().general.Clear();
    Caches().state = kErrorsNotLoaded;
}

// The general cache, loaded when needed and emptied again when memory ran
// out; the caller holds the lock.
ErrorCodeCache const& LoadedGeneral() {
    if (LoadGeneral() == mFullErr)
        ResetGeneral();
    return Caches().general;
}

// The old handle is disposed only once a new text is in hand, so a miss leaves *text untouched.
// The new handle is a copy that outlives any later clearing of the cache.
int32_t LookUp(ErrorCodeCache const& cache, int32_t code, LStrHandle* text) {
    Locked const lock;
    if (cache.NumDefinitions(code) == 0)
        return 0;
    LStrHandle const found = cache.GetText(code);
    if (!found)
        return 0;
    DSDisposeHandle(reinterpret_cast<UHandle>(*text));
    *text = found;
    return 1;
}

// True means null. Callers chain these tests with ||, which stops at the first null, so a pointer
// is tested before the next test dereferences it.
bool ReportNull(void const* p, char const* message) {
    if (p)
        return false;
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << message;
    return true;
}

std::string Text(LStrHandle h) {
    return h && *h && (*h)->cnt > 0 ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt))
                                    : std::string();
}

// The array's count, no more than its handle holds.
template <class Array>
int32_t Length(Array** array) {
    int32_t const size = DSGetHandleSize(reinterpret_cast<UHandle>(array));
    if (size < 0 || static_cast<size_t>(size) < offsetof(Array, elt))
        return 0;
    auto const room = (static_cast<size_t>(size) - offsetof(Array, elt)) / sizeof((*array)->elt[0]);
    int32_t const count = (*array)->dimSize;
    return count < 0 ? 0 : static_cast<int32_t>(std::min(static_cast<size_t>(count), room));
}

void SetElement(LStrArrayHandle array, int32_t i, std::string const& text) {
    // Works on a local copy of the handle, because the call takes its address and may change it;
    // the element is stored back only on success.
    LStrHandle h = (*array)->elt[i];
    if (LStrFromPtr(&h, static_cast<int32_t>(text.size()), text.data()) == mgNoErr)
        (*array)->elt[i] = h;
}

// The path of the engine's own file in the first group's language folder.
Path_t** EngineFilePath() {
    Path_t** path = FNotAPath(nullptr);
    // Each step extends the same path and the first failure skips the rest. The shared return then
    // relies on FDestroyPath leaving path null.
    if (!path || FResDir(path) != mgNoErr || FAppendCStrName(path, "errors") != mgNoErr ||
        FAppendCStrName(path, ErrorLanguageName(gZBLanguage).c_str()) != mgNoErr ||
        FAppendCStrName(path, "zembrol.err") != mgNoErr)
        FDestroyPath(&path);
    return path;
}

struct HostEntry {
    int32_t code;
    std::string text;
};

// {int32 code, string} elements, each read inside the handle.
MgErr ReadHostEntries(UHandle data, std::vector<HostEntry>* entries) {
    int32_t const size = DSGetHandleSize(data);
    if (size < 4)
        return kBadErrorList;
    uint8_t const* const bytes = *data;
    int32_t const count = GetALong(bytes);
    int32_t at = 4;
    // Each entry needs at least 8 bytes, so a handle of 20 bytes can hold at most (20 - 4) / 8 =
    // 2. This rejects an absurd count before the loop starts.
    if (count < 0 || count > (size - at) / 8)
        return kBadErrorList;
    for (int32_t i = 0; i < count; ++i) {
        if (size - at < 8)
            return kBadErrorList;
        int32_t const code = GetALong(bytes + at);
        int32_t const length = GetALong(bytes + at + 4);
        at += 8;
        // Compares with the bytes left instead of adding length to at, which could overflow for a
        // huge length.
        if (length < 0 || length > size - at)
            return kBadErrorList;
        char const* const text = reinterpret_cast<char const*>(bytes + at);
        // The stored text ends at the first zero byte, but at still moves on by the full length to
        // reach the next record.
        auto const end = std::find(text, text + length, '\0');
        entries->push_back({code, std::string(text, end)});
        at += length;
    }
    return mgNoErr;
}

}  // namespace

int32_t ErrorCacheState() {
    Locked const lock;
    return Caches().state;
}

int32_t LookUpErrorCode(MgErr code, LStrHandle* text) {
    if (!text)
        return 0;
    Locked const lock;
    MgErr const load = LoadGeneral();
    // The lookup runs even after a failed load, since the cache may already hold the engine's
    // texts. The reset has to come after it, or those texts would be gone.
    int32_t const found = LookUp(Caches().general, code, text);
    if (load == mFullErr)
        ResetGeneral();
    return found;
}

int32_t GetEngineErrorText(int32_t code, PStr text, LStrHandle* handle) {
    Locked const lock;
    ErrorCaches& c = Caches();
    // Nothing is read when a cache already holds just the engine's texts: general in the
    // engine-only state, or engineOnly once engineLoaded is set.
    if (c.state != kErrorsEngineOnly && !c.engineLoaded) {
        if (Path_t** path = EngineFilePath()) {
            // With nothing loaded, the file goes into general, and a later LoadGeneral builds on
            // it. If general is already complete, the file goes into engineOnly so that the two
            // sets stay apart.
            bool const intoGeneral = c.state == kErrorsNotLoaded;
            ErrorCodeCache& target = intoGeneral ? c.general : c.engineOnly;
            MgErr const parsed = target.ParseFiles({path}, false);
            FDestroyPath(&path);
            if (intoGeneral)
                c.state = kErrorsEngineOnly;
            else
                c.engineLoaded = true;
            // When memory runs out, the partly filled cache is emptied and its flag taken back, so
            // the next call tries again.
            if (parsed == mFullErr) {
                target.Clear();
                if (intoGeneral)
                    c.state = kErrorsNotLoaded;
                else
                    c.engineLoaded = false;
            }
        }
    }
    LStrHandle found = nullptr;
    int32_t const has = LookUp(c.engineLoaded ? c.engineOnly : c.general, code, &found);
    if (text) {
        int32_t const length = LHStrLen(found);
        if (length > 255) {
            DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
                << "Error code text truncated when converting to PStr. Original LStr length=" << length;
        }
        // The first byte holds the length, which cannot exceed 255: a text of 300 bytes is cut to
        // its first 255. A miss leaves found null, so it is read only for a length above zero.
        text[0] = static_cast<unsigned char>(std::min(length, 255));
        if (text[0])
            std::memcpy(text + 1, (*found)->str, text[0]);
    }
    // Ownership passes to the caller only on a hit with a handle given. The old value of *handle
    // is overwritten and not disposed, unlike in LookUpErrorCode.
    if (handle && has)
        *handle = found;
    else
        DSDisposeHandle(reinterpret_cast<UHandle>(found));
    return has;
}

MgErr SetErrorCodeData(UHandle data) {
    if (!data) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "errorCodeData cannot be NULL";
        return mgArgErr;
    }
    std::vector<HostEntry> entries;
    // The whole list is decoded before the cache is touched, so a bad record cannot leave half of
    // the host's texts in it.
    MgErr const err = ReadHostEntries(data, &entries);
    Locked const lock;
    ErrorCaches& c = Caches();
    // A bad list also drops what general held before, and the next lookup loads from the files.
    if (err) {
        c.general.Clear();
        c.state = kErrorsNotLoaded;
        return err;
    }
    // Codes already in the cache get the host's text in each of their families; new codes go to
    // the default family. Marking the cache complete then keeps LoadGeneral from reading the
    // files.
    for (HostEntry const& entry : entries)
        c.general.SetText(entry.code, entry.text);
    c.state = kErrorsAllLoaded;
    return mgNoErr;
}

// The flags must fall with the contents: a cache emptied but still marked as loaded would answer
// every lookup with 0.
void ClearErrorCaches() {
    Locked const lock;
    ErrorCaches& c = Caches();
    c.general.Clear();
    c.engineOnly.Clear();
    c.state = kErrorsNotLoaded;
    c.engineLoaded = false;
}

int32_t GValidateErrorCodes(int32_t first) {
    constexpr int32_t kRanges[][2] = {{1, 122}, {1000, 1508}};
    LStrHandle scratch = nullptr;
    int32_t missing = 0;
    for (auto const& range : kRanges) {
        // Both ends of a range are included. A first of 500 lies past 122, so the first range is
        // skipped and the search begins at 1000; a first of 1200 begins there. The loops stop at
        // the first code without a text.
        for (int32_t code = std::max(first, range[0]); code <= range[1] && !missing; ++code) {
            if (!LookUpErrorCode(code, &scratch))
                missing = code;
        }
    }
    // Each successful lookup disposes the text before it, so just the last one is left to release
    // here.
    DSDisposeHandle(reinterpret_cast<UHandle>(scratch));
    return missing;
}

int32_t GGetNumErrorFamilies(int32_t* count) {
    if (ReportNull(count, "numFamilies cannot be NULL"))
        return 1;
    Locked const lock;
    *count = static_cast<int32_t>(LoadedGeneral().NumFamilies());
    return *count;
}

MgErr GGetNumErrorCodesInFamily(LStrHandle* familyName, int32_t* count) {
    if (ReportNull(familyName, "inputFamilyName cannot be NULL") ||
        ReportNull(*familyName, "*inputFamilyName cannot be NULL") || ReportNull(count, "numCodes cannot be NULL"))
        return mgArgErr;
    // Held from the load to the count, so no other thread can clear the cache in between.
    Locked const lock;
    *count = LoadedGeneral().GetCodesInFamily(Text(*familyName), nullptr);
    return mgNoErr;
}

int32_t GGetAllErrorFamilies(LStrArrayHandle* familyNames, LStrArrayHandle* familyDisplayNames) {
    if (ReportNull(familyNames, "familyNames cannot be NULL") ||
        ReportNull(*familyNames, "*familyNames cannot be NULL") ||
        ReportNull(familyDisplayNames, "familyDisplayNames cannot be NULL") ||
        ReportNull(*familyDisplayNames, "*familyDisplayNames cannot be NULL"))
        return 1;
    Locked const lock;
    ErrorCodeCache const& cache = LoadedGeneral();
    if (cache.NumEntries() == 0)
        return 0;
    int32_t const names = Length(*familyNames);
    int32_t const displays = Length(*familyDisplayNames);
    // Empty or unequal arrays are just reported; the filling below is bounded by each array's own
    // length.
    if (names == 0 || displays == 0)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Unallocated array handles";
    if (names != displays)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Array handles have different sizes";
    std::vector<std::string> displayNames;
    cache.GetFamilyDisplayNames(&displayNames);
    // Arrays are filled in place and not resized. With five families, room for three display names
    // and two names, three display names and two names are written.
    int32_t const n = std::min(displays, static_cast<int32_t>(displayNames.size()));
    for (int32_t i = 0; i < n; ++i) {
        SetElement(*familyDisplayNames, i, displayNames[static_cast<size_t>(i)]);
        if (i < names)
            SetElement(*familyNames, i, cache.GetFamilyNameFromDisplayName(displayNames[static_cast<size_t>(i)]));
    }
    return 1;
}

int32_t GGetErrorCodes(LStrHandle* familyName, Int32ArrayHandle* ecArray, LStrArrayHandle* errMsgArray) {
    if (ReportNull(familyName, "inputFamilyName cannot be NULL") ||
        ReportNull(*familyName, "*inputFamilyName cannot be NULL") || ReportNull(ecArray, "ecArray cannot be NULL") ||
        ReportNull(*ecArray, "*ecArray cannot be NULL") || ReportNull(errMsgArray, "errMsgArray cannot be NULL") ||
        ReportNull(*errMsgArray, "*errMsgArray cannot be NULL"))
        return 1;
    Locked const lock;
    ErrorCodeCache const& cache = LoadedGeneral();
    if (cache.NumEntries() == 0)
        return 0;
    std::vector<std::pair<int32_t, std::string>> codes;
    cache.GetCodesInFamily(Text(*familyName), &codes);
    int32_t const numbers = Length(*ecArray);
    int32_t const texts = Length(*errMsgArray);
    // The two arrays are bounded separately: with five codes, three number slots and ten text
    // slots, three numbers and five texts are written. Slots beyond the last code keep their old
    // contents.
    for (int32_t i = 0; i < static_cast<int32_t>(codes.size()); ++i) {
        if (i < numbers)
            (**ecArray)->elt[i] = codes[static_cast<size_t>(i)].first;
        if (i < texts)
            SetElement(*errMsgArray, i, codes[static_cast<size_t>(i)].second);
    }
    return 1;
}
