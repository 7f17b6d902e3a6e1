#include "manager/format/SubStringPrintf.h"

#include "manager/format/PrintfEngine.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/ZBSubString";
constexpr int32_t kMaxLength = kZBSubStringMaxLength;

}  // namespace

MgErr ZBSubString::Printf(unsigned char const* format, ...) {
    va_list args;
    va_start(args, format);
    MgErr const err = ZBSubStringPrintf(this, format, args, 0);
    va_end(args);
    return err;
}

MgErr ZBSubString::PrintfAppend(unsigned char const* format, ...) {
    va_list args;
    va_start(args, format);
    MgErr const err = ZBSubStringPrintf(this, format, args, 1);
    va_end(args);
    return err;
}

MgErr ZBSubStringPrintf(ZBSubString* s, unsigned char const* format, va_list args, int32_t append) {
    if (!s) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Bad string ptr";
        return mgArgErr;
    }
    int32_t const formatLength = format ? StrLen(reinterpret_cast<char const*>(format)) : 0;
    va_list measure;
    va_copy(measure, args);
    int32_t const m = SPrintfv(nullptr, 0, format, formatLength, measure);
    va_end(measure);
    int32_t const old = append ? s->Length() : 0;
    if (m > kMaxLength - old)
        return mFullErr;
    if (MgErr err = s->Resize(old + m); err != mgNoErr)
        return err;
    if (s->Length() != old + m) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "ZBSubStringPrintf error";
        return mgArgErr;
    }
    if (m > 0)
        SPrintfv(s->Text() + old, m, format, formatLength, args);
    return mgNoErr;
}

namespace {

MgErr HVarPrintf(LStrHandle* var, unsigned char const* format, va_list args, int32_t append) {
    if (!var)
        return ZBSubStringPrintf(nullptr, format, args, append);
    ZBSubString s(var);
    return ZBSubStringPrintf(&s, format, args, append);
}

}  // namespace

MgErr LStrHVarPrintf(LStrHandle* var, unsigned char const* format, ...) {
    va_list args;
    va_start(args, format);
    MgErr const err = HVarPrintf(var, format, args, 0);
    va_end(args);
    return err;
}

MgErr LStrHVarPrintfAppend(LStrHandle* var, unsigned char const* format, ...) {
    va_list args;
    va_start(args, format);
    MgErr const err = HVarPrintf(var, format, args, 1);
    va_end(args);
    return err;
}

