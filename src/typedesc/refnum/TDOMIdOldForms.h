// Flat identities written by older versions: the kind-8 flags word that
// versions 0x08002127 to 0x08002142 wrote byte-swapped, and identities of
// data older than 0x08002126, which the type mutation brings to the form of
// that version. The caller's bytes are never changed: both work on copies.
#pragma once

#include <cstdint>
#include <memory>

#include "manager/memory/MemoryManager.h"

class ZBContext;

// The version whose flat identities and refnum data have the current form.
inline constexpr uint32_t kRIDoFormVersion = 0x08002126;

// Data of a version older than kRIDoFormVersion (0 is the current version).
inline bool IsOldRIDoVersion(uint32_t version) {
    return version != 0 && version < kRIDoFormVersion;
}

// Data of kRIDoFormVersion or older, whose flat identities write a
// placeholder for a missing contained type.
inline bool IsRIDoFormVersionOrOlder(uint32_t version) {
    return version != 0 && version <= kRIDoFormVersion;
}

// A flat identity's kind word lies within [flat, end).
bool HasFlatRIDoKind(void const* flat, void const* end);


// The flat identity the classes read: for kind 8 at versions 0x08002127 to
// 0x08002142 whose flags word (at 4) has a nonzero high byte, a private copy
// of [flat, end) with that word's bytes swapped, reported at level 3 when
// bits other than 0 and 1 remain; else the caller's bytes. False when the
// copy cannot be made.
class TDFlatRIDo {
public:
    TDFlatRIDo(unsigned short const* flat, uint8_t const* end, uint32_t version);

    explicit operator bool() const { return m_flat != nullptr; }
    unsigned short const* Flat() const { return m_flat; }
    uint8_t const* End() const { return m_end; }

    TDFlatRIDo(TDFlatRIDo const&) = delete;
    TDFlatRIDo& operator=(TDFlatRIDo const&) = delete;

private:
    ZBPtrBlock m_copy;
    unsigned short const* m_flat;
    uint8_t const* m_end;
};

// Sets this thread's previous version (the type mutation's) for a scope and
// restores the one it replaced at its end.
class TDPreviousVersionScope {
public:
    explicit TDPreviousVersionScope(uint32_t version);
    ~TDPreviousVersionScope();

    TDPreviousVersionScope(TDPreviousVersionScope const&) = delete;
    TDPreviousVersionScope& operator=(TDPreviousVersionScope const&) = delete;

private:
    int32_t (*m_set)(int32_t);
    int32_t m_saved = 0;
};

// The flat identity at flat within [flat, end), of data of that older
// version, in the form of kRIDoFormVersion: a copy of its bytes (sized by the
// object manager, rounded up to even) converted by the type mutation with
// the previous version set to the data's meanwhile. False when it cannot be
// sized, does not lie within end, or cannot be copied or converted.
class TDConvertedRIDo {
public:
    TDConvertedRIDo(uint8_t const* flat, uint8_t const* end, ZBContext* context, uint32_t version);

    explicit operator bool() const { return static_cast<bool>(m_block); }
    uint8_t* Flat() const { return m_block.get(); }
    uint8_t const* End() const { return m_block.get() + m_size; }

    TDConvertedRIDo(TDConvertedRIDo const&) = delete;
    TDConvertedRIDo& operator=(TDConvertedRIDo const&) = delete;

private:
    ZBPtrBlock m_block;
    uint32_t m_size = 0;
};
