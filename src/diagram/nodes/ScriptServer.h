// Script servers: shared libraries of the resource folder's "script" folder,
// loaded when a VI's script node names one, kept as 'SFTB' link objects that
// hold the library and the entry points it exports.
#pragma once

#include <cstdint>

#include "diagram/nodes/ScriptServerABI.h"
#include "linker/linkobj/LinkObj.h"
#include "platform/PlatformModules.h"

// The entry points in look-up order; a server may lack any of them.
enum ScriptEntry : int32_t {
    kZbsnImplementsVersion,
    kZbsnInitNew,
    kZbsnCleanup,
    kZbsnSetScript,
    kZbsnExecute,
    kZbsnGetScriptName,
    kZbsnServerSupportTypes,
    kZbsnSetZembrolData,
    kZbsnGetZembrolData,
    kZbsnEditScript,
    kZbsnFinishEdit,
    kZbsnBringEditWinToFront,
    kZbsnCompile,
    kZbsnGetScript,
    kZbsnFirstImplementedVersion,
    kZbsnLastImplementedVersion,
    kZbsnBeginExecute,
    kZbsnEndExecute,
    kZbsnSetZembrolDataEx,
    kZbsnGetZembrolDataEx,
    kScriptEntryCount
};

extern char const* const kScriptEntryNames[kScriptEntryCount];

class ScriptDLLObj final : public LinkObj {
public:
    // Owns the library: the destructor unloads it.
    ScriptDLLObj(LinkIdentity const& id, MODULE_ID library);
    ~ScriptDLLObj() override;

    // 'SFTB' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override { return kLinkObjScriptDLL; }
    // The base order with bits 0 and 1 set and 2 and 3 clear.
    uint8_t QueuePriority() const override;

    // Looks every entry point up, then asks the server for its three
    // supported-type words when it exports the question.
    void BindEntries();

    template <class Proc>
    Proc Entry(ScriptEntry e) const {
        return reinterpret_cast<Proc>(m_entries[e]);
    }
    bool Has(ScriptEntry e) const { return m_entries[e] != nullptr; }
    int32_t SupportTypes(int i) const { return m_supportTypes[i]; }

private:
    MODULE_ID m_library;
    void* m_entries[kScriptEntryCount] = {};
    int32_t m_supportTypes[3] = {};
};

// The server of the identity's simple name in the "script" folder, made and
// completed; null with *err when the name is not one plain file name (1),
// the library does not load, or memory runs out (2). The error of the
// completion comes with the object.
LinkObj* LoadScriptLinkObj(MgErr* err, LinkIdentity const& id, LoadState* ls);

// The "script" folder of the resource folder; null when it cannot be made.
Path_t** NewScriptFolderPath();
