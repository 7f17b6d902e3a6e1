/*
 * Loads a script server library from the "script" folder and wraps it in a ScriptDLLObj.
 * LoadScriptLinkObj checks the name, builds the path, loads the library, makes the object, binds
 * its entry points and then completes its creation. The library belongs to the object once that
 * exists, and the destructor unloads it.
 */
#include "diagram/nodes/ScriptServer.h"

#include <new>

#include "manager/app/ExternalCode.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/AutoPath.h"

namespace {

unsigned char const kScriptFolder[] = "\x06script";

// Resets the external-code context when it goes.
struct FetchContext {
    explicit FetchContext(void* context) { SetContextForFetchDll(context); }
    ~FetchContext() { SetContextForFetchDll(nullptr); }
    // A copy would clear the context when it went, while the first object still needed it.
    FetchContext(FetchContext const&) = delete;
    FetchContext& operator=(FetchContext const&) = delete;
};

}  // namespace

// The order must match ScriptEntry, because BindEntries uses one index for both the name and the
// slot.
char const* const kScriptEntryNames[kScriptEntryCount] = {
    "zbsnImplementsVersion",
    "zbsnInitNew",
    "zbsnCleanup",
    "zbsnSetScript",
    "zbsnExecute",
    "zbsnGetScriptName",
    "zbsnServerSupportTypes",
    "zbsnSetZembrolData",
    "zbsnGetZembrolData",
    "zbsnEditScript",
    "zbsnFinishEdit",
    "zbsnBringEditWinToFront",
    "zbsnCompile",
    "zbsnGetScript",
    "zbsnFirstImplementedVersion",
    "zbsnLastImplementedVersion",
    "zbsnBeginExecute",
    "zbsnEndExecute",
    "zbsnSetZembrolDataEx",
    "zbsnGetZembrolDataEx",
};

ScriptDLLObj::ScriptDLLObj(LinkIdentity const& id, MODULE_ID library) : LinkObj(id), m_library(library) {}

ScriptDLLObj::~ScriptDLLObj() {
    UnloadExternalLibrary(m_library);
}

bool ScriptDLLObj::InheritsFrom(uint32_t code) const {
    return LinkObjKindAccepts(kLinkObjScriptDLL, code);
}

// A base priority of 0x0D becomes 0x0F and then 0x03; bits 4 to 7 pass through.
uint8_t ScriptDLLObj::QueuePriority() const {
    return static_cast<uint8_t>((LinkObj::QueuePriority() | 0x3) & ~0xC);
}

void ScriptDLLObj::BindEntries() {
    // The look-up result is not tested, as a missing entry is allowed; callers test the pointer
    // instead.
    for (int32_t e = 0; e < kScriptEntryCount; ++e)
        FindExternalSymbol(kScriptEntryNames[e], &m_library, &m_entries[e]);
    // Has to follow the loop, since the question is itself one of the entries bound there.
    if (auto const support = Entry<ZbsnSupportTypesProc>(kZbsnServerSupportTypes))
        support(&m_supportTypes[0], &m_supportTypes[1], &m_supportTypes[2]);
}

Path_t** NewScriptFolderPath() {
    AutoPath folder(FEmptyPath(nullptr));
    if (!folder.Get() || FResDir(folder.Get()) != mgNoErr || FAppendName(folder.Get(), kScriptFolder) != mgNoErr)
        return nullptr;
    // The path is taken out and the AutoPath emptied, so its destructor leaves alone what the
    // caller now owns.
    Path_t** const made = folder.Get();
    *folder.Var() = nullptr;
    return made;
}

LinkObj* LoadScriptLinkObj(MgErr* err, LinkIdentity const& id, LoadState* ls) {
    MgErr local = mgNoErr;
    MgErr& error = err ? *err : local;
    error = mgNoErr;
    // The name comes from the VI file: it may only name a file of the folder.
    unsigned char const* const name = id.GetSimpleName();
    if (!IsPlainFileName(name)) {
        error = mgArgErr;
        return nullptr;
    }
    // Stays set through loading, binding and completion, and is reset on every return below.
    FetchContext const context(id.GetContext());
    AutoPath path(NewScriptFolderPath());
    error = path.Get() ? FAppendName(path.Get(), name) : mFullErr;
    MODULE_ID library = nullptr;
    if (error == mgNoErr)
        error = LoadExternalLibraryFromPath(path.Get(), &library, nullptr, 0);
    if (error != mgNoErr)
        return nullptr;
    auto* const obj = new (std::nothrow) ScriptDLLObj(id, library);
    if (!obj) {
        // No object owns the library yet, so it has to be unloaded by hand.
        UnloadExternalLibrary(library);
        error = mFullErr;
        return nullptr;
    }
    obj->BindEntries();
    error = LinkObj::CompleteCreation(obj, ls);
    return obj;
}
