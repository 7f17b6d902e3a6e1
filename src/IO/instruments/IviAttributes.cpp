#include "IO/instruments/IviAttributes.h"

#include <memory>
#include <string>
#include <vector>

#include "IO/instruments/IviDriver.h"
#include "IO/instruments/VisaNames.h"
#include "IO/instruments/VisaOpsSupport.h"
#include "IO/instruments/VisaSessions.h"
#include "execsupp/errors/ErrorClusters.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "objmgr/sessions/RefObjRegistry.h"

namespace {

static const char _rcsid_[] = "";
constexpr char kModule[] = "IO/instruments/IviAttributes";
constexpr int32_t kOptionFlags = 1;
constexpr size_t kIviMessageSize = 256;
// The most of a driver's error text taken, whatever size it reports.
constexpr ViStatus kIviMaxErrorText = 0x10000;

// One attribute call: the driver, the session and where its errors go.
struct IviCall {
    std::shared_ptr<IviDriver> driver;
    ViSession session = 0;
    std::string channel;
    ErrorIOClust* error = nullptr;
    ConstPStr source = nullptr;
    bool noCluster = false;
};

ViStatus ToCluster(IviCall const& c, ViStatus code) {
    if (!c.noCluster && c.error && code)
        if (MgErr err = SetErrorIOClust(c.error, code < 0, code, kErrSourcePStr, c.source, nullptr))
            return err;
    return code;
}

// The record's driver, bound when it has none, and its session; under the
// registry's lock, the driver calls outside it.
ViStatus Prepare(uint32_t refnum, char const* info, IviCall* c) {
    RefObjLock const lock;
    VisaSessionRecord* rec = nullptr;
    if (ViStatus const found = VFindOpenSesnRecord(refnum, &rec); found < 0)
        return found;
    if (!rec->iviDriver)
        if (MgErr err = IVIBindDriver(IviParseDriverInfo(info), &rec->iviDriver))
            return err;
    c->driver = rec->iviDriver;
    c->session = rec->useSpecific ? rec->specificSession : rec->session;
    return kViSuccess;
}

std::string Message(IviDriverFns const& f, ViSession session, ViStatus code) {
    char text[kIviMessageSize] = {};
    f.errorMessage(session, code, text);
    text[kIviMessageSize - 1] = 0;
    return text;
}

// The driver's text of the failure after the cluster's source.
ViStatus ErrorToCluster(IviCall const& c, ViStatus code) {
    if (c.noCluster || !c.error)
        return code;
    if (MgErr err = SetErrorIOClust(c.error, code < 0, code, kErrSourcePStr, c.source, nullptr))
        return err;
    IviDriverFns const& f = c.driver->fns;
    std::string text;
    if (f.getError) {
        ViStatus reported = code;
        ViStatus const size = f.getError(c.session, &reported, 0, nullptr);
        if (size < 0)
            return code;
        text = " <ERR>\n";
        if (size > 0) {
            ViStatus const n = size < kIviMaxErrorText ? size : kIviMaxErrorText;
            std::vector<char> buffer(static_cast<size_t>(n) + 1);
            f.getError(c.session, &reported, n, buffer.data());
            text += buffer.data();
        }
    } else {
        ViStatus primary = code;
        ViStatus secondary = 0;
        char elaboration[kIviMessageSize] = {};
        if (f.getErrorInfo)
            f.getErrorInfo(c.session, &primary, &secondary, elaboration);
        elaboration[kIviMessageSize - 1] = 0;
        if (!f.errorMessage)
            return code;
        text = " <ERR>\n" + Message(f, c.session, primary);
        if (secondary)
            text += "\n\n" + Message(f, c.session, secondary);
        if (elaboration[0])
            text += std::string("\n\n") + elaboration;
    }
    LStrHAppendCStr(&c.error->source, text.c_str());
    return code;
}

// The two passes of a string attribute: the size with buffer size 0, then
// the text into the handle's text area.
template <class Fn>
ViStatus GetString(Fn call, LStrHandle* out) {
    ViStatus const size = call(0, nullptr);
    auto* h = reinterpret_cast<UHandle*>(out);
    ViStatus status = size < 0 ? size : kViSuccess;
    if (size > 1 && static_cast<uint32_t>(size) < 0x7FFFFFF0u &&
        DSSetHandleSizeOrNewHandle(h, static_cast<uint32_t>(size) + sizeof(int32_t)) == mgNoErr && *out) {
        (**out)->cnt = 0;
        status = call(size, reinterpret_cast<char*>((**out)->str));
        if (status == kViSuccess) {
            DSSetHandleSize(*h, static_cast<uint32_t>(size) - 1 + sizeof(int32_t));
            (**out)->cnt = size - 1;
            return status;
        }
    }
    DSDisposeHandle(*h);
    *out = nullptr;
    return status;
}

}  // namespace

ViStatus IVIGetStringAttr(IviDriverFns const& f, ViSession session, char const* channel, ViAttr attr,
                          LStrHandle* out) {
    if (f.engineStyle)
        return GetString(
            [&](int32_t n, char* buf) { return f.engineGetString(session, channel, attr, kOptionFlags, n, buf); },
            out);
    return GetString([&](int32_t n, char* buf) { return f.getString(session, channel, attr, n, buf); }, out);
}

namespace {

void ReportInvalid(char const* text) {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << text;
}

ViStatus Get(IviCall const& c, ViAttr attr, void* value, int32_t type) {
    IviDriverFns const& f = c.driver->fns;
    char const* const ch = c.channel.c_str();
    ViStatus status;
    if (f.engineStyle) {
        uint16_t word = 0;
        if (type == kIviTypeString)
            status = IVIGetStringAttr(f, c.session, ch, attr, static_cast<LStrHandle*>(value));
        else if (type == kIviTypeBoolean)
            status = f.engineGet(c.session, ch, attr, kOptionFlags, &word);
        else
            status = f.engineGet(c.session, ch, attr, kOptionFlags, value);
        if (type == kIviTypeBoolean && status >= 0)
            *static_cast<uint8_t*>(value) = word ? 1 : 0;
        if (status < 0)
            f.clearErrorInfo(c.session);
        return ToCluster(c, status);
    }
    uint16_t word = 0;
    switch (type) {
    case kIviTypeString:
        status = IVIGetStringAttr(f, c.session, ch, attr, static_cast<LStrHandle*>(value));
        break;
    case kIviTypeBoolean:
        status = f.getBoolean(c.session, ch, attr, &word);
        *static_cast<uint8_t*>(value) = word ? 1 : 0;
        break;
    case kIviTypeInt32: status = f.getInt32(c.session, ch, attr, static_cast<int32_t*>(value)); break;
    case kIviTypeInt64:
        status = f.getInt64 ? f.getInt64(c.session, ch, attr, static_cast<int64_t*>(value)) : kVisaFunctionNotBound;
        break;
    case kIviTypeReal64: status = f.getReal64(c.session, ch, attr, static_cast<double*>(value)); break;
    default: ReportInvalid("IVIGetAttribute: Invalid dataType"); return ToCluster(c, mgArgErr);
    }
    return status ? ErrorToCluster(c, status) : status;
}

ViStatus Set(IviCall const& c, ViAttr attr, void const* value, int32_t type) {
    IviDriverFns const& f = c.driver->fns;
    char const* const ch = c.channel.c_str();
    std::string text;
    if (type == kIviTypeString)
        text = VLStrText(*static_cast<LStrHandle const*>(value));
    uint16_t const flag = type == kIviTypeBoolean && *static_cast<uint8_t const*>(value) ? 1 : 0;
    ViStatus status;
    if (f.engineStyle) {
        switch (type) {
        case kIviTypeReal64: status = f.engineSet(c.session, ch, attr, kOptionFlags, *static_cast<double const*>(value)); break;
        case kIviTypeString: status = f.engineSet(c.session, ch, attr, kOptionFlags, text.c_str()); break;
        case kIviTypeBoolean: status = f.engineSet(c.session, ch, attr, kOptionFlags, int32_t{flag}); break;
        default: status = f.engineSet(c.session, ch, attr, kOptionFlags, *static_cast<int32_t const*>(value)); break;
        }
        if (status < 0)
            f.clearErrorInfo(c.session);
        return ToCluster(c, status);
    }
    switch (type) {
    case kIviTypeReal64: status = f.setReal64(c.session, ch, attr, *static_cast<double const*>(value)); break;
    case kIviTypeString: status = f.setString(c.session, ch, attr, text.c_str()); break;
    case kIviTypeInt32: status = f.setInt32(c.session, ch, attr, *static_cast<int32_t const*>(value)); break;
    case kIviTypeInt64:
        status = f.setInt64 ? f.setInt64(c.session, ch, attr, *static_cast<int64_t const*>(value)) : kVisaFunctionNotBound;
        break;
    case kIviTypeBoolean: status = f.setBoolean(c.session, ch, attr, flag); break;
    default: ReportInvalid("IVISetAttribute: Invalid dataType"); return ToCluster(c, mgArgErr);
    }
    return status ? ErrorToCluster(c, status) : status;
}

ViStatus Reset(IviCall const& c, ViAttr attr) {
    IviDriverFns const& f = c.driver->fns;
    if (f.engineStyle) {
        VOpReportInternal(__LINE__, "don't support old style???");
        return kViSuccess;
    }
    if (!f.resetAttribute)
        return ToCluster(c, kIviResetNotBound);
    ViStatus const status = f.resetAttribute(c.session, c.channel.c_str(), attr);
    return status ? ErrorToCluster(c, status) : status;
}

}  // namespace

extern "C" {

ViStatus IVIAttribute(int32_t operation, uint32_t refnum, LStrHandle channel, char const* driverInfo, ViAttr attr,
                      void* value, int32_t typeCode, ErrorIOClust* error, ConstPStr source, int32_t,
                      int32_t noCluster) {
    IviCall c;
    c.error = error;
    c.source = source;
    c.noCluster = noCluster != 0;
    if (ViStatus const status = Prepare(refnum, driverInfo, &c))
        return ToCluster(c, status);
    c.channel = VLStrText(channel);
    if (c.channel.size() > kIviMaxChannel)
        return ToCluster(c, kIviChannelTooLong);
    if (operation == kIviGet)
        return Get(c, attr, value, typeCode);
    if (operation == kIviSet)
        return Set(c, attr, value, typeCode);
    return Reset(c, attr);
}

}  // extern "C"
