/*
 * Writes a descriptor as one text in the constructor and lets Lines fold that text to a width
 * later. Type handles null and typedefs, Inner picks a method by type code and class, and the
 * composite ones call Type again for what they contain. They all append to m_text, so the order of
 * calls is the order of the words. List records in m_breaks where a line may be folded. What the
 * notation cannot express goes through Note, which also clears m_exact.
 */
#include "typedesc/builtin/TDNotationPrinter.h"

#include <cstring>

#include "manager/report/DebugStream.h"
#include "typedesc/builtin/TDNotationKeywords.h"
#include "typedesc/builtin/TDNotationRefnums.h"
#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDBlock.h"
#include "typedesc/container/TDFunction.h"
#include "typedesc/core/descriptor/TD.h"
#include "typedesc/core/descriptor/TDEnum.h"
#include "typedesc/core/descriptor/TDUnits.h"
#include "typedesc/measure/TDAnalogWaveform.h"
#include "typedesc/measure/TDExtData.h"
#include "typedesc/measure/TDMeasureFlavor.h"
#include "typedesc/numeric/TDNumericCodes.h"
#include "typedesc/numeric/TDNumericImp.h"
#include "typedesc/refnum/TDAutoRIDo.h"
#include "typedesc/refnum/TDDotNetNames.h"
#include "typedesc/refnum/TDDotNetRIDo.h"
#include "typedesc/refnum/TDRefnumImp.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"
#include "typedesc/refnum/TDZBObjRIDo.h"
#include "typedesc/string/TDStringBase.h"
#include "typedesc/string/TDTagImp.h"

static const char _rcsid_[] = "";

namespace tn = tdnotation;

namespace {

constexpr char kModule[] = "typedesc/TDNotationPrinter";
// Lines of the dump, so that a line and a title fit one report.
constexpr size_t kDumpLineWidth = 200;

// The kinds written as one word, by type code.
struct CodeWord {
    TDTypeCode code;
    std::string_view word;
};

constexpr CodeWord kScalarWords[] = {
    {0x00, tn::kVoid},       {0x01, tn::kInt8},       {0x02, tn::kInt16},      {0x03, tn::kInt32},
    {0x04, tn::kInt64},      {0x05, tn::kUInt8},      {0x06, tn::kUInt16},     {0x07, tn::kUInt32},
    {0x08, tn::kUInt64},     {0x09, tn::kFloat32},    {0x0A, tn::kFloat64},    {0x0B, tn::kFloatExt},
    {0x0C, tn::kComplex64},  {0x0D, tn::kComplex128}, {0x0E, tn::kComplexExt}, {0x21, tn::kBoolean},
    {0x34, tn::kCStr},       {0x35, tn::kPStr},       {0x53, tn::kVariant},
};

constexpr CodeWord kStringWords[] = {
    {0x30, tn::kString},
    {0x32, tn::kPath},
    {0x33, tn::kPict},
    {0x3F, tn::kSubString},
};

// Measurement data written as one word, by flavor.
constexpr CodeWord kFlavorWords[] = {
    {kTimestampFlavor, tn::kTimestamp},
    {kDigitalTableFlavor, tn::kDigitalTable},
    {kDigitalWaveformFlavor, tn::kDigitalWaveform},
    {kDynamicDataFlavor, tn::kDynamic},
};

// An empty result means the code is not in the table, which callers use to go on to the next case.
// The flavor table is keyed by flavor instead of type code but is searched the same way.
template <size_t N>
std::string_view WordOf(CodeWord const (&table)[N], TDTypeCode code) {
    for (CodeWord const& c : table)
        if (c.code == code)
            return c.word;
    return {};
}

constexpr TDTypeCode kArrayCode = 0x40;
constexpr TDTypeCode kSubArrayCode = 0x4F;
constexpr TDTypeCode kClusterCode = 0x50;
constexpr TDTypeCode kTagCode = 0x37;
constexpr TDTypeCode kBlockCode = 0x60;
constexpr int32_t kOleVariantKind = 1;
// The refnum kind whose identity, an event registration of its own, the
// notation leaves unwritten.
constexpr int32_t kEventRegistrationKind = 23;

// Pairs of the units attribute run over the base-unit codes it can hold.
constexpr int32_t kLowestUnitCode = -9;
constexpr int32_t kHighestUnitCode = 9;

// What the notation leaves out of a string-family size word.
constexpr uint32_t kFixedSizeBit = 0x80000000u;

// Prepends one digit for each four bits, so 0x2A is built as A and then 2A. The do loop runs at
// least once and gives 0x0 for zero.
std::string HexText(unsigned long long value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value);
    return "0x" + digits;
}

// The signature words of a function that the notation has no form for.
std::string SignatureNote(TDFunctionImp const& f) {
    std::string note;
    auto add = [&note](std::string const& part) { note += (note.empty() ? "" : " ") + part; };
    if (f.GetFlags())
        add("flags " + HexText(f.GetFlags()));
    if (f.GetHeaderFlags())
        add("header " + HexText(f.GetHeaderFlags()));
    if (f.GetNumThrallEntries()) {
        std::string entries = "entries";
        for (uint16_t e : f.GetThrallEntries())
            entries += " " + std::to_string(e);
        add(entries);
    }
    if (f.GetThrallMapSize())
        add("thralls " + std::to_string(f.GetThrallMapSize()));
    uint32_t first = 0;
    uint32_t second = 0;
    f.GetTimeStamp(&first, &second);
    if (first || second)
        add("time " + HexText(first) + " " + HexText(second));
    if (f.GetNumElts())
        add("terminals");
    return note;
}

}  // namespace

// Appends count items between the brackets, with member writing item i at the end of m_text. Each
// separator records the position just after its space, so m_breaks stays in rising order even with
// nested lists. A zero count leaves just the two brackets.
template <class Member>
void TDNotationPrinter::List(char open, char close, int32_t count, Member member) {
    Word(std::string_view(&open, 1));
    for (int32_t i = 0; i < count; ++i) {
        if (i) {
            m_text += tn::kComma;
            m_text += ' ';
            m_breaks.push_back(m_text.size());
        }
        member(i);
    }
    m_text += close;
}

TDNotationPrinter::TDNotationPrinter(TDImp const* td) {
    Type(td);
}

// Folds the text only at positions recorded by List and drops the space before the break, so a
// quoted string holding a comma is not cut. With width 16, Cluster {Int8, Int16} has 21 characters
// and a break at 15: it gives "Cluster {Int8," and then a tab and "Int16}". A piece without a
// usable break stays longer than width.
std::vector<std::string> TDNotationPrinter::Lines(size_t width) const {
    std::vector<std::string> lines;
    size_t start = 0;
    size_t next = 0;  // the first break after start
    while (true) {
        while (next < m_breaks.size() && m_breaks[next] <= start)
            ++next;
        // Continuation lines begin with a tab, counted as one character of the width.
        size_t const lead = lines.empty() ? 0 : 1;
        if (m_text.size() - start + lead <= width || next == m_breaks.size())
            break;
        // The last break that keeps the line within width, else the first.
        size_t cut = m_breaks[next];
        for (size_t i = next + 1; i < m_breaks.size() && m_breaks[i] - 1 - start + lead <= width; ++i)
            cut = m_breaks[i];
        lines.push_back((lead ? "\t" : "") + m_text.substr(start, cut - 1 - start));
        start = cut;
    }
    lines.push_back((lines.empty() ? "" : "\t") + m_text.substr(start));
    return lines;
}

// The typedef test must be here and not in Inner, because Typedef passes the same descriptor on to
// Inner and would otherwise be entered again without end.
void TDNotationPrinter::Type(TDImp const* td) {
    if (!td)
        Word(tn::kNull);
    else if (td->HasTypedef())
        Typedef(td);
    else
        Inner(td);
}

void TDNotationPrinter::Typedef(TDImp const* td) {
    TDTypedefImpPtr const t = td->GetTypedefImpPtr();
    CPStrList const& path = t->GetQualifiedName();
    Word(tn::kTypedef);
    List(tn::kOpenBracket, tn::kCloseBracket, path.Count(), [&](int32_t i) { QuotedPStr(path.Get(i)); });
    if (t->GetValue())
        Note("value " + HexText(t->GetValue()));
    Word(tn::kOf);
    Inner(td);
}

// Numeric and Tag use static_cast, so their class is tested here along with the code. The numeric
// case comes before the scalar table, which also holds the plain numeric codes and would print
// them without looking for an enum or units. A descriptor that fits no case still gets a text,
// through Unknown.
void TDNotationPrinter::Inner(TDImp const* td) {
    TDTypeCode const code = td->GetTypeCode();
    if (IsNumericCode(code) && dynamic_cast<TDBasicNumericImp const*>(td))
        Numeric(td);
    else if (std::string_view const w = WordOf(kScalarWords, code); !w.empty())
        Head(td, w);
    else if (std::string_view const s = WordOf(kStringWords, code); !s.empty())
        StringKind(td, s);
    else if (code == kTagCode && dynamic_cast<TDTagBaseImp const*>(td))
        Tag(td);
    else if (code == kArrayCode || code == kSubArrayCode)
        Array(td, code == kArrayCode ? tn::kArray : tn::kSubArray);
    else if (code == kClusterCode && td->IsClust())
        Cluster(td);
    else if (code == TDFunctionImp::kCode)
        Function(td);
    else if (code == kMeasureDataCode)
        MeasureData(td);
    else if (code == kRefnumCode && td->IsRefnum())
        Refnum(td);
    else if (auto const* block = dynamic_cast<TDBlockImp const*>(td); block && code == kBlockCode)
        Head(td, std::string(tn::kBlock) + tn::kOpenParen + std::to_string(block->GetSize()) + tn::kCloseParen);
    else if (auto const* ext = dynamic_cast<TDExtDataImp const*>(td); ext && ext->GetExtDataTypeKind() == kOleVariantKind)
        Head(td, tn::kOleVariant);
    else
        Unknown(td);
}

void TDNotationPrinter::Numeric(TDImp const* td) {
    auto const& n = static_cast<TDBasicNumericImp const&>(*td);
    std::string_view const word = WordOf(kScalarWords, NumericKind(td->GetTypeCode()));
    // Enum is asked first, so units would go unwritten if both were present.
    if (TDEnumImpPtr const e = n.GetEnumImpPtr()) {
        Head(td, {word, tn::kEnum});
        List(tn::kOpenBrace, tn::kCloseBrace, e->GetNumItems(),
             [&](int32_t i) { QuotedPStr(e->GetItem(static_cast<uint32_t>(i))); });
    } else if (TDUnitsImpPtr const u = n.GetUnitsImpPtr()) {
        Head(td, {word, tn::kUnits});
        // Collected beforehand because List needs the count. Codes with exponent 0 are left out:
        // exponents 1 for code 2 and -2 for code 5 give {(2, 1), (5, -2)}.
        std::vector<int32_t> codes;
        for (int32_t c = kLowestUnitCode; c <= kHighestUnitCode; ++c)
            if (u->GetUnit(c))
                codes.push_back(c);
        List(tn::kOpenBrace, tn::kCloseBrace, static_cast<int32_t>(codes.size()), [&](int32_t i) {
            int32_t const c = codes[static_cast<size_t>(i)];
            Word(std::string_view(&tn::kOpenParen, 1));
            Number(c);
            // Written by hand rather than through List, so no break is recorded and a pair stays
            // on one line.
            m_text += tn::kComma;
            m_text += ' ';
            Number(u->GetUnit(c));
            m_text += tn::kCloseParen;
        });
    } else {
        Head(td, word);
    }
}

void TDNotationPrinter::StringKind(TDImp const* td, std::string_view word) {
    // The top bit marks a fixed size and is no part of the number: 0x80000010 prints as (16) with
    // the note fixed. The unbounded value is tested first, before the bit is taken off.
    auto const size = static_cast<uint32_t>(td->GetSizeField());
    if (size == kTDUnboundedSize) {
        Head(td, word);
        return;
    }
    Head(td, std::string(word) + tn::kOpenParen + std::to_string(size & ~kFixedSizeBit) + tn::kCloseParen);
    if (size & kFixedSizeBit)
        Note("fixed");
}

void TDNotationPrinter::Tag(TDImp const* td) {
    auto const& tag = static_cast<TDTagBaseImp const&>(*td);
    Head(td, {tn::kTag, std::to_string(tag.GetTagType())});
    if (auto const* ud = dynamic_cast<TDUserDefinedTagImp const*>(td)) {
        Word(tn::kClass);
        if (ud->HasClassName())
            QuotedPStr(ud->GetClassName());
        else
            Word(tn::kNull);
    }
    if (static_cast<uint32_t>(tag.GetSizeField()) != kTDUnboundedSize)
        Note("size " + HexText(static_cast<uint32_t>(tag.GetSizeField())));
}

void TDNotationPrinter::Array(TDImp const* td, std::string_view word) {
    auto const* array = dynamic_cast<TDArrayBaseImp const*>(td);
    if (!array) {
        Unknown(td);
        return;
    }
    Head(td, std::string(word) + tn::kOpenParen + std::to_string(array->GetNumDims()) + tn::kCloseParen);
    std::string dims;
    // Stays true while each dimension is variable, the case that the dimension count alone
    // describes. One fixed size of 5 is enough to note the whole list, as in Array(1) ?(dims 0x5)
    // of Int32.
    bool variable = true;
    for (int32_t d : array->GetDims()) {
        dims += (dims.empty() ? "dims " : " ") + HexText(static_cast<uint32_t>(d));
        variable = variable && d == kVariableDim;
    }
    if (!variable)
        Note(dims);
    Word(tn::kOf);
    Type(array->GetEltTDImp());
}

void TDNotationPrinter::Cluster(TDImp const* td) {
    Head(td, tn::kCluster);
    Elements(td);
}

void TDNotationPrinter::Function(TDImp const* td) {
    auto const* f = dynamic_cast<TDFunctionImp const*>(td);
    if (!f) {
        Unknown(td);
        return;
    }
    Head(td, tn::kFunction);
    // Head has already written the name, but the builder does not apply a name to a function, so
    // the text cannot reproduce it.
    if (td->HasName())
        Note("named");
    if (std::string const note = SignatureNote(*f); !note.empty())
        Note(note);
    Elements(td);
}

void TDNotationPrinter::MeasureData(TDImp const* td) {
    int32_t const flavor = td->GetFlavor();
    if (std::string_view const w = WordOf(kFlavorWords, flavor); !w.empty()) {
        Head(td, w);
    } else if (auto const* wave = dynamic_cast<TDAnalogWaveformImp const*>(td)) {
        Head(td, flavor == kOldFloat64WaveformFlavor ? tn::kOldWaveform : tn::kWaveform);
        Word(tn::kOf);
        Type(wave->GetWaveformEltTD().get());
    } else {
        Unknown(td);
    }
}

void TDNotationPrinter::Refnum(TDImp const* td) {
    int32_t const kind = td->GetRIDoKind();
    Head(td, {tn::kRefnum, std::to_string(kind)});
    Identity(td);
}

void TDNotationPrinter::Identity(TDImp const* td) {
    TDRefnumImp const* const refnum = AsRefnumImp(td);
    TDOMIdImpPtr const rido = refnum ? refnum->GetRIDo() : TDOMIdImpPtr();
    if (!rido) {
        // A refnum class that shows no identity.
        if (td->GetRIDoKind() != kEventRegistrationKind)
            Note("identity");
        return;
    }
    // Tells whether the clauses below cover the identity. The tests are not exclusive, so one
    // identity can add several clauses, and their order here is their order in the text; if shown
    // ends false, the identity is noted as left out.
    bool shown = rido->IsBasicRIDo() || rido->IsEventRegRIDo();
    if (rido->IsUserDefinedRIDo()) {
        auto const& ud = static_cast<TDUserDefinedRIDoImp const&>(*rido);
        if (ud.HasUserDefinedKind()) {
            Word(tn::kKind);
            QuotedCStr(ud.GetUserDefinedKind());
        }
    }
    if (rido->IsIOBaseRIDo()) {
        shown = true;
        auto const& io = static_cast<TDIOBaseRIDoImp const&>(*rido);
        if (io.HasIOClass()) {
            Word(tn::kClass);
            QuotedCStr(io.GetIOClass());
        }
    }
    if (rido->IsZBObjRIDo()) {
        auto const& obj = static_cast<TDZBObjRIDoImp const&>(*rido);
        Word(tn::kClass);
        Number(obj.GetClassId());
        if (obj.HasClassInfo()) {
            std::string info = "class code " + HexText(obj.GetClassTypeCode());
            CPStrList const& name = obj.GetClassName();
            for (CPStrCursor at = name.Members(); !at.AtEnd(); at.Next()) {
                ConstPStr const segment = at.Member();
                info += ' ';
                info.append(reinterpret_cast<char const*>(PStrBuf(segment)), static_cast<size_t>(PStrLen(segment)));
            }
            Note(info);
        }
    }
    // This assigns rather than adds, so a false from Automation overrides a true set earlier; the
    // DotNet test below works the same way.
    if (rido->IsAutoRIDo())
        shown = Automation(static_cast<TDAutoRIDoImp const&>(*rido));
    if (rido->IsDotNetRIDo())
        shown = DotNet(static_cast<TDDotNetRIDoImp const&>(*rido));
    if (rido->IsContainerBaseRIDo()) {
        shown = true;
        auto const& container = static_cast<TDContainerRIDoBaseImp const&>(*rido);
        // A container without a contained type writes no braces at all. List is called with count
        // 1 just for its brackets and spacing, and the index is unused.
        if (TDImp const* contained = container.ContainedTD())
            List(tn::kOpenBrace, tn::kCloseBrace, 1, [&](int32_t) { Type(contained); });
    }
    if (!shown)
        Note("identity");
}

bool TDNotationPrinter::Automation(TDAutoRIDoImp const& id) {
    // The one automation form, interface null, stands for an identity without GUIDs and with both
    // auxiliary words at -1. Returning before a word is written lets Identity note the others.
    if (id.GetHasGUIDs() || id.GetAuxWord1() != -1 || id.GetAuxWord2() != -1)
        return false;
    Word(tn::kInterface);
    Word(tn::kNull);
    return true;
}

bool TDNotationPrinter::DotNet(TDDotNetRIDoImp const& id) {
    DNTypeName const* const info = id.GetTypeInfo();
    // Without type info there is nothing to write, and the bare refnum is enough. Without name
    // services the info exists but cannot be spelled out, so false leads to the identity note.
    if (!info)
        return true;
    TDDotNetNameServices const* const names = TDDotNetNames();
    if (!names)
        return false;
    char const* const assembly = names->assemblyFullName(names->assemblyOf(info));
    Word(tn::kAssembly);
    if (assembly && assembly == TDNotationCoreLibraryAssembly())
        Word(tn::kCoreLibrary);
    else
        QuotedCStr(assembly);
    Word(tn::kClass);
    QuotedCStr(names->typeText(info));
    return true;
}

void TDNotationPrinter::Unknown(TDImp const* td) {
    // The note stands where the type word would, as in ?(code 0x99), and what can be asked of any
    // descriptor follows: name, flags, element type and elements.
    std::string what = "code " + HexText(static_cast<uint32_t>(td->GetTypeCode()));
    if (auto const* ext = dynamic_cast<TDExtDataImp const*>(td))
        what += " kind " + std::to_string(ext->GetExtDataTypeKind());
    Note(what);
    Head(td, std::initializer_list<std::string_view>{});
    if (TDImp const* elt = td->GetEltTDImp()) {
        Word(tn::kOf);
        Type(elt);
    }
    if (td->GetNumElts())
        Elements(td);
}

void TDNotationPrinter::Head(TDImp const* td, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        Word(w);
    Name(td);
    // Being checked in is a state of the descriptor rather than part of its type, so that bit is
    // masked out and other flags are noted.
    if (uint32_t const flags = td->GetFlags() & ~kTDCheckedIn)
        Note("flags " + HexText(flags));
}

void TDNotationPrinter::Name(TDImp const* td) {
    if (ConstPStr const name = td->GetName())
        QuotedPStr(name);
}

void TDNotationPrinter::Elements(TDImp const* td) {
    List(tn::kOpenBrace, tn::kCloseBrace, td->GetNumElts(),
         [&](int32_t i) { Type(td->GetEltTDImpAt(static_cast<uint32_t>(i))); });
}


// Puts a space before the word except at the start, after an opening bracket or after a space
// already there. So 2 after ( gives (2, while "a" after Int8 gives Int8 "a".
void TDNotationPrinter::Word(std::string_view word) {
    if (!m_text.empty() && !std::strchr("([{ ", m_text.back()))
        m_text += ' ';
    m_text += word;
}

void TDNotationPrinter::Number(long long value) {
    Word(std::to_string(value));
}

// The opening quote goes through Word for its spacing and the bytes are appended directly, so
// blanks inside the string stay as they are. A quote or backslash gets a backslash before it, the
// two escapes the lexer accepts; other bytes go out unchanged.
void TDNotationPrinter::Quoted(unsigned char const* bytes, size_t length) {
    Word(std::string_view(&tn::kQuote, 1));
    for (size_t i = 0; i < length; ++i) {
        auto const c = static_cast<char>(bytes[i]);
        if (c == tn::kQuote || c == tn::kEscape)
            m_text += tn::kEscape;
        m_text += c;
    }
    m_text += tn::kQuote;
}

void TDNotationPrinter::QuotedPStr(unsigned char const* pstr) {
    if (pstr)
        Quoted(PStrBuf(pstr), static_cast<size_t>(PStrLen(pstr)));
    else
        Quoted(nullptr, 0);
}

void TDNotationPrinter::QuotedCStr(char const* text) {
    Quoted(reinterpret_cast<unsigned char const*>(text), text ? std::strlen(text) : 0);
}

// The lexer has no token for a question mark, so a text with a note cannot be read back as a type.
void TDNotationPrinter::Note(std::string const& what) {
    Word("?(" + what + ")");
    m_exact = false;
}

std::string TDNotationText(TDR const& td) {
    return TDNotationPrinter(td).Text();
}

void DumpTDNotation(TDR const& td, char const* title) {
    bool first = true;
    for (std::string const& line : TDNotationPrinter(td).Lines(kDumpLineWidth)) {
        DebugStream s(kModule, __LINE__, _rcsid_, kDPrintf);
        // The title goes before the first line only and is not counted in the line width.
        if (first && title)
            s << title << ": ";
        s.AppendRange(line.data(), line.data() + line.size());
        first = false;
    }
}
