// Properties and methods of the application and of VIs through the C
// interface: the types of their data, and the gets, sets and invocations,
// which run as transactions on the user-interface thread.
#include <array>

#include "context/app/TargetRefRequests.h"
#include "server/base/ZBObjLookups.h"
#include "server/cintf/CIntCalls.h"
#include "server/cintf/CIntMessage.h"
#include "server/cintf/CIntTypeForms.h"
#include "server/cintf/ZBCInterface.h"
#include "server/vis/dispatch/VIServerDispatch.h"

namespace {

// Sizes the two arrays in Method, which lie on its stack: 64 parameters are accepted, 65 are
// refused with mgArgErr.
constexpr int32_t kMaxMethodParams = 64;
// Tested as a bit, so directions 2 and 3 both count as output and 1 does not.
constexpr uint32_t kOutputDirection = 0x2;

PropMethOptions LocalCaller() {
    return PropMethOptions(PropMethOptions::kLocalCaller);
}

// Carries a request on the application class to the user-interface thread. It borrows params from
// the stack frame of Property or Method, so it must not outlive the call that built it.
class AppTransaction final : public CIntGenTransaction {
public:
    using CIntGenTransaction::CIntGenTransaction;
    MgErr PropertyCommon(unsigned char* errText, PropAsyncRefBase** async) override {
        int32_t code = 0;
        uint32_t index = 0;
        // Two results come back: the call's own error and a separate code. The call's error wins;
        // with err 0 and code 7 the caller gets 7. The index is not passed on, as Property sends a
        // single record.
        MgErr const err = AppRefAttrVector(ref, static_cast<uint32_t>(count), params, LocalCaller(), &code, &index,
                                           errText, async);
        return err ? err : code;
    }
    // The selector is read from params[0] even when count is 0, so the caller must supply one
    // filled record for a method without parameters.
    MgErr DoMethod(unsigned char* errText, MethAsyncRef** async) override {
        return AppRefDoMethod(ref, params[0].sel.selector, count, params, LocalCaller(), errText, async, nullptr);
    }
};

// The counterpart for VI references, under the same lifetime rule; the class chosen as template
// argument decides which pair of server calls a request reaches.
class VITransaction final : public CIntGenTransaction {
public:
    using CIntGenTransaction::CIntGenTransaction;
    MgErr PropertyCommon(unsigned char* errText, PropAsyncRefBase** async) override {
        int32_t code = 0;
        uint32_t index = 0;
        MgErr const err = VIRefAttrVector(ref, static_cast<uint32_t>(count), params, LocalCaller(), &code, &index,
                                          errText, async, nullptr);
        return err ? err : code;
    }
    MgErr DoMethod(unsigned char* errText, MethAsyncRef** async) override {
        return VIRefDoMethod(ref, params[0].sel.selector, count, params, LocalCaller(), errText, async, nullptr);
    }
};

// The reference is a 32-bit cookie carried in the pointer's bits, so it is never dereferenced
// here. Null becomes kUnknownAppRefCookie, for VI references as well as application ones.
uint32_t TransactionRef(void* word) {
    uint32_t const ref = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(word));
    return ref ? ref : kUnknownAppRefCookie;
}

MgErr RunTransaction(CIntKind kind, CIntGenTransaction* t, bool rootLevel, unsigned char* message) {
    CIntCallInfo info;
    info.kind = kind;
    info.transaction = t;
    info.rootLevel = rootLevel ? 1 : 0;
    info.message = message;
    return CIntCallServerInUserThread(&info);
}

// Runs a get or a set as a transaction of one record. The record points straight at the caller's
// value, and the kGet flag alone tells the two directions apart.
template <class Transaction>
MgErr Property(int32_t classId, void* ref, int propId, void* value, bool get, unsigned char* errText) {
    unsigned char message[kCIntMessageSize] = {};
    // Kept in a local because the record holds its address; it has to live until RunTransaction
    // returns.
    TDR type = GetPropTD(classId, propId, nullptr);
    ZBObjParamRec record;
    record.flags = get ? ZBObjParamRec::kGet : 0;
    record.sel.selector = propId;
    record.type = &type;
    record.data = value;
    Transaction t(classId, 1, &record, TransactionRef(ref));
    // The property's own description decides whether the call is marked for root level.
    bool const root = PropTestFlags(classId, propId, nullptr, 0, kZBDescRootLoop);
    MgErr const err = RunTransaction(CIntKind::kProperty, &t, root, message);
    CIntFinishMessage(err, message, errText);
    return err;
}

// Runs an invocation with one record per parameter, in the order of the params array. An argument
// refused at the top returns before errText is touched.
template <class Transaction>
MgErr Method(int32_t classId, void* ref, int methId, int nParams, void** params, unsigned char* errText) {
    // The records are a fixed array: more parameters than it holds are refused.
    if (nParams < 0 || nParams > kMaxMethodParams || (nParams > 0 && !params))
        return mgArgErr;
    unsigned char message[kCIntMessageSize] = {};
    // May be null for an unknown method; then no record is marked as output and the server call is
    // left to judge the selector.
    ZBMethInfo const* const info = FindMethInfoByClassId(classId, methId);
    std::array<TDR, kMaxMethodParams> types;
    std::array<ZBObjParamRec, kMaxMethodParams> records{};
    // Set before the loop because the loop does nothing for nParams 0, while DoMethod still reads
    // this selector.
    records[0].sel.selector = methId;
    for (int32_t i = 0; i < nParams; ++i) {
        types[i] = GetMethParamTD(classId, methId, i);
        ZBObjParamRec& r = records[i];
        r.sel.selector = methId;
        r.type = &types[i];
        r.data = params[i];
        // The index test comes before the table access and keeps it in range: with paramCount 2, a
        // third argument is passed on without the output flag. The flags of inputs keep their
        // initial value.
        if (info && static_cast<uint32_t>(i) < info->paramCount && (info->params[i].direction & kOutputDirection))
            r.flags = ZBObjParamRec::kGet;
    }
    Transaction t(classId, nParams, records.data(), TransactionRef(ref));
    bool const root = MethTestFlags(classId, methId, 0, kZBDescRootLoop);
    MgErr const err = RunTransaction(CIntKind::kMethod, &t, root, message);
    CIntFinishMessage(err, message, errText);
    return err;
}

// Looks the property up first, so an unknown one, or one with a negative typeIndex, gives null
// instead of a descriptor.
void* PropertyType(int32_t classId, int propId, bool flat) {
    ZBPropInfo const* const info = FindPropInfoByClassId(classId, propId, nullptr);
    if (!info || info->typeIndex < 0)
        return nullptr;
    return CIntBuiltInTypeForm(GetPropTD(classId, propId, nullptr), flat);
}

void* MethodParamType(int32_t classId, int methId, int paramIdx, bool flat) {
    ZBMethInfo const* const info = FindMethInfoByClassId(classId, methId);
    // The negative test must come before the cast, which would turn -1 into 4294967295. With
    // paramCount 3, indexes 0 to 2 are valid.
    if (!info || paramIdx < 0 || static_cast<uint32_t>(paramIdx) >= info->paramCount)
        return nullptr;
    return CIntBuiltInTypeForm(GetMethParamTD(classId, methId, paramIdx), flat);
}

}  // namespace

extern "C" {

// The reference is ignored, since the type depends only on class and property. The TDP functions
// return the flat copy and the TypeDesc ones the live descriptor; both stay the interface's, so
// the caller must not free them.
void* GetAppPropertyTDP(ZBAppReference_t*, int propId) {
    return PropertyType(kAppClassId, propId, true);
}

void* GetAppPropertyTypeDesc(ZBAppReference_t*, int propId) {
    return PropertyType(kAppClassId, propId, false);
}

void* GetVIPropertyTDP(VIReference_t*, int propId) {
    return PropertyType(kVIClassId, propId, true);
}

void* GetVIPropertyTypeDesc(VIReference_t*, int propId) {
    return PropertyType(kVIClassId, propId, false);
}

void* GetAppMethParamTDP(ZBAppReference_t*, int methId, int paramIdx) {
    return MethodParamType(kAppClassId, methId, paramIdx, true);
}

void* GetAppMethParamTypeDesc(ZBAppReference_t*, int methId, int paramIdx) {
    return MethodParamType(kAppClassId, methId, paramIdx, false);
}

void* GetVIMethParamTDP(VIReference_t*, int methId, int paramIdx) {
    return MethodParamType(kVIClassId, methId, paramIdx, true);
}

void* GetVIMethParamTypeDesc(VIReference_t*, int methId, int paramIdx) {
    return MethodParamType(kVIClassId, methId, paramIdx, false);
}

MgErr ZBGetAppProperty(ZBAppReference_t* ref, int propId, void* value, unsigned char* errText) {
    return Property<AppTransaction>(kAppClassId, ref, propId, value, true, errText);
}

MgErr ZBSetAppProperty(ZBAppReference_t* ref, int propId, void* value, unsigned char* errText) {
    return Property<AppTransaction>(kAppClassId, ref, propId, value, false, errText);
}

MgErr ZBGetVIProperty(VIReference_t* ref, int propId, void* value, unsigned char* errText) {
    return Property<VITransaction>(kVIClassId, ref, propId, value, true, errText);
}

MgErr ZBSetVIProperty(VIReference_t* ref, int propId, void* value, unsigned char* errText) {
    return Property<VITransaction>(kVIClassId, ref, propId, value, false, errText);
}

MgErr AppInvokeMeth(ZBAppReference_t* ref, int methId, int nParams, void** params, unsigned char* errText) {
    return Method<AppTransaction>(kAppClassId, ref, methId, nParams, params, errText);
}

MgErr VIInvokeMeth(VIReference_t* ref, int methId, int nParams, void** params, unsigned char* errText) {
    return Method<VITransaction>(kVIClassId, ref, methId, nParams, params, errText);
}

}  // extern "C"
