/*
 * Holds one typed property value as a tag plus a variant and converts it to and from text. Storing
 * goes through Clear, which drops the old value, keeps the tag and marks the owner modified if the
 * property is persistent. GetText goes by what the variant holds, whereas SetText goes by the
 * current tag, so the type must be chosen before text is read in.
 */
#include "project/document/ProjectDataProperty.h"

#include <charconv>
#include <cstring>

#include "manager/path/PathManager.h"
#include "platform/VRQExceptions.h"
#include "platform/VRQFlexData.h"
#include "platform/VRQOsDep.h"
#include "platform/VRQUuencode.h"
#include "project/document/ProjectData.h"
#include "project/document/ProjectDataItem.h"
#include "project/document/ProjectUtil.h"

// Destruction counts as a change for a persistent property, so the owner must still be able to
// take the MarkModified call.
CProjectDataProperty::~CProjectDataProperty() {
    Clear();
}

void CProjectDataProperty::Clear() {
    m_value = std::monostate();
    // The owner is told while the property is empty, before the setter stores the new value.
    if (m_persistent && m_owner)
        m_owner->MarkModified();
}

// Numbers start at zero, Bool at false and Bin as an empty block, while the text types hold
// nothing until text is set. A null or unknown word drops the value but leaves the old tag.
void CProjectDataProperty::SetTypeFromText(char16_t const* word) {
    Clear();
    if (!word)
        return;
    switch (word[0]) {
        case u'B':
            if (word[1] == u'o')
                Store(kzbPropBool, false);
            else
                Store(kzbPropBin, std::vector<unsigned char>());
            return;
        case u'D': m_tag = kzbPropDbl, m_value = 0.0; return;
        case u'I': m_tag = kzbPropInt, m_value = int32_t{0}; return;
        case u'P': m_tag = kzbPropPath; return;
        case u'R': m_tag = kzbPropRef; return;
        case u'S': m_tag = kzbPropStr; return;
        case u'U': m_tag = kzbPropUInt, m_value = uint32_t{0}; return;
        case u'X': m_tag = kzbPropXml; return;
        default: return;
    }
}

void CProjectDataProperty::SetString(char16_t const* text, _zbProjectPropType tag) {
    // The old value is dropped before text is copied, so text must not point into this property's
    // own string.
    Clear();
    m_tag = tag;
    if (text)
        m_value = std::u16string(text);
}

void CProjectDataProperty::SetBoolean(bool value) {
    Store(kzbPropBool, value);
}
void CProjectDataProperty::SetInteger(int32_t value) {
    Store(kzbPropInt, value);
}
void CProjectDataProperty::SetUnsignedInteger(uint32_t value) {
    Store(kzbPropUInt, value);
}
void CProjectDataProperty::SetDouble(double value) {
    Store(kzbPropDbl, value);
}

void CProjectDataProperty::SetBinary(uint32_t length, unsigned char const* bytes) {
    Store(kzbPropBin, bytes ? std::vector<unsigned char>(bytes, bytes + length) : std::vector<unsigned char>());
}

// A null variable is stored as empty text, not as no text.
void CProjectDataProperty::SetPath(void const* pathVariable) {
    ql::vrq::WideString text;
    if (pathVariable)
        ProjectUtil::PathToPlatformIndependentText(*static_cast<Path_t** const*>(pathVariable), &text);
    SetString(text.c_str(), kzbPropPath);
}

void CProjectDataProperty::CopyFrom(CProjectDataProperty const& other) {
    // Taken over first, so the Clear below marks the owner according to the new flag. The owner
    // itself is not copied.
    m_persistent = other.m_persistent;
    switch (other.m_tag) {
        case kzbPropStr: case kzbPropRef: case kzbPropXml: case kzbPropPath:
            SetString(other.Text() ? other.Text()->c_str() : nullptr, other.m_tag);
            return;
        case kzbPropBin: case kzbPropInt: case kzbPropDbl: case kzbPropUInt: case kzbPropBool:
            Clear();
            m_tag = other.m_tag;
            m_value = other.m_value;
            return;
        default: return;
    }
}

ql::vrq::WideString CProjectDataProperty::GetText() const {
    using ql::vrq::WideString;
    if (auto const* s = Text())
        return WideString(*s);
    if (auto const* v = Get<int32_t>())
        return ql::vrq::osdep::Int32ToString(*v, 10);
    if (auto const* v = Get<uint32_t>())
        return ql::vrq::osdep::UInt32ToString(*v, 10);
    if (auto const* v = Get<bool>())
        return WideString(*v ? u"true" : u"false");
    if (auto const* v = Bytes())
        return ql::vrq::Utf8ToWide(ql::vrq::Uuencode(ql::vrq::AutoBuffer(v->data(), v->size())));
    if (auto const* v = Get<double>()) {
        uint64_t bits = 0;
        static_assert(sizeof bits == sizeof *v);
        std::memcpy(&bits, v, sizeof bits);
        unsigned char big[8];
        // Shifting puts the highest byte first whatever the host's byte order. For 1.0, with bits
        // 3FF0000000000000 in hex, big[0] is 3F and big[1] is F0.
        for (int i = 0; i < 8; ++i)
            big[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        return ql::vrq::Utf8ToWide(ql::vrq::Uuencode(ql::vrq::AutoBuffer(big, sizeof big)));
    }
    return {};
}

namespace {

// strtod's reading without the locale: leading white space and a "+" are
// taken; text that does not convert gives 0.
double ReadDouble(ql::vrq::NarrowString const& text) {
    char const* at = text.c_str();
    char const* const end = at + text.size();
    // from_chars accepts neither leading white space nor a plus sign, so both are stepped over by
    // hand.
    while (at < end && (*at == ' ' || (*at >= '\t' && *at <= '\r')))
        ++at;
    if (at < end && *at == '+')
        ++at;
    double value = 0;
    // Parsing stops at the first character that does not fit, so "2.5mm" gives 2.5. A value out of
    // range, such as "1e999", gives 0 like unreadable text.
    if (std::from_chars(at, end, value).ec != std::errc())
        return 0;
    return value;
}

}  // namespace

HRESULT CProjectDataProperty::SetText(ql::vrq::WideString const& text) {
    Clear();
    try {
        switch (m_tag) {
            case kzbPropNone: case kzbPropStr: SetString(text.c_str(), kzbPropStr); break;
            case kzbPropXml: case kzbPropPath: SetString(text.c_str(), m_tag); break;
            case kzbPropInt:
                m_value = int32_t{0};
                m_value = ql::vrq::osdep::StringToInt32(text, 10);
                break;
            case kzbPropUInt:
                m_value = uint32_t{0};
                m_value = ql::vrq::osdep::StringToUInt32(text, 10);
                break;
            case kzbPropBin: {
                ql::vrq::AutoBuffer const bytes = ql::vrq::Uudecode(ql::vrq::WideToUtf8(text));
                m_value = std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.size());
                break;
            }
            case kzbPropRef: SetRefText(text); break;
            case kzbPropDbl: m_value = ReadDouble(ql::vrq::WideToUtf8(text)); break;
            case kzbPropBool:
                // Only "true", in any case, gives true; other text, including "1", gives false
                // without an error.
                m_value = ql::vrq::osdep::StringCaseCompare(text, ql::vrq::WideString(u"true")) == 0;
                break;
            default: break;
        }
    } catch (ql::vrq::exception::UnableToConvert const&) {
        // Drops whatever was stored but keeps the tag, then puts integers back to 0, so a rejected
        // number still reads as a valid value.
        Clear();
        if (m_tag == kzbPropInt)
            m_value = int32_t{0};
        else if (m_tag == kzbPropUInt)
            m_value = uint32_t{0};
        return E_INVALIDARG;
    } catch (std::bad_alloc const&) {
        Clear();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Runs after SetText has cleared the value, so text starting with neither a slash nor a brace
// leaves the reference empty while SetText still returns S_OK.
void CProjectDataProperty::SetRefText(ql::vrq::WideString const& text) {
    std::u16string const& t = text.units();
    if (t.empty() || (t[0] != u'/' && t[0] != u'{'))
        return;
    CProjectData* const document = m_owner ? m_owner->Document() : nullptr;
    // A path may name an item the document does not hold yet. It is then kept as text, and
    // GetRefProperty tries to resolve it again on each read.
    CProjectDataItem const* const target = t[0] == u'/' && document ? document->FindItemByPath(text) : nullptr;
    ql::vrq::WideString id;
    if (target && target->GetAttribute(u"ID", &id) == S_OK)
        SetString(id.c_str(), kzbPropRef);
    else
        SetString(text.c_str(), kzbPropRef);
}
