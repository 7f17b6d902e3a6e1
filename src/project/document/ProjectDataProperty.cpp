#include "project/document/ProjectDataProperty.h"

#include <cstring>

#include "manager/path/PathManager.h"
#include "platform/VRQFlexData.h"
#include "platform/VRQOsDep.h"
#include "platform/VRQUuencode.h"
#include "project/document/ProjectDataItem.h"
#include "project/document/ProjectUtil.h"

CProjectDataProperty::~CProjectDataProperty() {
    Clear();
}

void CProjectDataProperty::Clear() {
    m_value = std::monostate();
    if (m_persistent && m_owner)
        m_owner->MarkModified();
}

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

void CProjectDataProperty::SetPath(void const* pathVariable) {
    ql::vrq::WideString text;
    if (pathVariable)
        ProjectUtil::PathToPlatformIndependentText(*static_cast<Path_t** const*>(pathVariable), &text);
    SetString(text.c_str(), kzbPropPath);
}

void CProjectDataProperty::CopyFrom(CProjectDataProperty const& other) {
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
        for (int i = 0; i < 8; ++i)
            big[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        return ql::vrq::Utf8ToWide(ql::vrq::Uuencode(ql::vrq::AutoBuffer(big, sizeof big)));
    }
    return {};
}
