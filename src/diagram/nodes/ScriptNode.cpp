/*
 * Runs a script node against its server library through the entry points a ScriptDLLObj holds. The
 * three exported routines share one ScriptRunTable: ScriptNodeInitServer stores an instance in it,
 * ScriptNodeExec uses that instance, and ScriptNodeCleanup closes and zeroes it. ScriptNodeExec
 * builds a ScriptRun on the stack; its Run goes through the steps, and its Fail ends a broken run
 * and fills the error cluster.
 */
#include "diagram/nodes/ScriptNode.h"

#include <string>

#include "data/flatten/FlattenVersion.h"
#include "diagram/nodes/ScriptErrorText.h"
#include "diagram/nodes/ScriptServer.h"
#include "execsupp/errors/ErrorClusters.h"
#include "manager/app/WindowManager.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/dstm/DSTM.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "diagram/nodes/ScriptNode";

// The line comes from the caller, so the report points at the routine that was handed the bad
// table.
bool TableIsGood(ScriptRunTable const* table, char const* complaint, int line) {
    if (table && table->magic == kScriptTableMagic)
        return true;
    DebugStream(kFile, line, _rcsid_, kDAbort) << complaint;
    return false;
}

// The cast rests on the GetType test; an object of another type counts as no server, just like
// null.
ScriptDLLObj* ServerOf(ScriptRunTable const* table) {
    LinkObj* const obj = table->server;
    return obj && obj->GetType() == kLinkObjScriptDLL ? static_cast<ScriptDLLObj*>(obj) : nullptr;
}

// One run of the node: what the failure text needs on the way.
struct ScriptRun {
    DSHeader* ds;
    ScriptRunTable const* table;
    ScriptDLLObj* server;
    uintptr_t instance;
    char errorText[ZB_SCRIPT_ERROR_TEXT_SIZE] = {};
    // Both words start at 1 because a zero word turns 1050 into 1089. A server without zbsnExecute
    // therefore still reports 1050.
    int32_t word1 = 1;
    int32_t word2 = 1;
    int32_t variableId = 0;
    // Tells Fail whether zbsnBeginExecute was called and so needs its zbsnEndExecute.
    bool begun = false;

    uint8_t* At(int32_t offset) const { return reinterpret_cast<uint8_t*>(ds) + offset; }

    TDR TypeOf(ScriptVariable const& v) const {
        auto const* map = static_cast<DSTM const*>(ds->typeMap);
        if (!map || v.typeIndex < 0 || static_cast<uint32_t>(v.typeIndex) >= map->GetNumEntries())
            return TDR();
        return map->GetEntry(static_cast<uint32_t>(v.typeIndex)).GetTD();
    }

    // One variable to or from the server: the Ex call, else the plain one.
    MgErr Transfer(ScriptVariable const& v, bool output) {
        // Recorded before anything can fail, so that the error text can name this variable.
        variableId = v.id;
        ZBPtrBlock const flat(TypeOf(v).NewFlatTD(gZBVersion));
        if (!flat)
            return kScriptOutputErr;
        ScriptEntry const ex = output ? kZbsnGetZembrolDataEx : kZbsnSetZembrolDataEx;
        ScriptEntry const plain = output ? kZbsnGetZembrolData : kZbsnSetZembrolData;
        int32_t result = 0;
        // Only the Ex form is handed errorText; when the plain form fails, this call has added no
        // server text.
        if (auto const call = server->Entry<ZbsnDataExProc>(ex))
            result = call(instance, At(v.dataOffset), v.id, flat.get(), errorText);
        else if (auto const call4 = server->Entry<ZbsnDataProc>(plain))
            result = call4(instance, At(v.dataOffset), v.id, flat.get());
        if (result == ZB_SCRIPT_SUCCESS)
            return mgNoErr;
        return output ? kScriptOutputErr : kScriptInputErr;
    }

    MgErr TransferAll(bool output) {
        for (int32_t i = 0; i < table->count; ++i) {
            ScriptVariable const& v = table->vars[i];
            // One loop serves both directions. With flags 1, 0, 1 the input pass sends only
            // vars[1], and the output pass reads vars[0] and vars[2].
            if (((v.flags & kScriptVarOutput) != 0) == output)
                if (MgErr err = Transfer(v, output))
                    return err;
        }
        // Cleared after a full pass, so a later failure is not tied to the last variable.
        variableId = 0;
        return mgNoErr;
    }

    void End() const {
        if (auto const end = server->Entry<ZbsnInstanceProc>(kZbsnEndExecute))
            end(instance);
    }

    // Begin, inputs, script, execute, outputs, end. Success calls End here; the early returns
    // leave it to Fail, so a run does not end twice.
    MgErr Run() {
        if (!server)
            return kScriptNoServerErr;
        if (!instance)
            return kScriptNoInstanceErr;
        if (auto const begin = server->Entry<ZbsnInstanceProc>(kZbsnBeginExecute)) {
            begin(instance);
            begun = true;
        }
        if (MgErr err = TransferAll(false))
            return err;
        auto const setScript = server->Entry<ZbsnSetScriptProc>(kZbsnSetScript);
        // Setting the script and executing are required, so a missing entry fails like a refused
        // call; begin and end are optional.
        if (!setScript || setScript(instance, At(table->scriptOffset)) != ZB_SCRIPT_SUCCESS)
            return kScriptSetScriptErr;
        auto const execute = server->Entry<ZbsnExecuteProc>(kZbsnExecute);
        if (!execute || execute(instance, &word1, &word2, errorText) != ZB_SCRIPT_SUCCESS)
            return kScriptExecuteErr;
        if (MgErr err = TransferAll(true))
            return err;
        End();
        return mgNoErr;
    }

    MgErr Fail(MgErr code, ErrorIOClust* error) {
        // A run that failed before the begin call skips this, which also keeps End from using a
        // null server.
        if (begun && instance)
            End();
        // The server may leave its text without an end.
        errorText[ZB_SCRIPT_ERROR_TEXT_SIZE - 1] = '\0';
        ScriptFailure failure{code, errorText, variableId, word1, word2};
        // Done before the text is built, since ScriptFailureText selects by code: 1050 with word1
        // at 0 becomes 1089 and gets that text.
        failure.code = ScriptFailureCode(failure);
        if (error) {
            std::string const text = ScriptFailureText(failure);
            SetErrorIOClust(error, 1, failure.code, kErrSourceCStr, text.c_str(), ds);
        }
        return failure.code;
    }
};

}  // namespace

uintptr_t ScriptNodeInitServer(ScriptRunTable* table) {
    if (!TableIsGood(table, "Corrupted Script Node Runtime Table!", __LINE__))
        return 0;
    ScriptDLLObj* const server = ServerOf(table);
    if (!server)
        return 0;
    if (int32_t const delay = gZBConfigSettings.token515; delay > 0)
        WSleep(delay);
    // Without this entry the table's instance stays as it was and is what the caller gets.
    if (auto const initNew = server->Entry<ZbsnInitNewProc>(kZbsnInitNew))
        table->instance = initNew(1);
    return table->instance;
}

void ScriptNodeCleanup(ScriptRunTable* table) {
    if (!TableIsGood(table, "Corrupted Script Node Runtime Table!", __LINE__))
        return;
    ScriptDLLObj* const server = ServerOf(table);
    if (!server || !table->instance)
        return;
    if (auto const cleanup = server->Entry<ZbsnInstanceProc>(kZbsnCleanup))
        cleanup(table->instance);
    // Cleared even when the server exports no zbsnCleanup, so a second cleanup does nothing and a
    // later run stops with 1046.
    table->instance = 0;
}

MgErr ScriptNodeExec(DSHeader* ds, ScriptRunTable* table, ErrorIOClust* error) {
    if (!TableIsGood(table, "ScriptNodeExec: Corrupted Script RunTime Table!", __LINE__))
        return mgArgErr;
    if (!ds) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "ScriptNodeExec: no data space";
        return mgArgErr;
    }
    ScriptRun run{ds, table, ServerOf(table), table->instance};
    MgErr const err = run.Run();
    return err ? run.Fail(err, error) : mgNoErr;
}
