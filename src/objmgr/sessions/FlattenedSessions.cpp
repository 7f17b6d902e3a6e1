#include "objmgr/sessions/FlattenedSessions.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "data/flatten/RefnumFlattenHooks.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/format/BinDataReader.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "objmgr/core/GenericRefObject.h"
#include "objmgr/core/OMInterface.h"
#include "objmgr/generic/GenericSessionCalls.h"
#include "objmgr/generic/OMRCGenClassMgr.h"
#include "objmgr/sessions/GenericSessions.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "typedesc/core/descriptor/TDServices.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "objmgr/GenericSessions";
constexpr int32_t kInfoNames = 11;

void Report(_DebugOutputLevel level, char const* text) {
    DebugStream(kFile, __LINE__, _rcsid_, level) << text;
}

void DisposeLStr(LStrHandle h) {
    if (h)
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

struct OwnedLStr {
    LStrHandle h = nullptr;
    ~OwnedLStr() { DisposeLStr(h); }
    OwnedLStr() = default;
    OwnedLStr(OwnedLStr const&) = delete;
    OwnedLStr& operator=(OwnedLStr const&) = delete;
};

OMRCGenClass* GenClassOf(TDROMId const& id) {
    return dynamic_cast<OMRCGenClass*>(OMGetClass(id, nullptr, nullptr));
}

OMRCGenClassMgr* GenMgrOf(TDROMId const& id) {
    return dynamic_cast<OMRCGenClassMgr*>(OMGetMgr(id));
}

void WriteText(BinDataWriter* writer, std::string const& text) {
    writer->WriteI32(static_cast<int32_t>(text.size()));
    if (!text.empty())
        writer->WriteBytes(text.data(), static_cast<uint32_t>(text.size()));
}

// The save entry point called in its plain or extended form; an exception
// of the library is caught and reported. *threw tells.
MgErr CallSave(void* entry, bool extended, uint32_t session, int32_t* size, LStrHandle* data, int32_t flags,
               uintptr_t w1, uintptr_t w2, bool* threw) {
    *threw = false;
    try {
        if (extended)
            return CallEntry(entry, session, size, data, flags, w1, w2);
        return CallEntry(entry, session, size, data);
    } catch (...) {
        *threw = true;
        Report(kDWarn, "An exception was thrown while saving data in external library. Zembrol can't continue");
        return mgNoErr;
    }
}

// The data part's size of the refnum's record (lock taken).
int32_t CachedSize(uint32_t refnum) {
    RefObjLock const lock;
    GenericRefObject const* obj = RefObjFindIndex(refnum);
    return obj ? obj->cachedFlatSize : 0;
}

void SetCachedSize(uint32_t refnum, int32_t size) {
    RefObjLock const lock;
    if (GenericRefObject* obj = RefObjFindIndex(refnum))
        obj->cachedFlatSize = size;
}

// The data part through the library's save entry point.
int32_t SaveData(void* entry, bool extended, uint32_t refnum, bool write, uintptr_t w1, uintptr_t w2,
                 BinDataWriter* writer, int32_t flags) {
    uint32_t session = 0;
    GMLookupSesn(refnum, &session, nullptr, false);
    bool threw = false;
    if (!write) {
        int32_t size = 0;
        if (MgErr err = CallSave(entry, extended, session, &size, nullptr, flags, w1, w2, &threw); err || size < 0) {
            Report(kDWarn, "An error occurred while saving data in an external library, data will not be saved");
            size = 0;
        }
        SetCachedSize(refnum, size + 4);
        return size + 4;
    }
    int32_t const n = std::max(CachedSize(refnum), 4) - 4;
    OwnedLStr data;
    data.h = reinterpret_cast<LStrHandle>(DSNewHClr(static_cast<uint32_t>(n) + sizeof(int32_t)));
    if (!data.h) {
        Report(kDWarn, "Could not allocate memory to save data");
    } else {
        (*data.h)->cnt = n;
        if (n > 0) {
            int32_t size = n;
            MgErr const err = CallSave(entry, extended, session, &size, &data.h, flags, w1, w2, &threw);
            if (!threw && (err || LHStrLen(data.h) != n))
                Report(kDWarn, "An error occured in an external library while saving data. Zembrol can't continue");
        }
    }
    // Exactly the measured length, whatever the library left.
    writer->WriteI32(n);
    int32_t const have = std::min(LHStrLen(data.h), n);
    if (have > 0)
        writer->WriteBytes(LStrBuf(*data.h), static_cast<uint32_t>(have));
    static constexpr uint8_t kZeros[64] = {};
    for (int32_t left = n - have; left > 0; left -= static_cast<int32_t>(sizeof kZeros))
        writer->WriteBytes(kZeros, static_cast<uint32_t>(std::min<int32_t>(left, sizeof kZeros)));
    return n + 4;
}

// The data part without a save entry point: the kept data, else an empty
// long string, in both passes alike.
int32_t KeptData(uint32_t refnum, bool write, BinDataWriter* writer) {
    RefObjLock const lock;
    GenericRefObject const* obj = RefObjFindIndex(refnum);
    LStrHandle const kept = obj ? obj->keptData : nullptr;
    if (write) {
        if (kept)
            writer->WriteLStr(*kept);
        else
            writer->WriteI32(0);
    }
    return 4 + LHStrLen(kept);
}

std::string TextOf(LStrHandle h) {
    return LStrText(h);
}

// Ensures a record in the variable and registers the word with no cleanup.
MgErr RegisterRestored(TDR const& type, uint32_t* refnum, uint32_t session) {
    if (!RefObjFindIndex(*refnum)) {
        if (MgErr err = RefObjAddByName(nullptr, refnum, GMRefnumTypeId(type), nullptr))
            return err;
    }
    return GMRegisterSesnPrivate(nullptr, session, refnum, nullptr, type, -1, nullptr);
}

// Calls the restore entry point; false when there is none, it failed or it
// threw (reported).
bool Restore(RCGenSessionInfo& record, LStrHandle* data, uint32_t* session, MgErr* err) {
    void* entry = nullptr;
    if ((*err = record.GetProc(kRCGenRestoreProc, &entry)) != mgNoErr || !entry)
        return false;
    try {
        *err = CallEntry(entry, session, data);
    } catch (...) {
        Report(kDWarn, "An exception was thrown while registering data in external library");
        *err = mgNoErr;
        return false;
    }
    return *err == mgNoErr;
}

}  // namespace

MgErr JoinLibraryPath(std::string* out, char const* dir, char const* name) {
    if (!out)
        return mgArgErr;
    std::string const d = dir ? dir : "";
    *out = d;
    if (d.size() > 1 && d.back() != '/')
        *out += '/';
    *out += name ? name : "";
    return mgNoErr;
}

int32_t GMFlattenSesn(TDR const& type, uint32_t refnum, int32_t write, uintptr_t w1, uintptr_t w2,
                      BinDataWriter* writer, int32_t flags) {
    bool const writing = write && writer;
    TDROMId const id = GMRefnumTypeId(type);
    OMRCGenClass* const cls = GenClassOf(id);
    OMRCGenClassMgr* const mgr = GenMgrOf(id);
    std::string path;
    std::string info;
    int32_t callOption = 1;
    if (cls && mgr) {
        RCGenSessionInfo& record = cls->GetSessionInfo();
        JoinLibraryPath(&path, mgr->GetLibraryDir(), record.Text(RCGenText::kLibraryName));
        char const* const infoName = record.Text(RCGenText::kInfoProc);
        info = infoName ? infoName : "";
        callOption = record.Word(RCGenWord::kCallOption);
    }
    if (writing) {
        WriteText(writer, path);
        WriteText(writer, info);
        writer->WriteI32(callOption);
    }
    int32_t const head = static_cast<int32_t>(12 + path.size() + info.size());
    if (!refnum || (!cls && !mgr)) {
        if (writing)
            writer->WriteI32(0);
        return head + 4;
    }
    RCGenSessionInfo* const record = RCGenKindRecordOf(id);
    void* entry = nullptr;
    bool extended = true;
    if (record && record->GetProc(kRCGenFreeSavedProc, &entry) == mgNoErr && !entry) {
        extended = false;
        record->GetProc(kRCGenSaveProc, &entry);
    }
    if (!entry)
        return head + KeptData(refnum, writing, writer);
    return head + SaveData(entry, extended, refnum, writing, w1, w2, writer, flags);
}

MgErr GMRegisterClassFromInfoProc(TDROMId const& id, int32_t callOption, char const* libraryPath,
                                  char const* infoName) {
    GenClassNames first;
    first.libraryPath = libraryPath;
    first.cleanupMode = -1;
    first.kind = id.GetRIDoKind();
    first.callOption = callOption;
    first.copy = "";
    first.info = infoName;
    MgErr const result = GMRegisterGenClass(id, first, RCGenLibraryOrigin::kOutsideData);
    OMRCGenClass* const cls = GenClassOf(id);
    if (!cls)
        return result;
    void* entry = nullptr;
    if (MgErr err = cls->GetSessionInfo().GetProc(kRCGenInfoProc, &entry))
        return err;
    std::array<std::string, kInfoNames> names;
    std::array<bool, kInfoNames> given{};
    for (int32_t i = 0; entry && i < kInfoNames; ++i) {
        OwnedLStr name;
        MgErr err = mgNoErr;
        try {
            err = CallEntry(entry, i, &name.h);
        } catch (...) {
            Report(kDWarn, "External library called by Zembrol caused an exception");
            return kGMLibraryException;
        }
        if (err)
            return err;
        if (LHStrLen(name.h)) {
            names[i] = TextOf(name.h);
            given[i] = true;
        }
    }
    auto const at = [&](int32_t i) { return given[i] ? names[i].c_str() : nullptr; };
    GenClassNames second;
    second.libraryPath = libraryPath;
    second.open = at(2);
    second.close = at(3);
    second.cleanupMode = -1;
    second.save = at(1);
    second.restore = at(0);
    second.kind = first.kind;
    second.callOption = callOption;
    second.copy = at(4);
    second.info = infoName;
    second.regEvent = at(7);
    second.unregEvent = at(8);
    second.contextOpen = at(9);
    second.freeSaved = at(10);
    return GMRegisterGenClass(id, second, RCGenLibraryOrigin::kOutsideData);
}

MgErr GMUnflattenSesn(TDR const& type, uint32_t* refnum, BinDataReader* reader) {
    if (!reader || !refnum)
        return mgArgErr;
    OwnedLStr path;
    OwnedLStr info;
    OwnedLStr data;
    path.h = reader->ReadLStr();
    info.h = reader->ReadLStr();
    int32_t const callOption = reader->ReadI32();
    data.h = reader->ReadLStr();
    if (MgErr err = reader->GetError())
        return err;
    TDROMId const id = GMRefnumTypeId(type);
    MgErr err = mgNoErr;
    if (!GenClassOf(id)) {
        if (path.h && info.h)
            err = GMRegisterClassFromInfoProc(id, callOption, TextOf(path.h).c_str(), TextOf(info.h).c_str());
        else
            err = mFullErr;
    }
    bool restored = false;
    OMRCGenClass* const cls = err ? nullptr : GenClassOf(id);
    if (cls && data.h) {
        uint32_t session = 0;
        MgErr restoreErr = mgNoErr;
        if (Restore(cls->GetSessionInfo(), &data.h, &session, &restoreErr)) {
            err = RegisterRestored(type, refnum, session);
            restored = err == mgNoErr;
        } else {
            err = restoreErr;
        }
    }
    if (restored || !data.h)
        return err;
    // No library took the data: it stays with the refnum, to be written
    // back unchanged.
    err = RegisterRestored(type, refnum, 0);
    if (err)
        return err;
    {
        RefObjLock const lock;
        if (GenericRefObject* obj = RefObjFindIndex(*refnum)) {
            DisposeLStr(obj->keptData);
            obj->keptData = data.h;
            obj->cachedFlatSize = LHStrLen(data.h) + 4;
            data.h = nullptr;
        }
    }
    Report(kDPrintf, "Don't have a flatten function");
    return mgNoErr;
}

void InstallGenericSessionServices() {
    TDServices& s = GetTDServices();
    s.cookieToSession = GMCookieToSesn;
    s.unflattenRefnum = GMUnflattenSesn;
}

namespace {

// The writer's data space and the datum's address go to an extended save
// entry point as its two words (both null from the ordinary data writer).
int32_t FlattenSessionRefData(TDR const& td, uint32_t refnum, int32_t write, DataSpace* dsp, void const* datum,
                              ZBDataWriter* writer) {
    int32_t const flags = writer ? static_cast<int32_t>(writer->GetFlags()) : 0;
    return GMFlattenSesn(td, refnum, write, reinterpret_cast<uintptr_t>(dsp), reinterpret_cast<uintptr_t>(datum),
                         writer, flags);
}

}  // namespace

void InstallSessionFlattenHook() {
    RefnumFlattenHooks hooks = GetRefnumFlattenHooks();
    hooks.flattenRefData = FlattenSessionRefData;
    SetRefnumFlattenHooks(hooks);
}
