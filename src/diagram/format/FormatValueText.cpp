#include "diagram/format/FormatValueText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "diagram/format/FormatEngine.h"
#include "diagram/format/FormatSpecText.h"
#include "diagram/format/FormatTimeText.h"
#include "diagram/format/FormatTypeCodes.h"
#include "diagram/format/FormatUnitText.h"
#include "diagram/format/NumberText.h"
#include "execsupp/values/RefObjList.h"
#include "manager/format/NumText.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "manager/path/PathText.h"
#include "manager/text/SubStringRec.h"
#include "manager/text/StringSupport.h"
#include "typedesc/core/descriptor/TDEnum.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/numeric/TDNumericHandles.h"

namespace {

using namespace fmtcode;

constexpr int32_t kNumberBufferSize = 1024;

bool IsComplexPlain(int32_t plain) { return plain >= kNumComplexSingle && plain <= kNumComplexExtended; }

void Cut(std::string* s, int32_t precision) {
    if (precision >= 0 && static_cast<size_t>(precision) < s->size())
        s->resize(static_cast<size_t>(precision));
}

// File mode writes line feeds in the platform's form.
void ToNativeLineEnds(std::string* s) {
    if (!gEOLChar || !*gEOLChar || ((*gEOLChar)->cnt == 1 && (*gEOLChar)->str[0] == '\n'))
        return;
    std::string const eol(reinterpret_cast<char const*>((*gEOLChar)->str), static_cast<size_t>((*gEOLChar)->cnt));
    std::string r;
    for (char c : *s) {
        if (c == '\n')
            r += eol;
        else
            r.push_back(c);
    }
    s->swap(r);
}

// The bytes of a string or tag (a long-string handle) or of a substring
// record, at most precision of them when it is not negative: borrowed when
// they lie together, else copied.
void StringBytes(int32_t code, void const* data, int32_t precision, FormatText* out) {
    char const* bytes = nullptr;
    int32_t n = 0;
    int32_t stride = 1;
    if (code == kSubString) {
        auto const* sub = static_cast<SubStringRec const*>(data);
        if (sub && sub->str && sub->len > 0) {
            bytes = reinterpret_cast<char const*>(sub->str);
            n = sub->len;
            stride = sub->stride > 0 ? sub->stride : 1;
        }
    } else {
        LStrHandle const h = data ? *static_cast<LStrHandle const*>(data) : nullptr;
        if (h && *h && (*h)->cnt > 0) {
            bytes = reinterpret_cast<char const*>((*h)->str);
            n = (*h)->cnt;
        }
    }
    if (precision >= 0 && precision < n)
        n = precision;
    if (stride == 1) {
        out->borrowed = std::string_view(bytes ? bytes : "", static_cast<size_t>(n));
        out->isBorrowed = true;
        return;
    }
    out->text.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        out->text[static_cast<size_t>(i)] = bytes[static_cast<size_t>(i) * static_cast<size_t>(stride)];
}

std::string EnumItem(TDR const& td, void const* data, int32_t plain) {
    TDREnum const items = TDRNumeric(td.GetTDImpPtr(), 1).GetEnum();
    int32_t const n = items.GetNumItems();
    if (n <= 0 || !data)
        return {};
    uint64_t v = 0;
    ConvertNum(plain, data, kNumUInt64, &v);
    int32_t const i = v >= static_cast<uint64_t>(n) ? n - 1 : static_cast<int32_t>(v);
    ConstPStr const item = items.GetItem(i);
    return item ? std::string(reinterpret_cast<char const*>(item + 1), item[0]) : std::string();
}

MgErr PathText(void const* data, std::string* out) {
    Path_t** const path = data ? *static_cast<Path_t** const*>(data) : nullptr;
    LStrHandle h = nullptr;
    if (MgErr err = FPathToDSString(path, &h))
        return err;
    if (h && *h)
        out->assign(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt));
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    return mgNoErr;
}

// The name of the refnum's object; empty without one.
MgErr RefnumName(void const* data, std::string* out) {
    MagicCookie_t refnum = 0;
    if (data)
        std::memcpy(&refnum, data, sizeof refnum);
    LStrHandle h = nullptr;
    MgErr const err = CopyRsrcObjNameToStr(&refnum, &h, -1);
    if (!err && h && *h)
        out->assign(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt));
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    return err;
}

double PartExponent(double x, int32_t plain) {
    if (x == 0)
        return 0;
    if (!std::isfinite(x))
        return plain == kNumExtended || plain == kNumComplexExtended ? 7 : 3;
    return std::floor(std::log10(std::fabs(x)));
}

// The display code of a numeric letter for the value.
int32_t DisplayCode(FormatSpecifier const& spec, int32_t plain, void const* data, bool boolean, bool* si) {
    int32_t const p = spec.precision < 0 ? 6 : std::min(spec.precision, kMaxFormatPrecision);
    switch (LowerLetter(spec.letter)) {
    case 'd': return kKCodeDec;
    case 'u': return kKCodeUDec;
    case 'x': return kKCodeHex;
    case 'o': return kKCodeOct;
    case 'b': return kKCodeBin;
    case 'p': *si = true; return std::min(p + 1, kMaxFormatPrecision);
    case 'e': return std::min(p + 1, kMaxFormatPrecision);
    case 'g': {
        if (boolean)
            return -p;
        int32_t const limit = spec.sigFigs ? p - 1 : p;
        double parts[2] = {0, 0};
        if (data) {
            if (IsComplexPlain(plain))
                ConvertNum(plain, data, kNumComplexDouble, parts);
            else
                ConvertNum(plain, data, kNumDouble, parts);
        }
        int32_t const count = IsComplexPlain(plain) ? 2 : 1;
        for (int32_t k = 0; k < count; ++k) {
            double const e = PartExponent(parts[k], plain);
            if (e < -4 || e > limit)
                return std::min(p + 1, kMaxFormatPrecision);
        }
        return -p;
    }
    default: return -p;
    }
}

MgErr NumberTextOf(FormatSpecifier const& spec, int32_t code, TDR const& td, void const* data,
                   FormatValueParams const& params, FormatText* out) {
    bool const boolean = code == kBoolean;
    uint32_t boolValue = 0;
    int32_t plain = boolean ? kNumUInt32 : (code & ~0x10);
    if (boolean) {
        boolValue = data && *static_cast<unsigned char const*>(data) ? 1 : 0;
        data = &boolValue;
    }
    bool si = false;
    int32_t display = DisplayCode(spec, plain, data, boolean, &si);
    bool const integer = display >= kKCodeDec && display <= kKCodeBin;
    if ((spec.eng || si) && display >= 1 && display <= kMaxFormatPrecision)
        display = si ? std::min(display + 99, 130) : std::min(display + 130, 162);
    double scaled[2] = {0, 0};
    int32_t decade = kNoPrefixExponent;
    if (HasUnit(code) && !integer) {
        out->hasUnitLabel = true;
        if (MgErr err = ApplyUnitText(spec, td, data, plain, scaled, &out->unitLabel, &decade))
            return err;
        if (decade != kNoPrefixExponent) {
            plain = IsComplexPlain(plain) ? kNumComplexDouble : kNumDouble;
            data = scaled;
        }
    }
    // A unit text's prefix goes to the SI and engineering writers, which
    // give back the power that the label then carries.
    int32_t power = decade;
    int32_t* const prefix = decade == kNoPrefixExponent || IsComplexPlain(plain) ? nullptr : &power;
    char buffer[kNumberBufferSize];
    int32_t n = 0;
    if (spec.trim || spec.sigFigs) {
        n = NumToTextWithFlags(data, plain, display, spec.precision, buffer, kNumberBufferSize, params.separator,
                               prefix, spec.sigFigs, spec.trim);
    } else {
        KCode const k = static_cast<KCode>(display);
        n = NumToTextByType(data, plain, &k, buffer, kNumberBufferSize, params.separator, prefix);
    }
    if (prefix)
        RelabelUnitPrefix(&out->unitLabel, decade, power);
    out->text.assign(buffer, static_cast<size_t>(std::clamp(n, 0, kNumberBufferSize)));
    return mgNoErr;
}

}  // namespace

bool IsFormatStringType(TDR const& td) {
    int32_t const code = td.GetTypeCode();
    return IsTextLike(code);
}

MgErr FormatValueText(FormatSpecifier const& spec, TDR const& td, void const* data, FormatValueParams const& params,
                      FormatText* out) {
    int32_t const code = td.GetTypeCode();
    bool const asText = spec.letter == 's' || spec.letter == 'S';
    if (IsStringLike(code)) {
        out->isText = true;
        StringBytes(code, data, spec.precision, out);
        if (params.file) {
            if (out->isBorrowed)
                out->text.assign(out->borrowed);
            out->isBorrowed = false;
            ToNativeLineEnds(&out->text);
        }
        return mgNoErr;
    }
    if (code == kPath) {
        out->isText = true;
        MgErr const err = PathText(data, &out->text);
        Cut(&out->text, spec.precision);
        return err;
    }
    if (IsRefnumTag(code)) {
        out->isText = true;
        return RefnumName(data, &out->text);
    }
    if (IsTimeLetter(spec.letter) && (td.IsTimestamp() || (IsNumeric(code) && !IsComplex(code)))) {
        TimeSpecText const time{spec.letter, spec.precision, spec.hasTime, spec.timeFormat};
        return FormatTimeValue(time, td, data, &out->text);
    }
    if (asText && code == kBoolean) {
        out->isText = true;
        out->text = data && *static_cast<unsigned char const*>(data) ? "TRUE" : "FALSE";
        Cut(&out->text, spec.precision);
        return mgNoErr;
    }
    if (asText && IsEnum(code)) {
        out->isText = true;
        out->text = EnumItem(td, data, code & ~0x10);
        Cut(&out->text, spec.precision);
        return mgNoErr;
    }
    if (IsNumeric(code) || code == kBoolean)
        return NumberTextOf(spec, code, td, data, params, out);
    return mgArgErr;
}

MgErr WritePadded(ByteStream& out, FormatSpecifier const& spec, FormatText const& t) {
    std::string_view const s = t.isBorrowed ? t.borrowed : std::string_view(t.text);
    int32_t const n = static_cast<int32_t>(std::min<size_t>(s.size(), INT32_MAX));
    bool const negative = !s.empty() && s[0] == '-';
    bool const sign = spec.plus && !negative && !t.isText;
    char const pad = t.isText ? ' ' : spec.pad;
    int32_t width = spec.width;
    size_t from = 0;
    MgErr err = mgNoErr;
    auto put = [&](unsigned char c) {
        if (!err)
            err = out.PutCh(c);
    };
    auto fill = [&](unsigned char c, int32_t k) {
        if (!err && k > 0)
            err = out.FillBytes(c, k);
    };
    if (sign)
        --width;
    if (!spec.left) {
        if (pad == '0' && negative) {
            put('-');
            from = 1;
        } else if (sign && pad == '0') {
            put('+');
        }
        fill(static_cast<unsigned char>(pad), width - n);
        if (sign && pad != '0')
            put('+');
    } else if (sign) {
        put('+');
    }
    if (!err && s.size() > from)
        err = out.WriteBytes(reinterpret_cast<unsigned char const*>(s.data()) + from, n - static_cast<int32_t>(from));
    if (spec.left)
        fill(' ', width - n);
    if (t.hasUnitLabel && !err) {
        put(' ');
        if (!err && !t.unitLabel.empty())
            err = out.WriteBytes(reinterpret_cast<unsigned char const*>(t.unitLabel.data()),
                                 static_cast<int32_t>(t.unitLabel.size()));
    }
    return err;
}
