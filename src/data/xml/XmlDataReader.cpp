/*
 * Parses XML text into the memory of a datum, led by the type descriptor and not by the text. The
 * constructor copies the text without its comments into m_doc, and the read steps then move m_pos
 * forward over it. ReadData opens an element, reads its name and passes on to a reader for the
 * type code; the cluster, array and measurement readers call ReadData again for their parts. A
 * failure leaves its code in m_error, and the tag steps do nothing while it is set, so steps can
 * be chained and tested once.
 */
#include "data/xml/XmlDataReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "data/core/ArraySizing.h"
#include "data/core/CompareData.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/core/DataSize.h"
#include "data/core/TDParts.h"
#include "data/measure/MDTBuiltIn.h"
#include "data/measure/MDTRegistry.h"
#include "data/xml/XmlEntryPoints.h"
#include "manager/format/TextNum.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "manager/time/TimeManager.h"
#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/container/TDArrayLayout.h"
#include "typedesc/numeric/TDNumericHandles.h"
#include "typedesc/refnum/TDRefnumHandles.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/XMLDataReader";
constexpr MgErr kNoStart = 1103;
constexpr MgErr kNoEnd = 1104;
constexpr MgErr kWrongChild = 1105;
constexpr MgErr kWrongTag = 1106;
constexpr MgErr kWrongChoice = 1107;
constexpr MgErr kBadNumber = 1108;
constexpr MgErr kNotCovered = 1109;
constexpr MgErr kBadArray = 74;
constexpr size_t kNone = std::string::npos;

using zb::LoadNative;
using zb::StoreNative;

// Code 0x1A becomes 0x0A. The enumeration codes 0x15 to 0x17 stay as they are, because ReadData
// sends them to a reader of their own.
uint8_t PlainCode(uint8_t code) {
    return code >= 0x19 && code <= 0x1E ? static_cast<uint8_t>(code - 0x10) : code;
}

bool IsTag(std::string const& tag, std::initializer_list<char const*> names) {
    for (char const* n : names)
        if (tag == n)
            return true;
    return false;
}

// The first byte of p is its length. A null p counts as empty and matches empty text.
bool SamePStr(std::string const& text, ConstPStr p) {
    size_t const n = p ? p[0] : 0;
    return text.size() == n && (n == 0 || std::memcmp(text.data(), p + 1, n) == 0);
}

}  // namespace

// Decodes the three entities in one pass and does not look at its own output again, so "&amp;lt;"
// gives "&lt;" and not "<". Any other "&" is copied as it stands.
std::string DecodeXmlEntities(char const* text, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == '&') {
            // The bytes left are checked before each comparison, so an entity cut off by the end
            // of the text is copied and not read past.
            size_t const left = n - i;
            if (left >= 4 && std::memcmp(text + i, "&lt;", 4) == 0) {
                out += '<';
                // The loop's own step adds the fourth character.
                i += 3;
                continue;
            }
            if (left >= 4 && std::memcmp(text + i, "&gt;", 4) == 0) {
                out += '>';
                i += 3;
                continue;
            }
            if (left >= 5 && std::memcmp(text + i, "&amp;", 5) == 0) {
                out += '&';
                i += 4;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

XMLDataReader::XMLDataReader(void const* text, uint32_t length, uint32_t version, ZBContext const* context,
                             uint32_t flags)
    : m_version(version), m_flags(flags), m_context(context) {
    // -2 means not searched yet, while -1 means searched and absent; EndTagAhead relies on the
    // difference.
    for (int64_t& e : m_lastEnd)
        e = -2;
    // A constructor returns no code, so a comment left open shows up as the error of the first
    // ReadData. Null text counts as empty and fails there for want of a start tag.
    RemoveComments(static_cast<char const*>(text), text ? length : 0);
}

XMLDataReader::~XMLDataReader() {
    if (m_error)
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf) << "XMLDataReader finished with " << m_error << " error";
}

// Each cut removes the first "<!--" of the text so far through the next
// "-->"; an opening that forms across a cut is met as the scan goes on, so
// one pass gives what cutting and searching again from the start gives.
void XMLDataReader::RemoveComments(char const* text, uint32_t length) {
    m_doc.reserve(length);
    size_t i = 0;
    while (i < length) {
        char const c = text[i++];
        m_doc += c;
        // The test runs on the output and not on the input, which is how an opening formed across
        // a cut is seen: "<!<!--a-->--b-->c" leaves "c".
        if (c != '-' || m_doc.size() < 4 || m_doc.compare(m_doc.size() - 4, 4, "<!--") != 0)
            continue;
        // "-->" is searched from the opening, whose dashes it may share.
        size_t close = kNone;
        // "<!-->" is a whole comment, both dashes shared; the next branch takes "<!--->", which
        // shares one.
        if (i < length && text[i] == '>') {
            close = i + 1;
        } else if (i + 1 < length && text[i] == '-' && text[i + 1] == '>') {
            close = i + 2;
        } else {
            size_t const at = std::string_view(text + i, length - i).find("-->");
            if (at != kNone)
                close = i + at + 3;
        }
        if (close == kNone) {
            Fail(kNoEnd);
            return;
        }
        // Takes the opening back out of the output, where it was copied before it could be
        // recognised.
        m_doc.resize(m_doc.size() - 4);
        i = close;
    }
}

// Remembers where the last end tag of a name stands, so one backward search serves all elements of
// that name. The last one lies ahead exactly when at least one does. The offset is good for as
// long as m_doc is unchanged.
bool XMLDataReader::EndTagAhead(int32_t i) {
    if (m_lastEnd[i] == -2) {
        size_t const at = m_doc.rfind(gXmlEndTags[i]);
        m_lastEnd[i] = at == kNone ? -1 : static_cast<int64_t>(at);
    }
    return m_lastEnd[i] >= 0 && static_cast<size_t>(m_lastEnd[i]) >= m_pos;
}

// The first space of the tag between "<" and ">" ends its name; else the ">".
size_t XMLDataReader::TagNameEnd(size_t lt, size_t gt) const {
    void const* const sp = std::memchr(m_doc.data() + lt, ' ', gt - lt);
    return sp ? static_cast<size_t>(static_cast<char const*>(sp) - m_doc.data()) : gt;
}

// Opens the next element of the format and leaves its name in m_tag. An end tag met here has a
// name starting with "/" and matches no entry, so a cluster with too few elements fails with
// kNoStart.
bool XMLDataReader::FindFirstTag() {
    if (m_error)
        return false;
    size_t const lt = m_doc.find('<', m_pos);
    size_t const gt = lt == kNone ? kNone : m_doc.find('>', lt);
    if (gt == kNone)
        return Fail(kNoStart);
    size_t const end = TagNameEnd(lt, gt);
    std::string_view const name(m_doc.data() + lt + 1, end - lt - 1);
    for (int32_t i = 0; i < kXmlStartTagCount; ++i) {
        if (name != gXmlStartTags[i])
            continue;
        m_tag.assign(name);
        m_pos = gt + 1;
        // Checks merely that an end tag of the name exists somewhere ahead; the readers check
        // later that it stands where it should.
        return EndTagAhead(i) || Fail(kNoEnd);
    }
    return Fail(kNoStart);
}

// Reads one leaf child and leaves its raw text in m_value, entities still encoded, with m_pos
// behind its end tag. The next child overwrites m_value, so a caller must use it first.
bool XMLDataReader::ReadChild(char const* tag) {
    if (m_error)
        return false;
    size_t const lt = m_doc.find('<', m_pos);
    size_t const gt = lt == kNone ? kNone : m_doc.find('>', lt);
    if (gt == kNone)
        return Fail(kWrongChild);
    size_t const tagLength = std::strlen(tag);
    if (!std::strcmp(tag, "Name") || !std::strcmp(tag, "Val")) {
        // "<Val/>" has its ">" at lt + 3 + 2, and the empty form is taken for Name and Val alone.
        if (gt == lt + tagLength + 2 && m_doc.compare(lt + 1, tagLength, tag) == 0 && m_doc[gt - 1] == '/') {
            m_value.clear();
            m_pos = gt + 1;
            return true;
        }
    }
    size_t const end = TagNameEnd(lt, gt);
    if (end - lt - 1 != tagLength || m_doc.compare(lt + 1, tagLength, tag) != 0)
        return Fail(kWrongChild);
    // The first "</" must belong to this child, so a child that holds elements of its own fails
    // with kNoEnd.
    size_t const close = m_doc.find("</", gt + 1);
    if (close == kNone || m_doc.compare(close + 2, tagLength, tag) != 0 || close + 2 + tagLength >= m_doc.size() ||
        m_doc[close + 2 + tagLength] != '>')
        return Fail(kNoEnd);
    m_value.assign(m_doc, gt + 1, close - gt - 1);
    m_pos = close + 3 + tagLength;
    return true;
}

// Closes the element named by m_tag, passing over whatever stands before the next "</". It suits
// elements without nested data, since a nested ReadData puts another name into m_tag.
bool XMLDataReader::ReadEndTag() {
    if (m_error)
        return false;
    size_t const close = m_doc.find("</", m_pos);
    if (close == kNone || m_doc.compare(close + 2, m_tag.size(), m_tag) != 0)
        return Fail(kNoEnd);
    // Past the name and the one character meant to be its ">".
    m_pos = std::min(close + 3 + m_tag.size(), m_doc.size());
    return true;
}

// Takes the name from the caller, because after nested elements m_tag no longer holds the
// container's own. Unlike ReadEndTag it insists on the ">".
bool XMLDataReader::ExpectEndTag(char const* tag) {
    if (m_error)
        return false;
    size_t const close = m_doc.find("</", m_pos);
    size_t const n = std::strlen(tag);
    if (close == kNone || m_doc.compare(close + 2, n, tag) != 0 || close + 2 + n >= m_doc.size() ||
        m_doc[close + 2 + n] != '>')
        return Fail(kNoEnd);
    m_pos = close + 3 + n;
    return true;
}

// Signs and spaces are refused, but empty text passes, so the callers test for that themselves.
bool XMLDataReader::CheckDigits(std::string const& text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return Fail(kBadNumber);
    return true;
}

// Reads one element of the type into datum. The element's name is consumed but not compared with
// the type. A container that fails midway leaves the parts already read in place.
MgErr XMLDataReader::ReadData(TDR const& td, void* datum) {
    // Neither result is tested here: ReadChild does nothing after an error, and the test below
    // catches both.
    FindFirstTag();
    ReadChild("Name");
    if (!datum || m_error)
        return m_error;
    uint8_t const code = td.GetTypeCode();
    auto* const p = static_cast<uint8_t*>(datum);
    switch (PlainCode(code)) {
    case 0x21:
        if (!IsTag(m_tag, {"Boolean"}))
            return Fail(kWrongTag), m_error;
        // The value is parsed with the U8 code 0x05 into the Boolean's byte.
        if (ReadChild("Val") && !TextToNum(m_value.data(), static_cast<int32_t>(m_value.size()), 0x05, p, 0x41))
            Fail(kBadNumber);
        ReadEndTag();
        break;
    case 0x01: case 0x05: case 0x02: case 0x06: case 0x03: case 0x07: case 0x04: case 0x08:
        ReadInteger(td, code, p);
        break;
    case 0x15: case 0x16: case 0x17:
        ReadEnum(td, code, p);
        break;
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E:
        ReadReal(PlainCode(code), p);
        break;
    case 0x30: case 0x37: case 0x33:
        ReadText(code, p);
        break;
    case 0x32:
        ReadPath(p);
        break;
    case 0x70:
        ReadRefnum(td, p);
        break;
    case 0x53:
        if (!IsTag(m_tag, {"ZbVariant"}))
            return Fail(kWrongTag), m_error;
        // The datum is not passed on, so it keeps what it held.
        SkipVariant();
        break;
    case 0x40:
        if (!IsTag(m_tag, {"Array"}))
            return Fail(kWrongTag), m_error;
        ReadArray(td, p);
        break;
    case 0x54:
        ReadMeasure(td, p);
        break;
    case 0x50:
        if (!IsTag(m_tag, {"Cluster"}))
            return Fail(kWrongTag), m_error;
        ReadCluster(td, p);
        break;
    default:
        // Code 0x63 is refused like the others, but without the log entry.
        if (code != 0x63)
            DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal)
                << "reading unexpected type (0x" << DbgFmtNum(static_cast<long>(code), "%lx") << ")";
        Fail(kNotCovered);
        break;
    }
    return m_error;
}

// Accepts any integer tag of the same width, so an I32 element can fill a U32 datum. The text is
// parsed by the code of the type and not by the tag.
bool XMLDataReader::ReadInteger(TDR const&, uint8_t code, void* datum) {
    bool ok = false;
    switch (code) {
    case 0x01: case 0x05: ok = IsTag(m_tag, {"I8", "U8", "EB"}); break;
    case 0x02: case 0x06: ok = IsTag(m_tag, {"I16", "U16", "EW"}); break;
    case 0x03: case 0x07: ok = IsTag(m_tag, {"I32", "U32", "EL"}); break;
    default: ok = IsTag(m_tag, {"I64", "U64"}); break;
    }
    if (!ok)
        return Fail(kWrongTag);
    int32_t const kc = code <= 0x04 ? 0x40 : 0x41;
    // After a bad number the closing step still runs but does nothing, as m_error is set, and so
    // returns false.
    if (ReadChild("Val") && !TextToNum(m_value.data(), static_cast<int32_t>(m_value.size()), code, datum, kc))
        Fail(kBadNumber);
    return ReadEndTag();
}

bool XMLDataReader::ReadReal(uint8_t code, void* datum) {
    static char const* const kTags[] = {"SGL", "DBL", "EXT", "CSG", "CDB", "CXT"};
    // The index needs a code from 0x09 to 0x0E, which ReadData ensures by passing the plain code:
    // 0x1A arrives as 0x0A and expects "DBL". The tag must match exactly here, unlike for
    // integers.
    if (m_tag != kTags[code - 0x09])
        return Fail(kWrongTag);
    KCode const kc = -5;
    if (ReadChild("Val") &&
        !TextToNumEx(m_value.data(), static_cast<int32_t>(m_value.size()), code, datum, &kc, '.'))
        Fail(kBadNumber);
    return ReadEndTag();
}

bool XMLDataReader::ReadText(uint8_t code, void* datum) {
    if (!IsTag(m_tag, {"String", "DAQChannel"}))
        return Fail(kWrongTag);
    if (!ReadChild("Val"))
        return false;
    // Code 0x33 keeps its text as written; the other string codes have their entities decoded.
    std::string const text = code == 0x33 ? m_value : DecodeXmlEntities(m_value.data(), m_value.size());
    // With the 4-byte count added, 0x7FFFFFFB characters make 0x7FFFFFFF bytes, the most a signed
    // 32-bit size can hold.
    if (text.size() > 0x7FFFFFFBu)
        return Fail(2);
    // Made before the old handle is disposed, so when memory runs out the datum keeps its old
    // text.
    DSHandle const h = DSNewHClr(static_cast<uint32_t>(text.size() + 4));
    if (!h)
        return Fail(2);
    if (DSHandle const old = LoadNative<DSHandle>(datum))
        DSDisposeHandle(old);
    StoreNative<DSHandle>(datum, h);
    auto const n = static_cast<int32_t>(text.size());
    std::memcpy(*h, &n, sizeof n);
    if (n)
        std::memcpy(*h + 4, text.data(), text.size());
    return ReadEndTag();
}

bool XMLDataReader::ReadPath(void* datum) {
    if (!IsTag(m_tag, {"Path"}))
        return Fail(kWrongTag);
    if (!ReadChild("Val"))
        return false;
    std::string const text = DecodeXmlEntities(m_value.data(), m_value.size());
    auto* const var = static_cast<Path_t***>(datum);
    // Compared after decoding, so "&lt;Not A Path&gt;" in the document matches.
    if (text == "<Not A Path>") {
        Path_t** const path = FNotAPath(*var);
        if (!path)
            return Fail(2);
        *var = path;
    } else if (FTextToPath(text.data(), static_cast<int32_t>(text.size()), var) != mgNoErr) {
        return Fail(kBadNumber);
    }
    return ReadEndTag();
}

// Above the items a value takes the last item, not the count itself.
bool XMLDataReader::ReadEnum(TDR const& td, uint8_t code, void* datum) {
    bool const ok = code == 0x15   ? IsTag(m_tag, {"I8", "U8", "EB"})
                    : code == 0x16 ? IsTag(m_tag, {"I16", "U16", "EW"})
                                   : IsTag(m_tag, {"I32", "U32", "EL"});
    if (!ok)
        return Fail(kWrongTag);
    TDREnum const items = TDRNumeric(td.GetTDImpPtr(), 1).GetEnum();
    int32_t const n = items.GetNumItems();
    // The element must list the type's items completely and in the same order, otherwise the
    // number that follows could mean another item.
    for (int32_t i = 0; i < n; ++i) {
        if (!ReadChild("Choice"))
            return false;
        if (!SamePStr(DecodeXmlEntities(m_value.data(), m_value.size()), items.GetItem(i)))
            return Fail(kWrongChoice);
    }
    if (!ReadChild("Val"))
        return false;
    long long const v = std::strtoll(m_value.c_str(), nullptr, 10);
    uint8_t const plain = static_cast<uint8_t>(code - 0x10);
    if (v < 0 || v >= n) {
        // With 4 items a value of 9 becomes 3 and -2 becomes 0. The test for no items keeps n - 1
        // from turning into a huge unsigned number.
        uint32_t const clamped = v < 0 || n == 0 ? 0 : static_cast<uint32_t>(n - 1);
        if (plain == 0x05)
            StoreNative<uint8_t>(datum, static_cast<uint8_t>(clamped));
        else if (plain == 0x06)
            StoreNative<uint16_t>(datum, static_cast<uint16_t>(clamped));
        else
            StoreNative<uint32_t>(datum, clamped);
    } else if (!TextToNum(m_value.data(), static_cast<int32_t>(m_value.size()), plain, datum, 0x41)) {
        Fail(kBadNumber);
    }
    return ReadEndTag();
}

bool XMLDataReader::ReadRefnum(TDR const& td, void* datum) {
    if (!IsTag(m_tag, {"Refnum"}))
        return Fail(kWrongTag);
    // Without a descriptor the last named kind is assumed.
    int32_t const kind = td.GetTDImpPtr() ? td.GetTDImpPtr()->GetRIDoKind() : kXmlLastNamedRefKind;
    size_t const lt = m_doc.find('<', m_pos);
    // Looks at the next tag without moving m_pos, since the kind may be left out and the value
    // follow at once.
    bool const hasKind = lt != kNone && m_doc.compare(lt, 9, "<RefKind>") == 0;
    bool const atVal = lt != kNone && (m_doc.compare(lt, 5, "<Val>") == 0 || m_doc.compare(lt, 6, "<Val/>") == 0);
    if (!hasKind && !atVal)
        return Fail(kWrongChild);
    // A kind outside 0 to 35 has its text read but not compared, as there is no entry in gRefKinds
    // to compare it with.
    if (hasKind && ReadChild("RefKind") && kind >= 0 && kind <= kXmlLastNamedRefKind) {
        if (m_value != gRefKinds[kind])
            return Fail(kWrongTag);
        if (td.IsAnyUserDefinedRefKind()) {
            if (!ReadChild("RefType"))
                return false;
            TDRRefnum const ref(td.GetTDImpPtr(), 1);
            auto const* ud = dynamic_cast<TDUserDefinedRIDoImp const*>(ref.GetRIDo().GetTDOMIdImpPtr().get());
            char const* const name = ud && ud->HasUserDefinedKind() ? ud->GetUserDefinedKind() : "";
            // A text longer than 255 characters is not compared with the kind's name.
            if (m_value.size() <= 255 && m_value != name)
                return Fail(kWrongTag);
        } else if (td.IsZBObjRef()) {
            if (!ReadChild("RefType"))
                return false;
            char const* const expected = td.IsZBObjAppRef()       ? "Application"
                                         : td.IsZBObjControlRef() ? "Control"
                                         : td.IsZBObjVIRef()      ? "VI"
                                                                  : "ZB Object";
            if (m_value != expected)
                return Fail(kWrongTag);
        }
    }
    if (m_error)
        return false;
    if (td.IsAutoRef() || td.IsDotNetRef()) {
        // For these two kinds the children between the kind and the value are passed over unread.
        // If no "<Val>" is found, m_pos stays and ReadChild decides.
        size_t const val = m_doc.find("<Val>", m_pos);
        if (val != kNone)
            m_pos = val;
    }
    if (!ReadChild("Val"))
        return false;
    // The "0x" is required and cut off before the rest is parsed as a U32.
    if (m_value.size() < 2 || m_value.compare(0, 2, "0x") != 0 ||
        !TextToNum(m_value.data() + 2, static_cast<int32_t>(m_value.size() - 2), 0x07, datum, 0x42))
        return Fail(kBadNumber);
    return ReadEndTag();
}

// Moves m_pos behind the end tag that matches the variant already opened, with nested variants
// counted, and reads none of the content.
bool XMLDataReader::SkipVariant() {
    static constexpr char kEnd[] = "</ZbVariant>";
    static constexpr char kName[] = "ZbVariant";
    size_t e = m_doc.find(kEnd, m_pos);
    if (e == kNone)
        return Fail(kNoEnd);
    size_t s = m_doc.find(kName, m_pos);
    // The end tag contains the name too, 2 characters in. A first hit behind e is therefore that
    // one, and no variant is nested.
    if (s == kNone || e < s) {
        m_pos = e + sizeof kEnd - 1;
        return true;
    }
    // Starts at 1 for the element whose start tag FindFirstTag has consumed. With one variant
    // nested, the first end tag gives 2 opened and 1 closed, the second evens them out and the
    // loop stops.
    int64_t opened = 1;
    int64_t closed = 0;
    while (closed < opened) {
        e = m_doc.find(kEnd, m_pos);
        if (e == kNone)
            return Fail(kNoEnd);
        ++closed;
        for (s = m_doc.find(kName, m_pos); s != kNone && s < e; s = m_doc.find(kName, s + 1))
            ++opened;
        m_pos = e + sizeof kEnd - 1;
    }
    return true;
}

bool XMLDataReader::ReadMeasure(TDR const& td, void* datum) {
    MDTBuiltIn const* const cls = MDTClassFromFlavor(TDRMeasureData(td.GetTDImpPtr(), 1).GetFlavor());
    // A flavour without a class gives an empty name, which no opened tag equals.
    std::string const expected = cls ? cls->GetTag() : "";
    // Kept in a variable because the nested ReadData overwrites m_tag before the end tag is
    // checked.
    bool const old = m_tag == "WDT";
    if (old) {
        if (!RewriteOldWaveform())
            return false;
    } else if (m_tag != expected) {
        return Fail(kWrongTag);
    }
    TDR const carried = CarriedCluster(td);
    if (IsBuiltLayoutTimestamp(td)) {
        // The text holds a time stamp as four 32-bit words while the datum holds seconds and then
        // fraction, 8 bytes each. The words are read aside and combined, so a failed read leaves
        // the datum alone.
        int32_t words[4] = {};
        if (ReadData(carried, words))
            return false;
        ATime128 const t(static_cast<uint32_t>(words[0]), static_cast<uint32_t>(words[1]),
                         static_cast<uint32_t>(words[2]), static_cast<uint32_t>(words[3]));
        StoreNative<int64_t>(datum, t.WholeSeconds());
        StoreNative<uint64_t>(static_cast<uint8_t*>(datum) + 8, t.FractionBits());
    } else if (ReadData(carried, datum)) {
        return false;
    }
    return ExpectEndTag(old ? "WDT" : expected.c_str());
}

// An old waveform names its start time as a DBL element and carries a
// cluster "hi res t0": the DBL becomes a time stamp element and that
// cluster goes, leaving five elements.
bool XMLDataReader::RewriteOldWaveform() {
    size_t const dbl = m_doc.find("<DBL>", m_pos);
    size_t const dblEnd = m_doc.find("</DBL>", m_pos);
    if (dbl == kNone || dblEnd == kNone || dblEnd < dbl)
        return Fail(kWrongTag);
    size_t const val = m_doc.find("<Val>", dbl);
    size_t const valEnd = m_doc.find("</Val>", dbl);
    if (val == kNone || valEnd == kNone || valEnd > dblEnd || valEnd < val)
        return Fail(kWrongTag);
    double seconds = 0;
    KCode const kc = -5;
    if (!TextToNumEx(m_doc.data() + val + 5, static_cast<int32_t>(valEnd - val - 5), 0x0A, &seconds, &kc, '.'))
        return Fail(kBadNumber);
    ATime128 const t = ATime128::FromDoubles(seconds, 0);
    uint8_t stamp[16];
    StoreNative<int64_t>(stamp, t.WholeSeconds());
    StoreNative<uint64_t>(stamp + 8, t.FractionBits());
    std::string text;
    // The writer itself produces the new element, so its form is the one the reader expects for a
    // time stamp.
    if (XmlTextOf(DataBuiltInTD(kBuiltInTimestamp), stamp, &text) != mgNoErr)
        return Fail(kWrongTag);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    size_t const dblStop = dblEnd + 6;
    m_doc.replace(dbl, dblStop - dbl, text);
    size_t const name = m_doc.find("<Name>hi res t0</Name>");
    if (name == kNone)
        return Fail(kWrongTag);
    // Searching back from the name finds the opening of the cluster that bears it.
    size_t const cluster = m_doc.rfind("<Cluster>", name);
    if (cluster == kNone || cluster < dblStop)
        return Fail(kWrongTag);
    size_t const clusterEnd = m_doc.find("</Cluster>", cluster);
    if (clusterEnd == kNone)
        return Fail(kWrongTag);
    // The 10 is the length of "</Cluster>".
    m_doc.erase(cluster, clusterEnd + 10 - cluster);
    size_t const count = m_doc.find("<NumElts>6", m_pos);
    if (count == kNone)
        return Fail(kWrongTag);
    // "<NumElts>" has 9 characters, so this is the digit 6. ReadCluster compares the count with
    // the type and would refuse the old one.
    m_doc[count + 9] = '5';
    // The edits moved the text, so the remembered end tag offsets no longer hold and must be
    // searched again.
    for (int64_t& e : m_lastEnd)
        e = -2;
    return true;
}

bool XMLDataReader::ReadCluster(TDR const& td, uint8_t* datum) {
    int32_t const n = NumElts(td);
    if (!ReadChild("NumElts") || !CheckDigits(m_value))
        return false;
    // More than 10 digits are refused before conversion, and the count must equal the type's,
    // because elements are matched by position.
    if (m_value.empty() || m_value.size() > 10 || std::strtoll(m_value.c_str(), nullptr, 10) != n)
        return Fail(kBadNumber);
    // The outcome is not tested here: a failed element has set m_error, which makes ExpectEndTag
    // return false.
    VisitElts(td, n, false, [&](TDR const& elt, int32_t offset) { return ReadData(elt, datum + offset) ? 1 : 0; });
    return ExpectEndTag("Cluster");
}

bool XMLDataReader::ReadArray(TDR const& td, void* datum) {
    auto const* imp = dynamic_cast<TDArrayBaseImp const*>(td.GetTDImpPtr().get());
    if (!imp)
        return Fail(kNotCovered);
    int32_t const dims = imp->GetNumDims();
    TDR const elt = EltOf(td);
    std::vector<int32_t> sizes(static_cast<size_t>(dims), 0);
    for (int32_t i = 0; i < dims; ++i) {
        if (!ReadChild("Dimsize") || !CheckDigits(m_value))
            return false;
        // Ten digits fit a long long with ease, so the comparison with the 32-bit maximum sees the
        // true value; longer text becomes -1 and is refused.
        long long const v = m_value.size() > 10 ? -1 : std::strtoll(m_value.c_str(), nullptr, 10);
        if (m_value.empty() || v < 0 || v > std::numeric_limits<int32_t>::max())
            return Fail(kBadNumber);
        sizes[static_cast<size_t>(i)] = static_cast<int32_t>(v);
    }
    int32_t count = NArrayElts(dims, sizes.data());
    // Every element takes text, so a count beyond the text left is refused
    // before anything is allocated for it.
    if (count < 0 || static_cast<size_t>(count) > m_doc.size() - m_pos)
        return Fail(kBadArray);
    // An array whose type sets a maximum count is refused unless the caller's flag allows resizing
    // it.
    if (!(m_flags & kXmlResizeFixedArrays) && ArrayMaxEltCount(td) != -1)
        return Fail(mgArgErr);
    bool nonzero = false;
    for (int32_t s : sizes)
        nonzero = nonzero || s != 0;
    auto* const var = static_cast<DSHandle*>(datum);
    // An empty array of several dimensions that are not all 0, such as 0 by 3, passes -1 in place
    // of the count 0. If a handle results, the loop below records its sizes.
    if (SetArraySizeFromTDR(elt, dims, var, count == 0 && dims > 1 && nonzero ? -1 : count) != mgNoErr)
        return Fail(kBadArray);
    DSHandle const h = *var;
    if (h)
        for (int32_t i = 0; i < dims; ++i)
            SetBlockSize(h, i, sizes[static_cast<size_t>(i)]);
    else if (count > 0)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "XMLReader: NULL array pointer, ne!=0";
    TDArrayLayout const layout(*imp);
    // Stops at the first element that fails, and does not start without a handle.
    for (int32_t i = 0; h && i < count && !m_error; ++i)
        ReadData(elt, layout.Elt(h, i));
    if (m_error)
        return false;
    // With a first dimension of 0 the text may still hold a model element, which is skipped
    // together with the array's end tag.
    if (dims > 0 && sizes[0] == 0)
        return SkipArrayTemplate();
    return ExpectEndTag("Array");
}

bool XMLDataReader::SkipArrayTemplate() {
    // The array being skipped counts as opened already, so its own end tag brings the two counts
    // level.
    int64_t opened = 1;
    int64_t closed = 0;
    // The next opening is looked up again only once it lies behind.
    size_t open = m_doc.find("<Array>", m_pos);
    while (closed < opened) {
        if (open != kNone && open < m_pos)
            open = m_doc.find("<Array>", m_pos);
        size_t const close = m_doc.find("</Array>", m_pos);
        if (open == kNone && close == kNone)
            return Fail(kNoEnd);
        // kNone is the largest size_t, so a missing tag loses the comparison. If openings remain
        // but no end tag does, they are used up one by one until the test above fails.
        if (open < close) {
            ++opened;
            m_pos = open + 7;
        } else {
            ++closed;
            m_pos = close + 8;
        }
    }
    return true;
}
