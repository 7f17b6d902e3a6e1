/*
 * Turns a type descriptor and its datum into XML text by recursion: WriteData writes the tag and
 * name, picks a writer by type code and closes the tag, while arrays, clusters, measures and
 * variants call it again for what they hold. Text reaches the output through PutBytes, which asks
 * EnsureSpace for room and then advances m_position. The output is a growable handle, a fixed
 * buffer, or nothing at all when just the size is wanted. The first error stays in m_error and
 * turns later writes into no-ops, so a run of puts needs one check at its end. A null datum is no
 * error: the type's structure is still written, with empty values.
 */
#include "data/xml/XmlDataWriter.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "data/core/CompareData.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/core/TDParts.h"
#include "data/measure/MDTBuiltIn.h"
#include "data/measure/MDTRegistry.h"
#include "data/variant/ZbVariant.h"
#include "data/xml/XmlDataNames.h"
#include "manager/format/NumText.h"
#include "manager/format/PrintfEntry.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "manager/time/TimeManager.h"
#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/container/TDArrayLayout.h"
#include "typedesc/numeric/TDNumericHandles.h"
#include "typedesc/refnum/TDDotNetNames.h"
#include "typedesc/refnum/TDDotNetRIDo.h"
#include "typedesc/refnum/TDRefnumHandles.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/XMLDataWriter";
constexpr int32_t kLineBuffer = 272;
// The longest number text, and the longest integer part of a fixed one.
constexpr int32_t kNumberBuffer = 254;
// Comes to 254 - 5 - 3 = 246 characters before the decimal point, a minus sign included.
constexpr int32_t kMaxFixedDigits = kNumberBuffer - 5 - 3;
constexpr KCode kSmallCode = 6;
// NumberText compares against this value to decide whether the length check and the fallback
// apply; a call with kSmallCode goes straight to the conversion.
constexpr KCode kPlainCode = -5;
// NumberText searches its result for a literal '.', so this must stay the same character or the
// integer part would be measured as the whole text.
constexpr int32_t kDecPt = '.';

using zb::LoadNative;

// True for 0.05 and -0.05, false for 0, 0.1 and NaN. A float 0.1 widens to slightly more than the
// double 0.1 and so is not small either.
bool IsSmall(double x) {
    return x < 0.1 && x > -0.1 && x != 0;
}

// The value's text by the code; the scientific form for a fixed text whose
// integer part would pass the limit.
int32_t NumberText(void const* value, uint8_t code, KCode kc, char* out) {
    // The fixed text is first made in a larger scratch buffer, because its length is known only
    // afterwards. 1e300 has 301 digits before the point, over the limit of 246, so it is converted
    // again with kSmallCode; 1234.5 has 4 and is copied.
    if (kc == kPlainCode) {
        char wide[2 * kNumberBuffer + 64];
        int32_t const n = NumToTextByType(value, code, &kc, wide, sizeof wide, kDecPt, nullptr);
        char const* const point = static_cast<char const*>(std::memchr(wide, '.', static_cast<size_t>(n)));
        int32_t const whole = point ? static_cast<int32_t>(point - wide) : n;
        if (whole <= kMaxFixedDigits && n < kNumberBuffer) {
            // The extra byte carries the terminating zero along; n is below 254, so text and zero
            // fit the caller's 255 bytes.
            std::memcpy(out, wide, static_cast<size_t>(n) + 1);
            return n;
        }
        kc = kSmallCode;
    }
    return NumToTextByType(value, code, &kc, out, kNumberBuffer + 1, kDecPt, nullptr);
}

// Any code other than 0x09 is read as a double, so the caller must pass a single real part's code,
// not a complex one.
double RealAsDouble(void const* p, uint8_t code) {
    return code == 0x09 ? static_cast<double>(LoadNative<float>(p)) : LoadNative<double>(p);
}

// Folds 0x19 to 0x1E onto 0x09 to 0x0E, for example 0x1A to 0x0A, so that both ranges share one
// set of cases in WriteData. The tag is still looked up by the unfolded code.
uint8_t PlainCode(uint8_t code) {
    return code >= 0x19 && code <= 0x1E ? static_cast<uint8_t>(code - 0x10) : code;
}

}  // namespace

// Must agree with the entities StrToBufwEscChars writes: "a<b&c" gives 1 + 4 + 1 + 5 + 1 = 12.
uint32_t EscapedLength(char const* text, int32_t n) {
    uint32_t size = 0;
    for (int32_t i = 0; i < n; ++i)
        size += text[i] == '&' ? 5 : (text[i] == '<' || text[i] == '>') ? 4 : 1;
    return size;
}

XMLDataWriter::XMLDataWriter(void* out, uint32_t size) {
    if (!out)
        return;
    // For a handle the size argument is ignored and the capacity is the handle's current size, so
    // existing room is used before any growth.
    if (DSHandleIsValid(static_cast<UHandle>(out))) {
        m_mode = Mode::kHandle;
        m_handle = static_cast<DSHandle>(out);
        m_buffer = *m_handle;
        m_capacity = static_cast<uint32_t>(DSGetHandleSize(m_handle));
        return;
    }
    m_mode = Mode::kFixed;
    m_buffer = static_cast<uint8_t*>(out);
    m_capacity = size;
}

// Neither trims nor disposes of the handle. After growth it can be larger than the text, so the
// text's length is the position, not the handle's size.
XMLDataWriter::~XMLDataWriter() {
    if (m_error)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "XMLDataWriter finished with " << m_error << " error";
}

// Makes room for n more bytes or sets the sticky error. The check on m_error keeps the output free
// of gaps: once one piece has failed to fit, a shorter one after it is refused as well.
bool XMLDataWriter::EnsureSpace(uint32_t n) {
    if (m_error)
        return false;
    // Summed in 64 bits, since position plus n could wrap in 32 and pass the capacity test.
    uint64_t const needed = uint64_t{m_position} + n;
    if (m_mode == Mode::kCount || needed <= m_capacity)
        return needed <= 0x7FFFFFFF || (m_error = 2, false);
    if (m_mode == Mode::kFixed || needed + 4096 > 0x7FFFFFFF) {
        m_error = m_mode == Mode::kFixed ? 74 : 2;
        return false;
    }
    // The slack of 4096 bytes spares a resize for each small put. At position 100 with capacity
    // 120, a put of 50 needs 150 and grows the handle to 4246.
    auto const grown = static_cast<uint32_t>(needed + 4096);
    if (MgErr err = DSSetHandleSize(m_handle, grown)) {
        m_error = err;
        return false;
    }
    // Resizing may move the block, so the cached pointer has to be read from the handle again
    // before the next copy.
    m_buffer = *m_handle;
    m_capacity = grown;
    return true;
}

// A piece is written whole or not at all. The result is the new position, not the number of bytes
// put, and 0 on failure. Without a buffer the position still advances, which is how a counting
// pass measures the text.
uint32_t XMLDataWriter::PutBytes(void const* bytes, uint32_t n) {
    if (!EnsureSpace(n))
        return 0;
    if (m_buffer && n)
        std::memcpy(m_buffer + m_position, bytes, n);
    m_position += n;
    return m_position;
}

// For short fixed markup: the argument is a format, so a percent sign in it would be taken as a
// conversion that has no argument, and the line buffer holds 272 bytes. Tags, names and values
// taken from data go through PutBytes instead.
uint32_t XMLDataWriter::PutString(char const* format) {
    unsigned char line[kLineBuffer];
    int32_t const n = SNPrintf(line, kLineBuffer, reinterpret_cast<unsigned char const*>(format));
    return PutBytes(line, static_cast<uint32_t>(n));
}

// Copies unescaped stretches in one piece and puts an entity between them. "a<b" puts "a", the
// 4-byte entity and "b", returning 6. The count comes from the input, so it is the same when a put
// failed; m_error tells the difference.
uint32_t XMLDataWriter::StrToBufwEscChars(char const* text, int32_t n) {
    uint32_t written = 0;
    int32_t run = 0;
    for (int32_t i = 0; i < n; ++i) {
        char const c = text[i];
        char const* const entity = c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : nullptr;
        if (!entity)
            continue;
        PutBytes(text + run, static_cast<uint32_t>(i - run));
        auto const size = static_cast<uint32_t>(std::strlen(entity));
        PutBytes(entity, size);
        written += static_cast<uint32_t>(i - run) + size;
        run = i + 1;
    }
    PutBytes(text + run, static_cast<uint32_t>(n - run));
    return written + static_cast<uint32_t>(n - run);
}

// Takes a Pascal string, whose first byte is the length, so at most 255 characters. Despite the
// name nothing is formatted: a percent sign is plain text. Returns the position, not a count.
uint32_t XMLDataWriter::PutStringFormat(unsigned char const* text) {
    if (text)
        StrToBufwEscChars(reinterpret_cast<char const*>(text + 1), text[0]);
    return m_position;
}

// Measuring by the change in position makes the result 0 when the put fails, which the formatter's
// own count would not show.
uint32_t XMLDataWriter::Line(char const* format, int32_t v) {
    unsigned char line[kLineBuffer];
    int32_t const n = SNPrintf(line, kLineBuffer, reinterpret_cast<unsigned char const*>(format), v);
    uint32_t const before = m_position;
    PutBytes(line, static_cast<uint32_t>(n));
    return m_position - before;
}

uint32_t XMLDataWriter::IntLine(void const* d, uint8_t code) {
    // The code is not looked at for a null datum, so the real, complex, refnum and enum writers
    // use this call for their empty value too. The 12 is 5 + 6 for the tags plus 1 for the line
    // end.
    if (!d)
        return PutString("<Val></Val>\\n") ? 12 : 0;
    unsigned char line[kLineBuffer];
    auto const* fmt = reinterpret_cast<unsigned char const*>("<Val>%u</Val>\\n");
    auto const* sfmt = reinterpret_cast<unsigned char const*>("<Val>%d</Val>\\n");
    int32_t n = 0;
    // The code sets both width and sign: the byte 0xFF is written as -1 under code 1 and as 255
    // under code 5. Codes without a case are read as 8 unsigned bytes, so a narrower type must
    // have its own case.
    switch (code) {
    case 1: n = SNPrintf(line, kLineBuffer, sfmt, static_cast<int32_t>(LoadNative<int8_t>(d))); break;
    case 2: n = SNPrintf(line, kLineBuffer, sfmt, static_cast<int32_t>(LoadNative<int16_t>(d))); break;
    case 3: n = SNPrintf(line, kLineBuffer, sfmt, LoadNative<int32_t>(d)); break;
    case 5: case 0x21: n = SNPrintf(line, kLineBuffer, fmt, static_cast<uint32_t>(LoadNative<uint8_t>(d))); break;
    case 6: n = SNPrintf(line, kLineBuffer, fmt, static_cast<uint32_t>(LoadNative<uint16_t>(d))); break;
    case 7: n = SNPrintf(line, kLineBuffer, fmt, LoadNative<uint32_t>(d)); break;
    case 4:
        n = SNPrintf(line, kLineBuffer, reinterpret_cast<unsigned char const*>("<Val>%lld</Val>\\n"),
                     static_cast<long long>(LoadNative<int64_t>(d)));
        break;
    default:
        n = SNPrintf(line, kLineBuffer, reinterpret_cast<unsigned char const*>("<Val>%llu</Val>\\n"),
                     static_cast<unsigned long long>(LoadNative<uint64_t>(d)));
        break;
    }
    uint32_t const before = m_position;
    PutBytes(line, static_cast<uint32_t>(n));
    return m_position - before;
}

uint32_t XMLDataWriter::RealLine(void const* d, uint8_t code) {
    if (!d)
        return IntLine(nullptr, 0);
    char text[kNumberBuffer + 1];
    int32_t const n = NumberText(d, code, IsSmall(RealAsDouble(d, code)) ? kSmallCode : kPlainCode, text);
    uint32_t const before = m_position;
    PutString("<Val>");
    PutBytes(text, static_cast<uint32_t>(n));
    PutString("</Val>\\n");
    return m_position - before;
}

uint32_t XMLDataWriter::ComplexLine(void const* d, uint8_t code) {
    if (!d)
        return IntLine(nullptr, 0);
    // Subtracting 3 gives the code of one part, 0x0C to 0x09 and 0x0D to 0x0A. The imaginary part
    // follows the real one directly, width bytes on.
    uint8_t const part = static_cast<uint8_t>(code - 3);
    size_t const width = part == 0x09 ? sizeof(float) : sizeof(double);
    auto const* p = static_cast<uint8_t const*>(d);
    bool const re = IsSmall(RealAsDouble(p, part));
    bool const im = IsSmall(RealAsDouble(p + width, part));
    uint32_t const before = m_position;
    PutString("<Val>");
    char text[2 * kNumberBuffer + 8];
    // One conversion code serves the whole complex value, so it is usable when both parts are
    // small or neither is. For 2.5 and 0.01 the parts are converted separately and joined by hand;
    // the first must be put before the second reuses the buffer.
    if (re == im) {
        KCode kc = re ? kSmallCode : kPlainCode;
        int32_t n = NumToTextByType(d, code, &kc, text, sizeof text, kDecPt, nullptr);
        PutBytes(text, static_cast<uint32_t>(n));
    } else {
        int32_t n = NumberText(p, part, re ? kSmallCode : kPlainCode, text);
        PutBytes(text, static_cast<uint32_t>(n));
        PutString(" +");
        n = NumberText(p + width, part, im ? kSmallCode : kPlainCode, text);
        PutBytes(text, static_cast<uint32_t>(n));
        PutString(" i");
    }
    PutString("</Val>\\n");
    return m_position - before;
}

uint32_t XMLDataWriter::TextLine(void const* d, bool escaped) {
    uint32_t const before = m_position;
    LStrHandle const h = d ? LoadNative<LStrHandle>(d) : nullptr;
    PutString("<Val>");
    // A null datum, a null handle and an empty string all give the same empty value.
    if (h && *h && (*h)->cnt > 0) {
        char const* const text = reinterpret_cast<char const*>((*h)->str);
        if (escaped)
            StrToBufwEscChars(text, (*h)->cnt);
        else
            PutBytes(text, static_cast<uint32_t>((*h)->cnt));
    }
    PutString("</Val>\\n");
    return m_position - before;
}

uint32_t XMLDataWriter::WritePath(void const* d) {
    Path_t** const path = d ? LoadNative<Path_t**>(d) : nullptr;
    LStrHandle text = nullptr;
    // A path that cannot be converted sets no error and is written as an empty value; whatever
    // text the failed call left is disposed of here.
    if (path && FPathToDSString(path, &text) != mgNoErr && text) {
        DSDisposeHandle(reinterpret_cast<DSHandle>(text));
        text = nullptr;
    }
    // TextLine expects the address of a string handle, as in a datum, hence &text. The string
    // belongs to this method and can be freed once its bytes are put.
    uint32_t const written = TextLine(text ? &text : nullptr, true);
    if (text)
        DSDisposeHandle(reinterpret_cast<DSHandle>(text));
    return written;
}

uint32_t XMLDataWriter::WriteRefnum(void const* d) {
    if (!d)
        return IntLine(nullptr, 0);
    // Eight hex digits with leading zeros, so 26 becomes 0x0000001a; the signed cast merely passes
    // the bits through Line.
    return Line("<Val>0x%08x</Val>\\n", static_cast<int32_t>(LoadNative<uint32_t>(d)));
}

// Describes the kind of refnum and, where known, its type; WriteData calls it before WriteRefnum,
// so the description precedes the value. A descriptor without an implementation is given the last
// named kind.
uint32_t XMLDataWriter::WriteRefnumType(TDRRefnum const& td) {
    uint32_t const before = m_position;
    PutString("<RefKind>");
    TDImpPtr const& imp = td.GetTDImpPtr();
    char const* const kind = RefKindText(imp ? imp->GetRIDoKind() : kXmlLastNamedRefKind);
    PutBytes(kind, static_cast<uint32_t>(std::strlen(kind)));
    PutString("</RefKind>\\n");
    if (td.IsAnyUserDefinedRefKind()) {
        auto const* ud = dynamic_cast<TDUserDefinedRIDoImp const*>(td.GetRIDo().GetTDOMIdImpPtr().get());
        char const* const name = ud && ud->HasUserDefinedKind() ? ud->GetUserDefinedKind() : "";
        PutString("<RefType>");
        PutBytes(name, static_cast<uint32_t>(std::strlen(name)));
        PutString("</RefType>\\n");
    } else if (td.IsZBObjRef()) {
        PutString(td.IsZBObjAppRef()       ? "<RefType>Application</RefType>\\n"
                  : td.IsZBObjControlRef() ? "<RefType>Control</RefType>\\n"
                  : td.IsZBObjVIRef()      ? "<RefType>VI</RefType>\\n"
                                           : "<RefType>ZB Object</RefType>\\n");
    } else if (td.IsDotNetRef()) {
        // Escaped, so that no type name can hold the value line the reader
        // looks for.
        auto const* dn = dynamic_cast<TDDotNetRIDoImp const*>(td.GetRIDo().GetTDOMIdImpPtr().get());
        TDDotNetNameServices const* const names = TDDotNetNames();
        char const* const type = dn && dn->HasTypeInfo() && names ? names->typeText(dn->GetTypeInfo()) : nullptr;
        // The type element is left out altogether when there is no type information, no name
        // service or no text for the type.
        if (type) {
            PutString("<DotNetType>\\n<Name>");
            StrToBufwEscChars(type, static_cast<int32_t>(std::strlen(type)));
            PutString("</Name>\\n</DotNetType>\\n");
        }
    }
    return m_position - before;
}

// The choices come from the type and are written even for a null datum. The value follows as a
// number, not checked against the item count.
uint32_t XMLDataWriter::EnumBody(TDR const& td, void const* d, int32_t width) {
    uint32_t const before = m_position;
    TDREnum const items = TDRNumeric(td.GetTDImpPtr(), 1).GetEnum();
    for (int32_t i = 0, n = items.GetNumItems(); i < n; ++i) {
        PutString("<Choice>");
        PutStringFormat(items.GetItem(i));
        PutString("</Choice>\\n");
    }
    if (!d) {
        IntLine(nullptr, 0);
    } else {
        uint32_t const v = width == 1 ? LoadNative<uint8_t>(d) : width == 2 ? LoadNative<uint16_t>(d)
                                                                            : LoadNative<uint32_t>(d);
        // The value has been widened into a local 32-bit word, so code 7 fits whatever the stored
        // width was.
        IntLine(&v, 7);
    }
    return m_position - before;
}

void XMLDataWriter::WriteArray(TDR const& td, void const* datum) {
    auto const* imp = dynamic_cast<TDArrayBaseImp const*>(td.GetTDImpPtr().get());
    int32_t const dims = imp ? imp->GetNumDims() : 0;
    TDR const elt = EltOf(td);
    DSHandle const h = datum ? LoadNative<DSHandle>(datum) : nullptr;
    bool empty = !h || !*h;
    // One dimension of size zero makes the whole array empty, whatever the others are.
    for (int32_t i = 0; !empty && i < dims; ++i)
        empty = BlockSize(h, i) == 0;
    if (empty) {
        // Each dimension is written as 0, so a 3 by 0 array loses its 3. One element with null
        // data follows, so that the element type still appears in the text.
        for (int32_t i = 0; i < dims; ++i)
            WriteNumDims(0);
        WriteData(elt, nullptr);
        return;
    }
    std::vector<int32_t> sizes(static_cast<size_t>(dims));
    for (int32_t i = 0; i < dims; ++i) {
        sizes[static_cast<size_t>(i)] = BlockSize(h, i);
        WriteNumDims(sizes[static_cast<size_t>(i)]);
    }
    // The element count is the product of the sizes, 6 for 2 by 3, and the elements follow in
    // storage order without marks between rows. The loop ends at the first error, as later writes
    // would add nothing.
    int32_t const n = NArrayElts(dims, sizes.data());
    TDArrayLayout const layout(*imp);
    for (int32_t i = 0; i < n && !m_error; ++i)
        WriteData(elt, layout.Elt(h, i));
}

void XMLDataWriter::WriteCluster(TDR const& td, uint8_t const* datum) {
    int32_t const n = NumElts(td);
    WriteNumElts(n);
    VisitElts(td, n, false, [&](TDR const& elt, int32_t offset) {
        // Null must stay null: adding the offset to it would give later elements a non-null
        // address that their writers would read from.
        WriteData(elt, datum ? datum + offset : nullptr);
        return m_error ? 1 : 0;
    });
}

// A time stamp travels as its carrier cluster's four Int32 words, taken
// from the fields: seconds high and low, fraction high and low.
void XMLDataWriter::WriteMeasure(TDR const& td, void const* datum) {
    TDR const carried = CarriedCluster(td);
    // Other measures, and any null datum, are written directly as the carried cluster, without
    // conversion.
    if (!datum || !IsBuiltLayoutTimestamp(td)) {
        WriteData(carried, datum);
        return;
    }
    ATime128 const t(LoadNative<int64_t>(datum), LoadNative<uint64_t>(static_cast<uint8_t const*>(datum) + 8));
    uint32_t w[4];
    t.Get(&w[0], &w[1], &w[2], &w[3]);
    int32_t words[4];
    // The bits are kept and the sign is reread: a word of 0x80000000 is written as -2147483648.
    for (int32_t i = 0; i < 4; ++i)
        words[i] = static_cast<int32_t>(w[i]);
    WriteData(carried, words);
}

void XMLDataWriter::WriteVariant(void const* datum) {
    auto const* variant = datum ? LoadNative<ZbVariant const*>(datum) : nullptr;
    // A null variant leaves its element with just the name, whereas a variant with an empty type
    // gets a nested void element.
    if (!variant)
        return;
    TDR const& type = variant->GetType();
    if (type.IsEmpty())
        WriteData(DataBuiltInTD(kBuiltInVoid), nullptr);
    else
        WriteData(type, variant->GetData());
}

// Returns the bytes added, which after an error covers just the part that was written; success has
// to be judged by m_error.
uint32_t XMLDataWriter::WriteData(TDR const& td, void const* datum) {
    uint32_t const start = m_position;
    uint8_t const code = td.GetTypeCode();
    char const* tag = XmlTagOfCode(code);
    // Measure data has no tag of its own by code; its class is found by flavor, and an unknown
    // flavor gets "Default".
    if (!tag) {
        MDTBuiltIn const* const cls = MDTClassFromFlavor(TDRMeasureData(td.GetTDImpPtr(), 1).GetFlavor());
        tag = cls ? cls->GetTag() : "Default";
    }
    auto const tagLength = static_cast<uint32_t>(std::strlen(tag));
    PutString("<");
    PutBytes(tag, tagLength);
    PutString(">\\n<Name>");
    PutStringFormat(td.GetName());
    PutString("</Name>\\n");
    auto* const p = static_cast<unsigned char*>(const_cast<void*>(datum));
    switch (PlainCode(code)) {
    case 0x01: WriteI8(p); break;
    case 0x05: WriteU8(p); break;
    case 0x02: WriteI16(p); break;
    case 0x06: WriteU16(p); break;
    case 0x03: WriteI32(p); break;
    case 0x07: WriteU32(p); break;
    case 0x04: WriteI64(p); break;
    case 0x08: WriteU64(p); break;
    case 0x15: WriteEB(td, p); break;
    case 0x16: WriteEW(td, p); break;
    case 0x17: WriteEL(td, p); break;
    case 0x09: WriteF32(p); break;
    case 0x0A: WriteF64(p); break;
    case 0x0B: WriteFX(p); break;
    case 0x0C: WriteCSG(p); break;
    case 0x0D: WriteCDB(p); break;
    case 0x0E: WriteCXT(p); break;
    case 0x21: WriteBool(p); break;
    case 0x30: case 0x37: WriteLStr(p); break;
    case 0x33: WritePict(p); break;
    case 0x32: WritePath(p); break;
    case 0x40: WriteArray(td, p); break;
    case 0x50: WriteCluster(td, p); break;
    // Under the "Default" tag no content is written, just the name; the first-letter test merely
    // saves a string comparison.
    case 0x54: if (tag[0] != 'D' || std::strcmp(tag, "Default")) WriteMeasure(td, p); break;
    case 0x70:
        WriteRefnumType(static_cast<TDRRefnum const&>(td));
        WriteRefnum(p);
        break;
    case 0x53: WriteVariant(p); break;
    // A code without a case still gets its tags and name, so the element is well formed but holds
    // no value.
    default: break;
    }
    PutString("</");
    PutBytes(tag, tagLength);
    PutString(">\\n");
    return m_position - start;
}
