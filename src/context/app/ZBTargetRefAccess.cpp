// The properties and methods of target references.
#include <cstring>
#include <vector>

#include "context/app/ContextServices.h"
#include "context/app/ThisApp.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBTargetRef.h"
#include "context/dirchain/DirChain.h"
#include "context/target/ZBTarget.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

namespace {

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream("context/ZBTargetRefAccess", line, _rcsid_, level);
}

// A Pascal string into the long-string location.
MgErr FromPStr(void* data, unsigned char const* text) {
    return LStrFromPtr(static_cast<LStr***>(data), text ? text[0] : 0, text ? text + 1 : nullptr);
}

using NameQuery = unsigned char* (ZBTarget::*)(ZBContext*, unsigned char*);

MgErr FromQuery(ZBTarget* target, NameQuery query, void* data) {
    unsigned char buffer[256] = {};
    return FromPStr(data, (target->*query)(nullptr, buffer));
}

MgErr TargetDirProperty(ZBTarget* target, void* data) {
    if (!data)
        return mgNoErr;
    Path_t** copy = target->GetTargetDir();
    if (copy && FPathToPath(&copy) != mgNoErr)
        copy = nullptr;
    auto* const location = static_cast<Path_t***>(data);
    if (!*location) {
        *location = copy;
        return mgNoErr;
    }
    const MgErr err = FPathCpy(*location, copy);
    FDisposePath(copy);
    return err;
}

MgErr ScratchAppProperty(ZBTarget* target, void* data) {
    auto* const cookie = static_cast<uint32_t*>(data);
    if (cookie)
        *cookie = 0;
    ZBContext* const scratch = target->ScratchCntxt();
    if (!scratch)
        return mgNotSupported;
    if (cookie)
        *cookie = NewAppRefCookie(&scratch->App());
    return mgNoErr;
}

MgErr Deprecated(uint32_t selector) {
    Report(__LINE__, kDWarnInternal) << "DoZBTargetProperty : Deprecated property 0x"
                                     << DbgFmtNum(static_cast<unsigned long>(selector), "%lx");
    return mgNotSupported;
}

bool IsPseudoPath(Path_t** path) {
    unsigned char first[256] = {};
    return FNthName(path, 0, first) == mgNoErr && first[0] > 0 && first[1] == '<';
}

}  // namespace

MgErr DoZBTargetProperty(ZBTargetReference_t refnum, VIRefAttrEntry& entry) {
    ZBTargetRef* ref = nullptr;
    // The live test: a reference whose target went has nothing to answer.
    if (const MgErr err = LookupZBTargetRef(refnum, &ref, 1))
        return err;
    ZBTarget* const target = ref->GetZBTarget();
    void* const data = entry.value.data;
    switch (entry.selector - kZBTargetPropBase) {
        case 0: return data ? CopyTargetClassName(target, static_cast<LStr***>(data)) : MgErr{mgNoErr};
        case 1: return FromPStr(data, target->URL());
        case 2: return data ? target->Description(static_cast<LStr***>(data), nullptr) : MgErr{mgNoErr};
        case 3:
        case 4: return Deprecated(entry.selector);
        case 5: return FromQuery(target, &ZBTarget::OSName, data);
        case 6: return FromQuery(target, &ZBTarget::OSVersion, data);
        case 7: return TargetDirProperty(target, data);
        case 8: return FromQuery(target, &ZBTarget::CPUName, data);
        case 9: return mgNotSupported;
        case 10: return ScratchAppProperty(target, data);
        default:
            Report(__LINE__, kDWarnInternal) << "DoZBTargetProperty : Unhandled property 0x"
                                             << DbgFmtNum(static_cast<unsigned long>(entry.selector), "%lx");
            return kTargetRefUnhandledPropErr;
    }
}

MgErr ZBTargetRefDoMethodSub(ZBTargetReference_t refnum, uint32_t selector, std::vector<RequestValue>& params) {
    ZBTargetRef* ref = nullptr;
    if (const MgErr err = LookupZBTargetRef(refnum, &ref, 1))
        return err;
    ZBTarget* const target = ref->GetZBTarget();
    auto const param = [&](std::size_t i) { return i < params.size() ? params[i].data : nullptr; };
    switch (selector) {
        case kZBTargetMethBase: {  // "GetAttributes"
            auto* const name = static_cast<LStr***>(param(1));
            if (!name || !*name || !param(2))
                return mgArgErr;
            return target->GetTargetAttributes(*name, static_cast<LStr***>(param(2)));
        }
        case kZBTargetMethBase + 1:  // "SetAttributes"
            return mgNotSupported;
        case kZBTargetMethBase + 2: {  // "_CustomCommand"
            auto* const command = static_cast<LStr***>(param(1));
            auto* const input = static_cast<ZbVariant**>(param(2));
            if (!command || !input)
                return mgArgErr;
            if (!*command)
                return kTargetBadCommandErr;
            return target->ClientCommand(*command, *input, static_cast<ZbVariant**>(param(0)));
        }
        case kZBTargetPropBase + 3:  // "LocateFile"
        case kZBTargetPropBase + 4:  // "DirChain"
            return mgNotSupported;
        case kZBTargetPropBase + 5: {  // "ResolveSymbolicPaths"
            auto* const path = static_cast<Path_t***>(param(1));
            auto* const out = static_cast<UHandle*>(param(2));
            if (!path || !out)
                return mgNoErr;
            return ResolveSymbolicPaths(*path, target->TargetDirChain(), out);
        }
        default:
            Report(__LINE__, kDWarnInternal) << "ZBTargetRefDoMethodSub : Unknown ZBTarget method";
            return kTargetRefUnknownMethodErr;
    }
}

MgErr ResolveSymbolicPaths(Path_t** path, DirChain* chain, UHandle* out) {
    if (chain && IsPseudoPath(path)) {
        std::vector<Path_t**> resolved;
        for (DirChain* c = chain; c; c = c->GetParentChain()) {
            Path_t** copy = path;
            if (FPathToPath(&copy) != mgNoErr)
                continue;
            c->ResolvePseudoPath(&copy);
            resolved.push_back(copy);
        }
        if (!out) {
            for (Path_t** p : resolved)
                FDisposePath(p);
            return mgArgErr;
        }
        return SetPathArray(out, resolved);
    }
    if (!out)
        return mgArgErr;
    Path_t** copy = path;
    if (FPathToPath(&copy) != mgNoErr)
        return mFullErr;
    return SetPathArray(out, {copy});
}

// The application's side --------------------------------------------------------------------

MgErr ThisApp::ZBTargetAttrVector(ZBTargetRef*, PropMethOptions const&, VIRefAttrPB* pb, unsigned char*,
                                  PropAsyncRefBase**) {
    for (std::size_t i = 0; i < pb->attrs.size(); ++i) {
        VIRefAttrEntry& entry = pb->attrs[i];
        if (!entry.value.data)
            continue;
        const MgErr err = pb->classID == kZBTargetClassID ? DoZBTargetProperty(pb->refnum, entry) : MgErr{mgNoErr};
        if (err != mgNoErr) {
            DiscardRequestOutputs(pb->attrs, i);
            pb->error = err;
            pb->errorPosition = static_cast<int32_t>(i) + 1;
            return err;
        }
    }
    return mgNoErr;
}

MgErr ThisApp::ZBTargetDoMethod(ZBTargetRef*, PropMethOptions const&, VIRefMethPB* pb, unsigned char*,
                                MethAsyncRef**) {
    return ZBTargetRefDoMethodSub(pb->refnum, pb->selector, pb->params);
}

MgErr ThisApp::TypeCastZBTargetRef(ZBTargetRef*, TDR const*, TDR const*, int32_t, unsigned char***, unsigned char*,
                                   TypeCastAsyncRef**) {
    return kTargetRefTypeCastErr;
}

MgErr ThisApp::ReleaseZBTargetRef(ZBTargetRef* ref) {
    return DestroyZBTargetRef(ref);
}

MgErr ThisApp::DestroyZBTargetRef(ZBTargetRef* ref) {
    return ObroReleaseCore(ref);
}

// The entry points ------------------------------------------------------------------------------

namespace {

// Empties the caller's error outputs (local ones stand in) and finds the
// live reference.
template <typename PB>
MgErr BeginRequest(PB* pb, ZBTargetRef** ref) {
    if (!pb)
        return mgArgErr;
    DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&pb->errorText));
    if (pb->errorCode)
        *pb->errorCode = mgNoErr;
    return LookupZBTargetRef(pb->refnum, ref, 1);
}

bool DiscardsOutputs(MgErr err) {
    return err > 0 && err != kContextPostedErr;
}

}  // namespace

MgErr ZBTargetRefAttrVector(VIRefAttrPB* pb, PropMethOptions const& options) {
    ZBTargetRef* ref = nullptr;
    if (const MgErr err = BeginRequest(pb, &ref))
        return err;
    const MgErr err = ref->App() ? ref->App()->ZBTargetAttrVector(ref, options, pb) : MgErr{kTargetRefNoAppErr};
    if (DiscardsOutputs(err))
        DiscardRequestOutputs(pb->attrs, 0);
    return err;
}

MgErr ZBTargetRefDoMethod(VIRefMethPB* pb, PropMethOptions const& options) {
    ZBTargetRef* ref = nullptr;
    if (const MgErr err = BeginRequest(pb, &ref))
        return err;
    const MgErr err = ref->App() ? ref->App()->ZBTargetDoMethod(ref, options, pb) : MgErr{kTargetRefNoAppErr};
    if (DiscardsOutputs(err))
        DiscardRequestOutputs(pb->params, 0);
    return err;
}
