#include "typedesc/refnum/TDContainerRefnum.h"

#include <charconv>
#include <vector>

#include "manager/format/PrintfEntry.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/EngineRsrcFile.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/StringLStr.h"
#include "typedesc/core/descriptor/TDServices.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDRefnum";
constexpr int32_t kNotifierKind = 17;
constexpr int32_t kQueueKind = 18;
constexpr MgErr kStaleRefnumErr = 1491;
constexpr MgErr kStaleRefnumErr2 = 1492;
// The built-in unbounded String descriptor.
constexpr int32_t kBuiltInString = 15;
constexpr char kNamedPrefix[] = " - 0x";

// Frees the name handle at the end of the probe text in every case.
struct OwnedLStr {
    LStrHandle h = nullptr;
    ~OwnedLStr() {
        if (h)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
    }
};

// The text of the format, formatted with the refnum; 42 when it cannot be.
MgErr FormatText(ConstPStr format, uint32_t cookie, std::vector<unsigned char>* text) {
    int32_t const n = SPrintfp(nullptr, format, cookie);
    if (n < 0)
        return bogusError;
    text->assign(static_cast<size_t>(n) + 1, 0);
    SPrintfp(text->data(), format, cookie);
    text->resize(static_cast<size_t>(n));
    return mgNoErr;
}

// What follows a name: the refnum in lower-case hexadecimal.
void NamedText(uint32_t cookie, std::vector<unsigned char>* text) {
    char digits[8];
    char* const end = std::to_chars(digits, digits + sizeof digits, cookie, 16).ptr;
    text->assign(kNamedPrefix, kNamedPrefix + sizeof kNamedPrefix - 1);
    text->insert(text->end(), digits, end);
}

// The engine's text of that number, formatted with the refnum.
MgErr EngineText(int32_t number, uint32_t cookie, std::vector<unsigned char>* text) {
    unsigned char format[256] = {0};
    if (MgErr err = RGetIndStringFromRef(GetEngineRsrcFile(), number, format))
        return err;
    return FormatText(format, cookie, text);
}

// The status query of the kind: the name into *name.
MgErr QueryStatus(int32_t kind, ZBContext* context, uint32_t cookie, LStrHandle* name) {
    TDServices const& services = GetTDServices();
    if (kind != kNotifierKind && kind != kQueueKind) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "New refnum type... need to add support here.";
        return mgArgErr;
    }
    auto const query = kind == kNotifierKind ? services.notifierStatus : services.queueStatus;
    return query ? query(context, cookie, name) : mgNotSupported;
}

// The text of the status query's result, or the result passed on.
MgErr StatusText(MgErr status, bool named, uint32_t cookie, std::vector<unsigned char>* text) {
    switch (status) {
        case mgNoErr:
            if (!named)
                return EngineText(kProbeTextUnnamed, cookie, text);
            NamedText(cookie, text);
            return mgNoErr;
        case mgArgErr:
            return EngineText(kProbeTextNotFound, cookie, text);
        case kStaleRefnumErr:
        case kStaleRefnumErr2:
            return EngineText(kProbeTextStale, cookie, text);
        default:
            return status;
    }
}

}  // namespace

MgErr TDContainerRefnumImp::RefnumToProbeString(ZBContext* context, void const* src, void* dst) const {
    uint32_t cookie = 0;
    MoveBlock(src, &cookie, sizeof cookie);
    OwnedLStr name;
    std::vector<unsigned char> text;
    MgErr err;
    if (cookie == 0) {
        err = EngineText(kProbeTextNoRefnum, cookie, &text);
    } else {
        MgErr const status = QueryStatus(GetRIDoKind(), context, cookie, &name.h);
        err = StatusText(status, LHStrLen(name.h) > 0, cookie, &text);
    }
    if (err)
        return err;
    if (!text.empty()) {
        text.push_back(0);
        err = LStrHAppendCStr(&name.h, reinterpret_cast<char const*>(text.data()));
    }
    if (err)
        return err;
    TDServices const& services = GetTDServices();
    if (!services.builtInTD)
        return mgNotSupported;
    return services.builtInTD(kBuiltInString).CopyData(&name.h, dst, context, 0);
}
