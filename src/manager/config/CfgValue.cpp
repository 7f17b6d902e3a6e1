// Readers and writers of typed configuration values.
#include "manager/config/CfgValue.h"

#include <algorithm>
#include <cstdarg>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/LStr.h"
#include "manager/text/AsciiCase.h"
#include "manager/text/HObjList.h"

namespace {

constexpr int32_t kMaxPStrLen = 255;

bool IsDecDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t SkipSpaces(std::string_view s, std::size_t i) {
    while (i < s.size() && s[i] == ' ')
        ++i;
    return i;
}

// The hexadecimal reading of a colour: spaces, one sign, one "#", then
// digits; a signed reading outside base 10 saturates at 2147483647.
int32_t ReadHexInt32(std::string_view s) {
    std::size_t i = SkipSpaces(s, 0);
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    if (i < s.size() && s[i] == '#')
        ++i;
    uint32_t value = 0;
    bool overflow = false;
    for (int d; i < s.size() && (d = zb::HexDigitValue(s[i])) >= 0; ++i) {
        if (value > (UINT32_MAX - static_cast<uint32_t>(d)) / 16)
            overflow = true;
        else
            value = value * 16 + static_cast<uint32_t>(d);
    }
    if (overflow)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// A decimal integer with optional spaces and one sign before it, saturating
// at the type's limits; nothing but spaces may follow.
bool ReadDecimal(std::string_view s, int64_t lo, int64_t hi, int64_t* out) {
    std::size_t i = SkipSpaces(s, 0);
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    std::size_t first = i;
    int64_t value = 0;
    for (; i < s.size() && IsDecDigit(s[i]); ++i)
        value = std::min<int64_t>(value * 10 + (s[i] - '0'), int64_t{1} << 40);
    if (i == first || SkipSpaces(s, i) != s.size())
        return false;
    value = negative ? -value : value;
    *out = std::clamp(value, lo, hi);
    return true;
}

// A floating-point number ("inf", "nan" or digits with a "." and an exponent)
// with nothing but spaces after it.
bool ReadFloat(std::string_view s, double* out) {
    std::size_t i = SkipSpaces(s, 0);
    bool negative = false;
    bool signedText = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i++] == '-';
        signedText = true;
        i = SkipSpaces(s, i);
    }
    double value;
    std::string_view rest = s.substr(i);
    if (rest.size() >= 3 && zb::AsciiCaseEqual(rest.substr(0, 3), "inf")) {
        value = std::numeric_limits<double>::infinity();
        i += 3;
    } else if (!signedText && rest.size() >= 3 && zb::AsciiCaseEqual(rest.substr(0, 3), "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
        i += 3;
    } else {
        std::size_t start = i, digits = 0;
        for (; i < s.size() && IsDecDigit(s[i]); ++i)
            ++digits;
        if (i < s.size() && s[i] == '.')
            for (++i; i < s.size() && IsDecDigit(s[i]); ++i)
                ++digits;
        if (digits == 0)
            return false;
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            std::size_t j = i + 1;
            if (j < s.size() && (s[j] == '-' || s[j] == '+'))
                ++j;
            if (j < s.size() && IsDecDigit(s[j])) {
                for (i = j; i < s.size() && IsDecDigit(s[i]); ++i) {
                }
            }
        }
        auto [end, ec] = std::from_chars(s.data() + start, s.data() + i, value);
        if (ec == std::errc::result_out_of_range)
            value = std::numeric_limits<double>::infinity();
        else if (ec != std::errc{} || end != s.data() + i)
            return false;
    }
    if (SkipSpaces(s, i) != s.size())
        return false;
    *out = negative ? -value : value;
    return true;
}

// strtol at a NUL-terminated text, fitted to 32 bits as the target's long is.
bool ReadLong(char const* at, int32_t* value, char const** end) {
    char* e = nullptr;
    long v = std::strtol(at, &e, 10);
    if (e == at)
        return false;
    *value = static_cast<int32_t>(std::clamp<long>(v, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
    *end = e;
    return true;
}

MgErr ReadColor(std::string_view text, uint32_t* color) {
    if (text.size() >= 11 && zb::AsciiCaseEqual(text.substr(0, 11), "transparent")) {
        *color = kCfgTransparent;
        return mgNoErr;
    }
    int32_t ok = 0;
    *color = ValidateColor(static_cast<uint32_t>(ReadHexInt32(text)), &ok, 0);
    return ok ? mgNoErr : mgArgErr;
}

MgErr ReadRect(std::string const& text, int16_t* rect) {
    int32_t v[4];
    char const* at = text.c_str();
    char const* textEnd = at + text.size();
    for (int i = 0; i < 4; ++i) {
        char const* end;
        if (at > textEnd || !ReadLong(at, &v[i], &end))
            return kCfgBadTextErr;
        at = end + 1;  // any one character separates the numbers
    }
    for (int i = 0; i < 4; ++i)
        rect[i] = static_cast<int16_t>(v[i]);
    return mgNoErr;
}

MgErr ReadPStr(std::string_view text, UHandle h, bool resize) {
    if (!h)
        return mgArgErr;
    if (text.size() > kMaxPStrLen)
        return kCfgBadTextErr;
    uint32_t size = static_cast<uint32_t>(text.size()) + 1;
    if (resize) {
        if (DSSetHandleSize(h, size) != mgNoErr)
            return kCfgConvMemErr;
    } else if (static_cast<uint32_t>(DSGetHandleSize(h)) < size) {
        return mgArgErr;
    }
    (*h)[0] = static_cast<uChar>(text.size());
    std::memcpy(*h + 1, text.data(), text.size());
    return mgNoErr;
}

MgErr ReadBoolean(std::string_view text, int32_t* out) {
    for (char const* t : {"true", "yes", "on"})
        if (zb::AsciiCaseEqual(text, t))
            return *out = 1, mgNoErr;
    for (char const* f : {"false", "no", "off"})
        if (zb::AsciiCaseEqual(text, f))
            return *out = 0, mgNoErr;
    return kCfgBadTextErr;
}

MgErr TextToPathErr(std::string_view text, Path_t*** var) {
    MgErr err = FTextToPath(text.data(), static_cast<int32_t>(text.size()), var);
    if (err == mgNoErr)
        return mgNoErr;
    return err == mFullErr ? MgErr{kCfgConvMemErr} : MgErr{kCfgBadTextErr};
}

void SetListCount(UHandle list, int32_t count) {
    std::memcpy(*list, &count, sizeof count);
}

int32_t ListCount(UHandle list) {
    int32_t count;
    std::memcpy(&count, *list, sizeof count);
    return count;
}

// A list handle holds at least its count.
MgErr PrepareList(UHandle list) {
    if (!list)
        return mgArgErr;
    if (DSGetHandleSize(list) < static_cast<int32_t>(sizeof(int32_t)) &&
        DSSetHandleSize(list, sizeof(int32_t)) != mgNoErr)
        return kCfgConvMemErr;
    SetListCount(list, 0);
    return mgNoErr;
}

MgErr ReadPathList(std::string_view text, UHandle list) {
    if (MgErr err = PrepareList(list))
        return err;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && (text[i] == ';' || text[i] == ' '))
            ++i;
        if (i == text.size())
            return mgNoErr;
        std::size_t end = std::min(text.find(';', i), text.size());
        Path_t** path = nullptr;
        if (MgErr err = TextToPathErr(text.substr(i, end - i), &path))
            return err;
        if (HObjListInsert(list, path, 0x7FFFFFFF) != mgNoErr) {
            FDisposePath(path);
            return kCfgConvMemErr;
        }
        i = end;
    }
}

MgErr ReadFont(std::string_view text, int32_t* font) {
    std::size_t open = text.find('"');
    if (open == std::string_view::npos)
        return kCfgBadTextErr;
    std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos || close - open - 1 > kMaxPStrLen)
        return kCfgBadTextErr;
    std::string_view name = text.substr(open + 1, close - open - 1);
    std::size_t i = SkipSpaces(text, close + 1);
    std::size_t sizeEnd = std::min(text.find(' ', i), text.size());
    int64_t size;
    if (!ReadDecimal(text.substr(i, sizeEnd - i), 0, 65535, &size))
        return kCfgBadTextErr;
    // The style and weight letters that may follow the size only shape the font
    // made from the text.
    if (name.empty())
        return kCfgBadTextErr;
    // The text service of this headless target makes no fonts: every font is number 0.
    *font = 0;
    return mgNoErr;
}

MgErr ReadStrList(std::string_view text, UHandle list, bool escapes) {
    if (!list)
        return mgArgErr;
    std::vector<std::string> elements;
    if (!text.empty()) {
        elements.emplace_back();
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (escapes && text[i] == '\\' && i + 1 < text.size())
                elements.back().push_back(text[++i]);
            else if (text[i] == ';')
                elements.emplace_back();
            else
                elements.back().push_back(text[i]);
        }
    }
    std::size_t size = sizeof(int32_t);
    for (std::string const& e : elements) {
        if (e.size() > kMaxPStrLen)
            return kCfgBadTextErr;
        size += e.size() + 1;
    }
    if (DSSetHandleSize(list, static_cast<uint32_t>(size)) != mgNoErr)
        return kCfgConvMemErr;
    SetListCount(list, static_cast<int32_t>(elements.size()));
    uChar* at = *list + sizeof(int32_t);
    for (std::string const& e : elements) {
        *at++ = static_cast<uChar>(e.size());
        std::memcpy(at, e.data(), e.size());
        at += e.size();
    }
    return mgNoErr;
}

MgErr StoreLongList(UHandle list, std::vector<int32_t> const& values) {
    uint32_t size = static_cast<uint32_t>(sizeof(int32_t) * (values.size() + 1));
    if (DSSetHandleSize(list, size) != mgNoErr)
        return kCfgConvMemErr;
    SetListCount(list, static_cast<int32_t>(values.size()));
    if (!values.empty())
        std::memcpy(*list + sizeof(int32_t), values.data(), values.size() * sizeof(int32_t));
    return mgNoErr;
}

MgErr ReadLongList(std::string const& text, UHandle list) {
    if (MgErr err = PrepareList(list))
        return err;
    std::vector<int32_t> values;
    char const* at = text.c_str();
    char const* textEnd = at + text.size();
    while (at < textEnd) {
        while (*at == ';' || *at == ' ')
            ++at;
        int32_t v;
        char const* end;
        if (!ReadLong(at, &v, &end)) {
            MgErr err = StoreLongList(list, values);
            return err ? err : kCfgBadTextErr;
        }
        values.push_back(v);
        at = end == textEnd ? end : end + 1;  // one separator after the number
    }
    return StoreLongList(list, values);
}

MgErr ReadLStr(std::string_view text, LStr*** var) {
    if (!var)
        return mgArgErr;
    UHandle* h = reinterpret_cast<UHandle*>(var);
    if (DSSetHandleSizeOrNewHandle(h, static_cast<uint32_t>(text.size() + sizeof(int32_t))) != mgNoErr)
        return kCfgConvMemErr;
    (**var)->cnt = static_cast<int32_t>(text.size());
    std::memcpy((**var)->str, text.data(), text.size());
    return mgNoErr;
}

// Writers -------------------------------------------------------------------

std::string Quoted(std::string_view s) {
    std::string q;
    q.reserve(s.size() + 2);
    q.push_back('"');
    q.append(s);
    q.push_back('"');
    return q;
}

MgErr PathText(Path_t** path, std::string* text) {
    LStr** s = nullptr;
    MgErr err = FPathToDSString(path, &s);
    if (err == mgNoErr && s)
        text->assign(reinterpret_cast<char const*>((*s)->str), static_cast<std::size_t>((*s)->cnt));
    else if (err == mgNoErr)
        text->clear();
    DSDisposeHandle(reinterpret_cast<UHandle>(s));
    return err;
}

// The Pascal strings of a CPStr list, each checked against the handle's size.
MgErr ListElements(UHandle list, std::vector<std::string_view>* out) {
    if (!list)
        return mgArgErr;
    std::size_t size = static_cast<std::size_t>(DSGetHandleSize(list));
    if (size < sizeof(int32_t))
        return mgArgErr;
    int32_t count = ListCount(list);
    if (count < 0)
        return mgArgErr;
    std::size_t at = sizeof(int32_t);
    for (int32_t i = 0; i < count; ++i) {
        if (at >= size || at + 1 + (*list)[at] > size)
            return mgArgErr;
        out->emplace_back(reinterpret_cast<char const*>(*list + at + 1), (*list)[at]);
        at += 1 + (*list)[at];
    }
    return mgNoErr;
}

// Elements counted in a handle: fixed-size entries after a header.
MgErr CountedEntries(UHandle list, std::size_t header, std::size_t entry, int32_t* count) {
    if (!list)
        return mgArgErr;
    std::size_t size = static_cast<std::size_t>(DSGetHandleSize(list));
    if (size < sizeof(int32_t))
        return mgArgErr;
    *count = ListCount(list);
    if (*count < 0 || (*count > 0 && header + entry * static_cast<std::size_t>(*count) > size))
        return mgArgErr;
    return mgNoErr;
}

MgErr WriteStrList(UHandle list, bool escapes, std::string* text) {
    std::vector<std::string_view> elements;
    if (MgErr err = ListElements(list, &elements))
        return err;
    std::string t = "\"";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i)
            t.push_back(';');
        for (char c : elements[i]) {
            if (escapes && (c == '\\' || c == ';'))
                t.push_back('\\');
            t.push_back(c);
        }
    }
    t.push_back('"');
    *text = std::move(t);
    return mgNoErr;
}

MgErr WritePathList(UHandle list, std::string* text) {
    int32_t count;
    if (MgErr err = CountedEntries(list, kHObjListHeader, kHObjListEntry, &count))
        return err;
    std::string t = "\"";
    for (int32_t i = 0; i < count; ++i) {
        std::string p;
        if (MgErr err = PathText(static_cast<Path_t**>(HObjListEntries(list)[i]), &p))
            return err;
        if (i)
            t.push_back(';');
        t.append(p);
    }
    t.push_back('"');
    *text = std::move(t);
    return mgNoErr;
}

MgErr WriteLongList(UHandle list, std::string* text) {
    int32_t count;
    if (MgErr err = CountedEntries(list, sizeof(int32_t), sizeof(int32_t), &count))
        return err;
    std::string t;
    for (int32_t i = 0; i < count; ++i) {
        int32_t v;
        std::memcpy(&v, *list + sizeof(int32_t) * static_cast<std::size_t>(i + 1), sizeof v);
        if (i)
            t.push_back(';');
        t.append(std::to_string(v));
    }
    *text = std::move(t);
    return mgNoErr;
}

std::string Printed(char const* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printed(char const* format, ...) {
    char buf[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

MgErr WriteValue(int32_t type, void const* value, std::string* text) {
    if (type < 0 || type >= kCfgTypeLimit)
        return kCfgBadTypeErr;
    if (!value && type != kCfgLStr)
        return mgArgErr;
    switch (type) {
        case kCfgColor: {
            uint32_t c = *static_cast<uint32_t const*>(value);
            *text = c == kCfgTransparent ? "transparent" : Printed("#%08x", c);
            return mgNoErr;
        }
        case kCfgRect: {
            int16_t const* r = static_cast<int16_t const*>(value);
            *text = Printed("%d,%d,%d,%d", r[0], r[1], r[2], r[3]);
            return mgNoErr;
        }
        case kCfgPStr:
        case kCfgPStrInPlace: {
            UHandle h = static_cast<UHandle>(const_cast<void*>(value));
            *text = Quoted(std::string_view(reinterpret_cast<char const*>(*h + 1), (*h)[0]));
            return mgNoErr;
        }
        case kCfgBoolean:
            *text = *static_cast<int32_t const*>(value) ? "True" : "False";
            return mgNoErr;
        case kCfgLong:
            *text = std::to_string(*static_cast<int32_t const*>(value));
            return mgNoErr;
        case kCfgPath:
            return PathText(static_cast<Path_t**>(const_cast<void*>(value)), text);
        case kCfgPathRef:
            return PathText(*static_cast<Path_t** const*>(value), text);
        case kCfgPathList:
            return WritePathList(static_cast<UHandle>(const_cast<void*>(value)), text);
        case kCfgFont:
            // The text service of this headless target knows nothing of a font:
            // no name and size 0.
            *text = "\"\" 0";
            return mgNoErr;
        case kCfgStrList:
        case kCfgEscStrList:
            return WriteStrList(static_cast<UHandle>(const_cast<void*>(value)), type == kCfgEscStrList, text);
        case kCfgFloat:
            *text = Printed("%f", static_cast<double>(*static_cast<float const*>(value)));
            return mgNoErr;
        case kCfgLongList:
            return WriteLongList(static_cast<UHandle>(const_cast<void*>(value)), text);
        case kCfgLStr: {
            LStr* const* h = static_cast<LStr* const*>(value);
            *text = h && *h ? Quoted(std::string_view(reinterpret_cast<char const*>((*h)->str),
                                                      static_cast<std::size_t>(std::max((*h)->cnt, 0))))
                            : Quoted("");
            return mgNoErr;
        }
    }
    return kCfgBadTypeErr;
}

}  // namespace

extern "C" uint32_t ValidateColor(uint32_t c, int32_t* ok, uint32_t) {
    uint32_t low = c & 0xFFFFFF;
    bool isColor = c <= 0xFFFFFF || c == kCfgTransparent || ((c >> 24) == 1 && low >= 3 && low <= 0x3D);
    if (ok)
        *ok = isColor ? 1 : 0;
    return isColor ? c : 0;
}

MgErr CfgReadValue(int32_t type, std::string_view text, void* out) {
    if (!out)
        return mgArgErr;
    try {
        switch (type) {
            case kCfgColor: return ReadColor(text, static_cast<uint32_t*>(out));
            case kCfgRect: return ReadRect(std::string(text), static_cast<int16_t*>(out));
            case kCfgPStr: return ReadPStr(text, static_cast<UHandle>(out), true);
            case kCfgPStrInPlace: return ReadPStr(text, static_cast<UHandle>(out), false);
            case kCfgBoolean: return ReadBoolean(text, static_cast<int32_t*>(out));
            case kCfgLong: {
                int64_t v;
                if (!ReadDecimal(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), &v))
                    return kCfgBadTextErr;
                *static_cast<int32_t*>(out) = static_cast<int32_t>(v);
                return mgNoErr;
            }
            case kCfgPath: return TextToPathErr(text, static_cast<Path_t***>(out));
            case kCfgPathList: return ReadPathList(text, static_cast<UHandle>(out));
            case kCfgFont: return ReadFont(text, static_cast<int32_t*>(out));
            case kCfgStrList: return ReadStrList(text, static_cast<UHandle>(out), false);
            case kCfgEscStrList: return ReadStrList(text, static_cast<UHandle>(out), true);
            case kCfgFloat: {
                double v;
                if (!ReadFloat(text, &v))
                    return kCfgBadTextErr;
                *static_cast<float*>(out) = static_cast<float>(v);
                return mgNoErr;
            }
            case kCfgLongList: return ReadLongList(std::string(text), static_cast<UHandle>(out));
            case kCfgLStr: return ReadLStr(text, static_cast<LStr***>(out));
            default: return kCfgBadTextErr;
        }
    } catch (std::bad_alloc const&) {
        return kCfgConvMemErr;
    }
}

MgErr CfgWriteValue(int32_t type, void const* value, std::string* text) {
    try {
        return WriteValue(type, value, text);
    } catch (std::bad_alloc const&) {
        return type == kCfgLStr ? MgErr{mFullErr} : MgErr{kCfgConvMemErr};
    }
}
