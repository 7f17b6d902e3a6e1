#include "typedesc/builtin/TDNotationScalars.h"

#include "typedesc/builtin/TDNotationKeywords.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/measure/TDWaveformHandles.h"
#include "typedesc/numeric/TDFloatingHandles.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/scalar/TDScalarHandles.h"
#include "typedesc/string/TDStringHandles.h"

namespace {

using namespace tdnotation;

struct ScalarRow {
    std::string_view word;
    TDW (*make)(uint32_t sizeWord);
};

template <class W>
TDW Plain(uint32_t) {
    return W();
}

template <class W>
TDW Sized(uint32_t sizeWord) {
    return W(sizeWord);
}

constexpr ScalarRow kScalars[] = {
    {kVoid, Plain<TDWVoid>},
    {kInt8, Plain<TDWInt8>},
    {kInt16, Plain<TDWInt16>},
    {kInt32, Plain<TDWInt32>},
    {kInt64, Plain<TDWInt64>},
    {kUInt8, Plain<TDWUInt8>},
    {kUInt16, Plain<TDWUInt16>},
    {kUInt32, Plain<TDWUInt32>},
    {kUInt64, Plain<TDWUInt64>},
    {kFloat32, Plain<TDWFloat32>},
    {kFloat64, Plain<TDWFloat64>},
    {kFloatExt, Plain<TDWFloatExt>},
    {kComplex64, Plain<TDWComplex64>},
    {kComplex128, Plain<TDWComplex128>},
    {kComplexExt, Plain<TDWComplexExt>},
    {kBoolean, Plain<TDWBoolean>},
    {kCStr, Plain<TDWCStr>},
    {kPStr, Plain<TDWPStr>},
    {kVariant, Plain<TDWZBVariant>},
    {kOleVariant, Plain<TDWOleVariant>},
    {kTimestamp, Plain<TDWTimestamp>},
    {kDigitalTable, Plain<TDWDigitalTable>},
    {kDigitalWaveform, Plain<TDWDigitalWaveform>},
    {kDynamic, Plain<TDWRapidelDynamic>},
    {kString, Sized<TDWString>},
    {kPath, Sized<TDWPath>},
    {kPict, Sized<TDWPict>},
    {kSubString, Sized<TDWSubString>},
};

#define TD_NOTATION_WAVEFORM_ROW(kind, flavor, code) {#kind, Plain<TDW##kind##Waveform>},
constexpr ScalarRow kWaveforms[] = {TD_ANALOG_WAVEFORM_KINDS(TD_NOTATION_WAVEFORM_ROW)};
#undef TD_NOTATION_WAVEFORM_ROW

constexpr std::string_view kOldPrefix = "Old";

template <size_t N>
TDW Find(ScalarRow const (&rows)[N], std::string_view word, uint32_t sizeWord) {
    for (ScalarRow const& row : rows)
        if (row.word == word)
            return row.make(sizeWord);
    return TDW();
}

}  // namespace

TDW MakeTDNotationScalar(std::string_view word, uint32_t sizeWord) {
    return Find(kScalars, word, sizeWord);
}

TDW MakeTDNotationWaveform(std::string_view sampleWord, bool old) {
    for (ScalarRow const& row : kWaveforms) {
        std::string_view kind = row.word;
        bool const rowOld = kind.substr(0, kOldPrefix.size()) == kOldPrefix;
        if (rowOld)
            kind.remove_prefix(kOldPrefix.size());
        if (rowOld == old && kind == sampleWord)
            return row.make(0);
    }
    return TDW();
}
