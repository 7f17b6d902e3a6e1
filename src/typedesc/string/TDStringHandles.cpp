/*
 * Forwards the calls made on string-family handles to the descriptor they hold, and tests flat
 * descriptors before a handle is built from them. The level methods cast the held descriptor to
 * the class they need and pass the call on. Where the cast fails, getters answer 0 or null, the
 * size and tag type setters do nothing, and the class name setters report an argument error. The
 * two flat tests at the end decide whether the screened handles build a descriptor or stay null.
 */
#include "typedesc/string/TDStringHandles.h"

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/flat/FlatTD.h"

namespace {

template <class Imp>
Imp* As(TDImpPtr const& td) {
    // Casting a null pointer gives null, so the callers' one test covers both a null handle and a
    // descriptor of another class.
    return dynamic_cast<Imp*>(td.get());
}

int32_t TagType(TDImpPtr const& td) {
    TDTagBaseImp const* const tag = As<TDTagBaseImp>(td);
    return tag ? tag->GetTagType() : 0;
}

int32_t HasClass(TDImpPtr const& td) {
    TDUserDefinedTagImp const* const tag = As<TDUserDefinedTagImp>(td);
    return tag ? tag->HasClassName() : 0;
}

ConstPStr ClassName(TDImpPtr const& td) {
    TDUserDefinedTagImp const* const tag = As<TDUserDefinedTagImp>(td);
    return tag ? tag->GetClassName() : nullptr;
}

template <class Name>
MgErr SetClass(TDImpPtr const& td, Name name) {
    TDUserDefinedTagImp* const tag = As<TDUserDefinedTagImp>(td);
    return tag ? tag->SetClassName(name) : mgArgErr;
}

constexpr uint16_t kPlainSubStringHeader = 0x003F;
constexpr uint32_t kTagTypeAt = 8;

}  // namespace

void TDWStringBaseLevel::SetSizeField(uint32_t sizeWord) {
    if (TDStringBaseImp* const s = As<TDStringBaseImp>(m_imp))
        s->SetSizeField(sizeWord);
}

int32_t TDRTagBaseLevel::GetTagType() const {
    return TagType(m_imp);
}

int32_t TDWTagBaseLevel::GetTagType() const {
    return TagType(m_imp);
}

void TDWTagBaseLevel::SetTagType(int32_t tagType) {
    if (TDTagBaseImp* const tag = As<TDTagBaseImp>(m_imp))
        tag->SetTagType(tagType);
}

int32_t TDRUserDefinedTagLevel::HasClassName() const {
    return HasClass(m_imp);
}

ConstPStr TDRUserDefinedTagLevel::GetClassName() const {
    return ClassName(m_imp);
}

int32_t TDWUserDefinedTagLevel::HasClassName() const {
    return HasClass(m_imp);
}

ConstPStr TDWUserDefinedTagLevel::GetClassName() const {
    return ClassName(m_imp);
}

MgErr TDWUserDefinedTagLevel::SetClassName(ConstPStr className) {
    return SetClass(m_imp, className);
}

MgErr TDWUserDefinedTagLevel::SetClassName(char const* className) {
    return SetClass(m_imp, className);
}

TDRSubStringHandle TDRStringLevel::SubStringTD() const {
    auto const* s = As<TDStringImp>(m_imp);
    return s ? TDRSubStringHandle(s->MakeSubStringTD(), 1) : TDRSubStringHandle(TDImpPtr(), 0);
}

TDWSubStringHandle TDWStringLevel::SubStringTD() const {
    auto const* s = As<TDStringImp>(m_imp);
    return s ? TDWSubStringHandle(s->MakeSubStringTD(), 1) : TDWSubStringHandle(TDImpPtr(), 0);
}

TDRString TDRSubStringLevel::StringTD() const {
    auto const* s = As<TDSubStringImp>(m_imp);
    return TDRString(s ? s->MakeStringTD() : TDImpPtr(), 1);
}

TDWString TDWSubStringLevel::StringTD() const {
    auto const* s = As<TDSubStringImp>(m_imp);
    return TDWString(s ? s->MakeStringTD() : TDImpPtr(), 1);
}

bool IsPlainFlatSubString(TDIter flat) {
    TDIter const whole = FlatTDWhole(flat);
    // The 16 bits at 2 hold the flags above the code, so comparing them whole refuses flagged and
    // wrapped descriptors at once: 0x403F fails although its low byte is 0x3F.
    return whole && static_cast<uint16_t>(GetAWord(whole.Ptr() + 2)) == kPlainSubStringHeader;
}

bool IsFlatUserDefinedTag(TDIter flat) {
    TDIter const inner = SkipTypedefWrappers(FlatTDWhole(flat));
    // The tag type is two bytes at 8, so at least 10 bytes must be there before it is read. Unlike
    // the substring test, this one looks behind typedef wrappers.
    return inner && FlatTDCode(inner) == TDTagBaseImp::kCode && inner.Avail() >= kTagTypeAt + 2 &&
           static_cast<int16_t>(GetAWord(inner.Ptr() + kTagTypeAt)) == kTDGenericTagType;
}
