#include "exec/extfunc/ExtFuncLibraries.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "manager/app/ExternalCode.h"
#include "manager/memory/MemoryManager.h"

namespace {

void Store(MgErr* out, MgErr err) {
    if (out)
        *out = err;
}

// The target of alias `index`, when the handle holds it.
bool AliasTarget(LStrArrayHandle targets, int32_t index, std::string* out) {
    if (!targets || !*targets || index < 0)
        return false;
    int32_t const size = DSGetHandleSize(reinterpret_cast<UHandle>(targets));
    int64_t const needed = int64_t{offsetof(LStrArray, elt)} + int64_t{index + 1} * int64_t{sizeof(LStrHandle)};
    if (index >= (**targets).dimSize || needed > size)
        return false;
    LStrHandle const target = (**targets).elt[index];
    if (!target || !*target || (**target).cnt <= 0)
        return false;
    out->assign(reinterpret_cast<char const*>((**target).str), static_cast<std::size_t>((**target).cnt));
    return true;
}

}  // namespace

void* LookupLibFunction(MODULE_ID library, char const* libraryPath, char const* name, CPStrHandle* aliasNames,
                        LStrArrayHandle* aliasTargets, MgErr* err) {
    Store(err, mgNoErr);
    if (!name || !*name)
        return nullptr;
    void* entry = nullptr;
    MgErr const lookup = FindExternalSymbol(name, &library, &entry);
    Store(err, lookup);
    if (lookup == mgNoErr || !aliasNames || !aliasTargets)
        return lookup == mgNoErr ? entry : nullptr;
    if (!*aliasNames &&
        GetLibraryExportNames(libraryPath, reinterpret_cast<UHandle*>(aliasNames),
                              reinterpret_cast<UHandle*>(aliasTargets)) != mgNoErr)
        return nullptr;
    std::size_t const length = std::strlen(name);
    if (length > 255)
        return nullptr;
    unsigned char pname[256];
    pname[0] = static_cast<unsigned char>(length);
    std::memcpy(pname + 1, name, length);
    int32_t index = -1;
    std::string target;
    if (!FindNameInCPStr(*aliasNames, pname, &index) || !AliasTarget(*aliasTargets, index, &target))
        return nullptr;
    entry = nullptr;
    MgErr const aliased = FindExternalSymbol(target.c_str(), &library, &entry);
    Store(err, aliased);
    return aliased == mgNoErr ? entry : nullptr;
}

void* LookupLibFunction(MODULE_ID library, char const* libraryPath, LStrHandle name, CPStrHandle* aliasNames,
                        LStrArrayHandle* aliasTargets, MgErr* err) {
    Store(err, mgNoErr);
    if (!name || !*name || (**name).cnt <= 0)
        return nullptr;
    std::string const text(reinterpret_cast<char const*>((**name).str), static_cast<std::size_t>((**name).cnt));
    return LookupLibFunction(library, libraryPath, text.c_str(), aliasNames, aliasTargets, err);
}

void DisposeLibAliases(CPStrHandle* aliasNames, LStrArrayHandle* aliasTargets) {
    if (aliasTargets && *aliasTargets) {
        LStrArrayHandle const targets = *aliasTargets;
        int32_t const size = DSGetHandleSize(reinterpret_cast<UHandle>(targets));
        for (int32_t i = 0; *targets && i < (**targets).dimSize &&
                            int64_t{offsetof(LStrArray, elt)} + int64_t{i + 1} * int64_t{sizeof(LStrHandle)} <= size;
             ++i)
            if (LStrHandle target = (**targets).elt[i])
                DSDisposeHandle(reinterpret_cast<UHandle>(target));
        DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(aliasTargets));
    }
    if (aliasNames)
        DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(aliasNames));
}

bool FindNameInCPStr(CPStrHandle list, ConstPStr name, int32_t* index) {
    if (index)
        *index = -1;
    if (!list || !*list || !name)
        return false;
    std::size_t const size = static_cast<std::size_t>(DSGetHandleSize(reinterpret_cast<UHandle>(list)));
    for (CPStrCursor c(*list, size); !c.AtEnd(); c.Next()) {
        if (PStrCmp(c.Member(), name) == 0) {
            if (index)
                *index = c.Index();
            return true;
        }
    }
    return false;
}
