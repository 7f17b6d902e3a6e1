#include "diagram/format/StringHelpers.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "diagram/format/FormatValueText.h"
#include "diagram/format/ScanEngine.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/Sort.h"
#include "manager/text/StringLStr.h"
#include "manager/text/StringSupport.h"
#include "manager/text/SupportRoutines.h"
#include "typedesc/core/dstm/DSTM.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "diagram/format/StringHelpers";
constexpr int32_t kCodePageFont = 0;

unsigned char const* Bytes(LStrHandle h) { return LHStrLen(h) ? (*h)->str : nullptr; }

// *var holds the bytes of the pieces in order. The pieces may lie in *var
// itself, so they are gathered before it is sized.
MgErr SetPieces(LStrHandle* var, std::initializer_list<std::pair<unsigned char const*, int32_t>> pieces) {
    std::string text;
    try {
        for (auto const& p : pieces)
            if (p.first && p.second > 0)
                text.append(reinterpret_cast<char const*>(p.first), static_cast<size_t>(p.second));
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    if (text.size() > static_cast<size_t>(INT32_MAX - 8))
        return mFullErr;
    if (MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(var),
                                               static_cast<uint32_t>(sizeof(int32_t) + text.size())))
        return err;
    (**var)->cnt = static_cast<int32_t>(text.size());
    if (!text.empty())
        std::memcpy((**var)->str, text.data(), text.size());
    return mgNoErr;
}

void ReleaseCharacter(LStrHandle* character) {
    if (!character)
        return;
    DSDisposeHandle(reinterpret_cast<UHandle>(*character));
    *character = nullptr;
}

int32_t CompareLeadingStrings(void const* a, void const* b, void* error) {
    return CompareStringLocaleAware(static_cast<LStrHandle const*>(a), static_cast<LStrHandle const*>(b),
                                    static_cast<int32_t*>(error));
}

}  // namespace

MgErr StoreStripResult(StripOutput out, unsigned char const* rest, int32_t n) {
    if (!out)
        return mgNoErr;
    if (out & 1) {
        auto* record = reinterpret_cast<StripSubString*>(out & ~static_cast<uintptr_t>(1));
        record->text = rest;
        record->length = n;
        record->mode = 1;
        return mgNoErr;
    }
    return SetPieces(reinterpret_cast<LStrHandle*>(out), {{rest, n}});
}

bool BytesStartWith(int32_t textLength, unsigned char const* text, int32_t prefixLength, unsigned char const* prefix) {
    if (prefixLength <= 0)
        return true;
    return prefixLength <= textLength && std::memcmp(text, prefix, static_cast<size_t>(prefixLength)) == 0;
}

extern "C" MgErr IndexLineConcat(int32_t prefixLength, unsigned char const* prefix, int32_t index, int32_t textLength,
                                 unsigned char const* text, LStrHandle* result) {
    if (!result)
        return mgArgErr;
    int32_t start = 0;
    int32_t line = 0;
    int32_t pos = 0;
    int32_t lineStart = -1;
    int32_t lineEnd = 0;
    while (index >= 0 && text && start <= textLength) {
        pos = start;
        while (pos < textLength && text[pos] != '\r' && text[pos] != '\n')
            ++pos;
        if (line == index) {
            lineStart = start;
            lineEnd = pos;
            break;
        }
        if (pos >= textLength)
            break;
        start = pos + (text[pos] == '\r' && pos + 1 < textLength && text[pos + 1] == '\n' ? 2 : 1);
        ++line;
    }
    if (lineStart < 0)
        return SetPieces(result, {{prefix, prefixLength}});
    return SetPieces(result, {{prefix, prefixLength}, {text + lineStart, lineEnd - lineStart}});
}

extern "C" MgErr FormatStrip(int32_t textLength, unsigned char const* text, DSTM const* map, int32_t typeIndex,
                             void const* defaultValue, void* output, int32_t formatLength, unsigned char const* format,
                             StripOutput rest) {
    if (!map || typeIndex < 0 || static_cast<uint32_t>(typeIndex) >= map->GetNumEntries() || textLength < 0 ||
        (textLength > 0 && !text))
        return mgArgErr;
    TDR const& td = map->GetEntry(static_cast<uint32_t>(typeIndex)).GetTD();
    if (!format || formatLength <= 0) {
        format = reinterpret_cast<unsigned char const*>(IsFormatStringType(td) ? "%s" : "%g");
        formatLength = 2;
    }
    // The scan reads a copy: the output may be the text's own handle.
    std::unique_ptr<unsigned char[]> const copy(new (std::nothrow) unsigned char[size_t(textLength) + 1]);
    if (!copy)
        return mFullErr;
    if (textLength)
        std::memcpy(copy.get(), text, size_t(textLength));
    StringByteStream stream(copy.get(), textLength);
    ScanInput in;
    in.td = &td;
    in.defaultValue = defaultValue;
    in.output = output;
    MgErr status = mgNoErr;
    int32_t left = ScanFromStream(in, format, formatLength, stream, &status, 0);
    if (left < 0 || left > textLength)
        left = textLength;
    return StoreStripResult(rest, text ? text + (textLength - left) : nullptr, left);
}

extern "C" MgErr IndexStrip(int32_t textLength, unsigned char const* text, StripStringArray const* strings,
                            int32_t* index, StripOutput rest) {
    if (textLength < 0)
        textLength = 0;
    int32_t found = -1;
    int32_t used = 0;
    int32_t const count = strings && strings->base ? strings->count : 0;
    for (int32_t i = 0; i < count && found < 0; ++i) {
        LStrHandle element;
        std::memcpy(&element, strings->base + static_cast<ptrdiff_t>(i) * strings->stride, sizeof element);
        int32_t const n = LHStrLen(element);
        if (BytesStartWith(textLength, text, n, Bytes(element))) {
            found = i;
            used = n;
        }
    }
    if (index)
        *index = found;
    return StoreStripResult(rest, text ? text + used : nullptr, textLength - used);
}

extern "C" MgErr SelectStrip(int32_t textLength, unsigned char const* text, int32_t trueLength,
                             unsigned char const* trueText, int32_t falseLength, unsigned char const* falseText,
                             uint8_t* selected, StripOutput rest) {
    if (textLength < 0)
        textLength = 0;
    int32_t used = 0;
    bool value = false;
    if (BytesStartWith(textLength, text, trueLength, trueText)) {
        value = true;
        used = trueLength > 0 ? trueLength : 0;
    } else if (BytesStartWith(textLength, text, falseLength, falseText)) {
        used = falseLength > 0 ? falseLength : 0;
    }
    if (selected)
        *selected = value ? 1 : 0;
    return StoreStripResult(rest, text ? text + used : nullptr, textLength - used);
}

extern "C" int32_t SubStrCmp(StripSubString const* a, StripSubString const* b) {
    if (a == b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    int32_t const na = a->length > 0 ? a->length : 0;
    int32_t const nb = b->length > 0 ? b->length : 0;
    int32_t const n = na < nb ? na : nb;
    for (int32_t i = 0; i < n; ++i)
        if (a->text[i] != b->text[i])
            return int32_t(a->text[i]) - int32_t(b->text[i]);
    return na - nb;
}

extern "C" MgErr LocaleAwareStringArraySort(void* base, int32_t count, int32_t eltSize) {
    if (!base || count < 2 || eltSize < static_cast<int32_t>(sizeof(LStrHandle)))
        return mgNoErr;
    int32_t error = 0;
    QSortWithData(base, count, eltSize, CompareLeadingStrings, &error);
    return error;
}

extern "C" int32_t GetNextCharacter(LStrHandle s, int32_t offset, LStrHandle* character) {
    int32_t const length = LHStrLen(s);
    if (!length) {
        ReleaseCharacter(character);
        return 0;
    }
    if (offset < 0)
        offset = 0;
    if (offset >= length) {
        ReleaseCharacter(character);
        return length;
    }
    int32_t next = NextCharOffset((*s)->str, offset, kCodePageFont);
    if (next > length)
        next = length;
    if (next <= offset) {
        ReleaseCharacter(character);
        return -1;
    }
    if (!character)
        return next;
    int32_t const n = next - offset;
    if (DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(character), static_cast<uint32_t>(n + 7 + 4))) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "GetNextChar out of memory";
        ReleaseCharacter(character);
        return -1;
    }
    (**character)->cnt = n;
    std::memcpy((**character)->str, (*s)->str + offset, static_cast<size_t>(n));
    return next;
}

MgErr StrApp(LStrHandle first, LStrHandle second, LStrHandle result) {
    if (!result) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "StrApp: no result handle?";
        return mgArgErr;
    }
    return SetPieces(&result, {{Bytes(first), LHStrLen(first)}, {Bytes(second), LHStrLen(second)}});
}

MgErr StrApp2(int32_t firstLength, unsigned char const* first, int32_t secondLength, unsigned char const* second,
              LStrHandle* result) {
    if (!result) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "StrApp2: no result ptr?";
        return mgArgErr;
    }
    if (!*result && firstLength <= 0 && secondLength <= 0)
        return mgNoErr;
    return SetPieces(result, {{first, firstLength}, {second, secondLength}}) ? mFullErr : mgNoErr;
}

MgErr CopySubstringToString(LStrHandle s, int32_t offset, int32_t length, LStrHandle* result) {
    if (!result)
        return mgArgErr;
    int32_t const n = LHStrLen(s);
    if (offset < 0)
        offset = 0;
    if (offset > n)
        offset = n;
    if (length < 0)
        length = 0;
    if (length > n - offset)
        length = n - offset;
    return SetPieces(result, {{Bytes(s) ? Bytes(s) + offset : nullptr, length}});
}

MgErr SplitStringAtChar(LStrHandle s, int32_t start, LStrHandle delimiter, LStrHandle* before, LStrHandle* after,
                        int32_t* position) {
    int32_t const n = LHStrLen(s);
    int32_t found = -1;
    if (LHStrLen(delimiter)) {
        unsigned char const c = (*delimiter)->str[0];
        for (int32_t i = start < 0 ? 0 : start; i < n && found < 0; ++i)
            if ((*s)->str[i] == c)
                found = i;
    }
    if (position)
        *position = found;
    int32_t const cut = found < 0 ? n : found;
    unsigned char const* bytes = Bytes(s);
    // Both parts are read before either output is set: an output may be s.
    std::unique_ptr<unsigned char[]> const copy(new (std::nothrow) unsigned char[size_t(n) + 1]);
    if (!copy)
        return mFullErr;
    if (n)
        std::memcpy(copy.get(), bytes, size_t(n));
    MgErr err = mgNoErr;
    if (before)
        err = SetPieces(before, {{copy.get(), cut}});
    if (after && !err)
        err = SetPieces(after, {{copy.get() + cut, n - cut}});
    return err;
}
