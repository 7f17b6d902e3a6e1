#include "execsupp/errors/ErrorClusters.h"

#include <algorithm>
#include <cstring>

#include "execsupp/errors/CallChain.h"
#include "execsupp/errors/ChainFormat.h"
#include "execsupp/errors/DiagramNames.h"
#include "manager/format/PrintfEntry.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/errors";
constexpr int32_t kArgIndexLen = 32;

auto const* U(char const* s) {
    return reinterpret_cast<unsigned char const*>(s);
}

// Disposes the handle when it goes.
struct OwnedLStr {
    LStrHandle h = nullptr;
    OwnedLStr() = default;
    OwnedLStr(OwnedLStr const&) = delete;
    OwnedLStr& operator=(OwnedLStr const&) = delete;
    ~OwnedLStr() { DSDisposeHandle(reinterpret_cast<UHandle>(h)); }
};

// The bytes of a source by its kind; false when it names none.
bool SourceBytes(int32_t kind, void const* source, unsigned char const** bytes, int32_t* n) {
    if (!source)
        return false;
    switch (kind) {
    case kErrSourceLStr: {
        auto const h = static_cast<LStr const* const*>(source);
        *n = LHStrLen(h);
        *bytes = *n > 0 ? (*h)->str : nullptr;
        return true;
    }
    case kErrSourceCStr:
        *bytes = static_cast<unsigned char const*>(source);
        *n = static_cast<int32_t>(std::strlen(static_cast<char const*>(source)));
        return true;
    case kErrSourcePStr:
        *bytes = static_cast<unsigned char const*>(source) + 1;
        *n = *static_cast<unsigned char const*>(source);
        return true;
    default:
        return false;
    }
}

// Memory ran out growing the source: as much of the new source as fits over
// the start of the old text.
void OverwriteStart(LStrHandle text, LStr const* source) {
    if (!text || !*text || !source)
        return;
    int32_t const n = std::min(LHStrLen(text), LStrLen(source));
    std::memmove((*text)->str, source->str, size_t(n));
    (*text)->cnt = n;
}

LStr const* Text(LStrHandle h) {
    static LStr const empty{};
    return h && *h ? *h : &empty;
}

// Appends the printed text to a Pascal string, as far as it has room.
void AppendToPStr(unsigned char* p, unsigned char const* text, int32_t n) {
    int32_t const room = 255 - p[0];
    n = std::min(n, room);
    std::memcpy(p + 1 + p[0], text, size_t(n));
    p[0] = static_cast<unsigned char>(p[0] + n);
}

void AppendArg(unsigned char* name, int32_t argIndex) {
    unsigned char arg[kArgIndexLen];
    int32_t const n = SPrintf(arg, U(" (arg %d)"), static_cast<int>(argIndex));
    AppendToPStr(name, arg, n);
}

// String 1 of the list, with " (arg %d)" when it was found and withArg.
// False when the list has no string 1.
bool ListSource(int32_t listId, unsigned char* name, bool withArg, int32_t argIndex) {
    if (GetAppString(listId, 1, name) != mgNoErr) {
        name[0] = 0;
        return false;
    }
    if (withArg)
        AppendArg(name, argIndex);
    return true;
}

// The extra text of *var, taken: disposed and nulled when the setter ends.
struct TakenExtra {
    LStrHandle* var;
    ~TakenExtra() {
        if (var)
            DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(var));
    }
};

MgErr FromList(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t listId, bool withArg,
               int32_t argIndex, LStrHandle extra, DSHeader* ds) {
    unsigned char name[256];
    bool const found = ListSource(listId, name, withArg, argIndex);
    return SetErrorIOClustWithAppendInfo(cluster, status, code, found ? kErrSourcePStr : 0, found ? name : nullptr,
                                         extra, ds);
}

LStrHandle* BlockExtra(uintptr_t* block) {
    return block ? reinterpret_cast<LStrHandle*>(&block[kErrBlockExtraText]) : nullptr;
}

}  // namespace

MgErr SetErrorIOClustWithAppendInfo(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t sourceKind,
                                    void const* source, LStrHandle extra, DSHeader* ds) {
    if (!cluster) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "NULL error cluster";
        return mgNoErr;
    }
    cluster->code = code;
    cluster->status = status ? 1 : 0;
    OwnedLStr chain;
    if (ds)
        GetCallChainString(ds, &chain.h);
    bool const hasChain = chain.h != nullptr;
    unsigned char const* bytes = nullptr;
    int32_t n = 0;
    bool const hasSource = SourceBytes(sourceKind, source, &bytes, &n);
    OwnedLStr copy;
    if (hasSource && n > 0) {
        if (MgErr err = LStrFromPtr(&copy.h, n, bytes))
            return err;
    }
    char* format = nullptr;
    int32_t const fixed = GetChainFmtStringLen(&format);
    unsigned char missing[256] = {};
    int32_t size = hasChain ? fixed + LHStrLen(chain.h) : 0;
    if (hasSource) {
        if (!copy.h)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
                << "NULL sourceLStr.mHnd in SetErrorIOClustWithAppendInfo";
        size += LHStrLen(copy.h);
    } else if (hasChain) {
        GetAppString(kChainFormatList, 2, missing);
        size += missing[0];
    }
    if (extra)
        size += LHStrLen(extra) + static_cast<int32_t>(sizeof kErrAppendMarker - 1);
    MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(&cluster->source), uint32_t(size) + 4);
    if (err != mgNoErr) {
        if (err == mFullErr && hasSource)
            OverwriteStart(cluster->source, Text(copy.h));
        return err;
    }
    LStrHandle const out = cluster->source;
    LStr const* const src = Text(copy.h);
    if (hasChain) {
        LStr const* const chainText = Text(chain.h);
        (*out)->cnt = hasSource ? PrintChainFormat(format, src->str, src->cnt, chainText->str, chainText->cnt,
                                                   (*out)->str)
                                : PrintChainFormat(format, missing + 1, missing[0], chainText->str,
                                                   chainText->cnt, (*out)->str);
    } else {
        if (src->cnt > 0)
            std::memcpy((*out)->str, src->str, size_t(src->cnt));
        (*out)->cnt = src->cnt;
    }
    if (extra)
        err = LStrPrintfAppend(out, U("%s%H"), kErrAppendMarker, extra);
    return err;
}

MgErr SetErrorIOClust(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t sourceKind, void const* source,
                      DSHeader* ds) {
    return SetErrorIOClustWithAppendInfo(cluster, status, code, sourceKind, source, nullptr, ds);
}

MgErr SetErrorIOClustFromRsrc(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t listId, DSHeader* ds) {
    return FromList(cluster, status, code, listId, false, 0, nullptr, ds);
}

MgErr SetErrorIOClustWithArg(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t listId, int32_t argIndex,
                             DSHeader* ds) {
    return FromList(cluster, status, code, listId, argIndex > 0, argIndex, nullptr, ds);
}

MgErr SetErrorIOClustWithArgAndSrc(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t listId,
                                   int32_t argIndex, LStrHandle callerText, DSHeader* ds, int32_t rsrcTextFirst,
                                   int32_t nameFlag, unsigned char const* name) {
    if (!callerText || !*callerText)
        return SetErrorIOClustWithArg(cluster, status, code, listId, argIndex, ds);
    unsigned char text[256];
    bool const found = ListSource(listId, text, false, 0);
    if (nameFlag && name) {
        unsigned char printed[260];
        int32_t const n = SNPrintf(printed, sizeof printed, U(" %p"), name);
        AppendToPStr(text, printed, std::min<int32_t>(n, 256));
    }
    if (found && argIndex > 0)
        AppendArg(text, argIndex);
    if (rsrcTextFirst) {
        MgErr err = SetErrorIOClust(cluster, status, code, kErrSourcePStr, text, ds);
        if (err != mgNoErr)
            return err;
        if ((err = LStrHPrependCStr(&callerText, " ")))
            return err;
        return cluster ? LStrHAppend(cluster->source, *callerText) : MgErr{mgNoErr};
    }
    unsigned char spaced[257];
    spaced[0] = 0;
    AppendToPStr(spaced, U(" "), 1);
    AppendToPStr(spaced, text + 1, text[0]);
    if (LStrHAppendPStr(&callerText, spaced) != mgNoErr)
        return SetErrorIOClust(cluster, status, code, 0, nullptr, ds);
    return SetErrorIOClust(cluster, status, code, kErrSourceLStr, callerText, ds);
}

MgErr SetErrorIOClustWithRsrcAndParamBlock(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t listId,
                                           uintptr_t* block, DSHeader* ds) {
    TakenExtra const taken{BlockExtra(block)};
    return FromList(cluster, status, code, listId, false, 0, taken.var ? *taken.var : nullptr, ds);
}

MgErr SetErrorIOClustWithRsrcAndErrString(ErrorIOClust* cluster, int status, int code, int listId,
                                          LStr*** extra, DSHeader* ds) {
    TakenExtra const taken{extra};
    return FromList(cluster, status, code, listId, false, 0, extra ? *extra : nullptr, ds);
}

MgErr SetErrorIOClustForPropNode(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t listId,
                                 uintptr_t* block, DSHeader* ds) {
    TakenExtra const taken{BlockExtra(block)};
    int32_t const argIndex = block ? static_cast<int32_t>(block[kErrBlockArgIndex]) : 0;
    return FromList(cluster, status, code, listId, argIndex != 0, argIndex, taken.var ? *taken.var : nullptr, ds);
}
