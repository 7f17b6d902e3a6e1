#include "exec/extfunc/ExtFuncDynLib.h"

#include <cstring>

#include "exec/sched/CodeProcBoundary.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/extfunc/ExtFuncLibraries.h"
#include "exec/extfunc/ExtFuncWrappers.h"
#include "manager/app/ExternalCode.h"
#include "manager/app/LibExtensions.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "objmgr/generic/RCGenLibraries.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kTLSIndexExport[] = "SetZBRTTLSIndex";

static_assert(sizeof(void*) != 4 || (sizeof(DynLibRecord) == 32 && sizeof(DynLibNameTable) == 20),
              "the records' layout is shared with compiled code");

template <class T>
T* RecordAt(DataSpace* space, intptr_t offset) {
    if (offset < 0 || offset > INT32_MAX || offset % static_cast<intptr_t>(alignof(T)) != 0 ||
        !DSOffsetInRange(space, static_cast<int32_t>(offset), static_cast<int32_t>(sizeof(T))))
        return nullptr;
    return reinterpret_cast<T*>(space->Data() + offset);
}

Path_t** LoadedPath(DynLibRecord const* record) {
    return static_cast<Path_t**>(record->path);
}

MgErr CallCallback(DynLibRecord* record, int which) {
    return ExtFuncCBWrapper(reinterpret_cast<ExtFuncCallbackProc>(record->callback[which]),
                            reinterpret_cast<uintptr_t>(record->saveFlag), &record->instanceData);
}

void Unbind(DynLibRecord* record) {
    UnloadExternalLibrary(static_cast<MODULE_ID>(record->library));
    Path_t** path = LoadedPath(record);
    FDestroyPath(&path);
    std::memset(record, 0, sizeof *record);
}

// The library's path with this host's extension on its last name; 7 with a
// report for a folder outside the driver folders.
MgErr HostLibraryPath(Path_t** path, AutoPath* out) {
    *out->Var() = FEmptyPath(nullptr);
    if (!out->Get() || FPathCpy(out->Get(), path) != mgNoErr)
        return mFullErr;
    unsigned char name[256];
    if (MgErr err = FNamePtr(out->Get(), name))
        return err;
    if (MgErr err = SetLibExtension(name, out->Get(), false))
        return err;
    AutoPath folder(FEmptyPath(nullptr));
    if (!folder.Get())
        return mFullErr;
    if (FDirName(out->Get(), folder.Get()) != mgNoErr ||
        !RCGenLibraryDirAllowed(folder.Get(), RCGenLibraryOrigin::kOutsideData)) {
        DebugStream("exec/ExtFuncDynLib", __LINE__, _rcsid_, kDWarn)
            << "Library outside the driver folders not loaded: " << out->Get();
        return fnfErr;
    }
    return mgNoErr;
}

MgErr Resolve(DynLibRecord* record, DynLibNameTable const* table, MODULE_ID library, char const* libraryPath) {
    CPStrHandle aliasNames = nullptr;
    LStrArrayHandle aliasTargets = nullptr;
    auto lookup = [&](void* name, MgErr* err) {
        return LookupLibFunction(library, libraryPath, static_cast<LStrHandle>(name), &aliasNames, &aliasTargets, err);
    };
    MgErr err = mgNoErr;
    record->function = lookup(table->name[0], &err);
    // The export is optional: without it the save flag stays 0.
    void* tlsIndex = nullptr;
    if (err == mgNoErr && FindExternalSymbol(kTLSIndexExport, &library, &tlsIndex) == mgNoErr)
        record->saveFlag = tlsIndex;
    for (int i = 0; err == mgNoErr && i < 3; ++i)
        record->callback[i] = lookup(table->name[i + 1], &err);
    DisposeLibAliases(&aliasNames, &aliasTargets);
    record->instanceData = 0;
    return err;
}

MgErr Bind(Path_t** path, DSHeader* header, int32_t nameTableOffset) {
    DataSpace* const space = DataSpaceOf(header);
    auto* const table = RecordAt<DynLibNameTable>(space, nameTableOffset);
    DynLibRecord* const record =
        table ? RecordAt<DynLibRecord>(space, static_cast<intptr_t>(table->recordOffset)) : nullptr;
    if (!record)
        return mgArgErr;
    if (path && LoadedPath(record) && FPathCmp(path, LoadedPath(record)) == 0)
        return mgNoErr;
    MgErr err = ReleaseBoundLibrary(record);
    if (!path || FIsEmptyPath(path))
        return err;
    AutoPath hostPath;
    if ((err = HostLibraryPath(path, &hostPath)) != mgNoErr)
        return err;
    MODULE_ID const library = RCGenLoadLibrary(hostPath.Get(), RCGenLibraryOrigin::kOutsideData);
    if (!library)
        return fnfErr;
    record->library = library;
    if (UHandle text = PathToCString(hostPath.Get())) {
        err = Resolve(record, table, library, reinterpret_cast<char const*>(*text));
        DSDisposeHandle(text);
    } else {
        err = mFullErr;
    }
    if (err == mgNoErr && record->callback[0])
        err = CallCallback(record, 0);
    Path_t** copy = nullptr;
    if (err == mgNoErr) {
        copy = FEmptyPath(nullptr);
        if (!copy || FPathCpy(copy, path) != mgNoErr)
            err = mFullErr;
    }
    if (err != mgNoErr) {
        FDestroyPath(&copy);
        Unbind(record);
        return err;
    }
    record->path = copy;
    return mgNoErr;
}

}  // namespace

MgErr ReleaseBoundLibrary(DynLibRecord* record) {
    if (!record->library && !record->path)
        return mgNoErr;
    MgErr const err = record->library && record->callback[1] ? CallCallback(record, 1) : mgNoErr;
    Unbind(record);
    return err;
}

extern "C" MgErr ExtFuncDynLibWrapper(Path_t** path, DSHeader* ds, int32_t nameTableOffset) {
    return CodeProcBoundary("ExtFuncDynLibWrapper", MgErr{mFullErr}, [&] { return Bind(path, ds, nameTableOffset); });
}
