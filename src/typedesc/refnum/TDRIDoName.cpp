#include "typedesc/refnum/TDRIDoName.h"

#include <cstring>
#include <new>

#include "manager/format/BinDataReader.h"
#include "manager/format/BinDataWriter.h"
#include "manager/text/ZbString.h"
#include "typedesc/core/descriptor/TDUtility.h"

namespace {

constexpr uint32_t kSavedAlignment = 2;

}  // namespace

MgErr TDRIDoName::Set(char const* s) {
    if (!s) {
        Clear();
        return mgNoErr;
    }
    return Set(reinterpret_cast<uint8_t const*>(s), static_cast<uint32_t>(std::strlen(s)));
}

MgErr TDRIDoName::Set(uint8_t const* p, uint32_t length) {
    if (length > kMaxLength)
        return mgArgErr;
    // The name is a C string: it ends at a zero byte.
    if (void const* const zero = length ? std::memchr(p, 0, length) : nullptr)
        length = static_cast<uint32_t>(static_cast<uint8_t const*>(zero) - p);
    std::unique_ptr<char[]> copy(new (std::nothrow) char[length + 1]);
    if (!copy) {
        Clear();
        return mFullErr;
    }
    if (length)
        std::memcpy(copy.get(), p, length);
    copy[length] = 0;
    m_text = std::move(copy);
    m_length = length;
    return mgNoErr;
}

uint8_t* TDRIDoName::WriteFlat(uint8_t* p) const {
    p[0] = static_cast<uint8_t>(m_length);
    if (m_length)
        std::memcpy(p + 1, m_text.get(), m_length);
    if (!(m_length & 1))
        p[1 + m_length] = 0;
    return p + PaddedSize();
}

void TDRIDoName::WriteSaved(BinDataWriter* writer) const {
    unsigned char p[kMaxLength + 1];
    p[0] = static_cast<unsigned char>(m_length);
    if (m_length)
        std::memcpy(p + 1, m_text.get(), m_length);
    writer->WritePStr(p, kSavedAlignment);
}

MgErr TDRIDoName::ReadSaved(BinDataReader* reader) {
    unsigned char p[kMaxLength + 1];
    reader->ReadPStr(p, kSavedAlignment);
    if (MgErr err = reader->GetError())
        return err;
    return Set(p + 1, p[0]);
}

int32_t TDRIDoName::Compare(TDRIDoName const& other) const {
    if (int32_t const d = (Has() ? 1 : 0) - (other.Has() ? 1 : 0))
        return d;
    return Has() ? StrCmp(m_text.get(), other.m_text.get()) : 0;
}

bool TDRIDoName::EqualNoCase(TDRIDoName const& other) const {
    return StrCaseCmp(Text(), other.Text()) == 0;
}

bool TDRIDoName::operator==(TDRIDoName const& other) const {
    return Has() == other.Has() && (!Has() || std::strcmp(m_text.get(), other.m_text.get()) == 0);
}

uint32_t TDRIDoName::Hash() const {
    return HashCString(m_text.get());
}

bool ReadFlatRIDoName(uint8_t const** at, uint8_t const* end, uint8_t const** text, uint32_t* length) {
    uint8_t const* const p = *at;
    if (!p || p >= end)
        return false;
    uint32_t const n = p[0];
    if (static_cast<size_t>(end - p) - 1 < n)
        return false;
    *text = p + 1;
    *length = n;
    // The pad byte may be missing at the very end of the descriptor.
    uint32_t const padded = (n + 2u) & ~1u;
    *at = static_cast<size_t>(end - p) < padded ? end : p + padded;
    return true;
}
