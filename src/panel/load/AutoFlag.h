// Scoped holders of bits of one 32-bit flag word: what a holder set, cleared
// or saved goes back when it leaves its scope. Each holder finds its word
// afresh through its accessor, so the object may move its block meanwhile.
#pragma once

#include <cstdint>

#include "panel/load/PanelFlagWords.h"

template <class Word, class T>
class AutoFlag {
public:
    using Accessor = Word* (*)(T const&);

    AutoFlag(T const& obj, Accessor accessor) : m_obj(obj), m_accessor(accessor) {}
    // Cleared bits go back on, then set bits off, then the saved bits get
    // their saved values.
    virtual ~AutoFlag() {
        if (m_cleared)
            *Flags() |= m_cleared;
        if (m_set)
            *Flags() &= ~m_set;
        if (m_restoreMask) {
            *Flags() &= ~m_restoreMask;
            *Flags() |= m_restoreValue;
        }
    }
    AutoFlag(AutoFlag const&) = delete;
    AutoFlag& operator=(AutoFlag const&) = delete;

    void SetBits(Word bits) {
        *Flags() |= bits;
        m_set |= bits;
    }
    void ClearBits(Word bits) {
        *Flags() &= ~bits;
        m_cleared |= bits;
    }
    // The bits of the mask get their present values back at the end.
    void SaveBits(Word mask) {
        m_restoreValue = (m_restoreValue & ~mask) | (*Flags() & mask);
        m_restoreMask |= mask;
    }

private:
    Word* Flags() const { return m_accessor(m_obj); }

    T m_obj;
    Accessor m_accessor;
    Word m_set = 0;
    Word m_cleared = 0;
    Word m_restoreMask = 0;
    Word m_restoreValue = 0;
};

// One holder class per flag word; they differ only in the accessor.
template <class T, uint32_t* (*Get)(T const&)>
class AutoFlagOf final : public AutoFlag<uint32_t, T> {
public:
    explicit AutoFlagOf(T const& obj) : AutoFlag<uint32_t, T>(obj, Get) {}
};

class AutoObjFlag final : public AutoFlag<uint32_t, HOPair> {
public:
    AutoObjFlag(UHandle heap, int32_t offset) : AutoFlag(HOPair{heap, offset}, GetObjFlags) {}
    explicit AutoObjFlag(HOPair const& obj) : AutoFlag(obj, GetObjFlags) {}
};
using AutoVIFlag = AutoFlagOf<VirtualInstrument*, GetVIFlags>;
using AutoVIFlag2 = AutoFlagOf<VirtualInstrument*, GetVIFlags2>;
using AutoVIFlag3 = AutoFlagOf<VirtualInstrument*, GetVIFlags3>;
using AutoVIFlag4 = AutoFlagOf<VirtualInstrument*, GetVIFlags4>;
using AutoVIInstrState = AutoFlagOf<VirtualInstrument*, GetVIInstrState>;
using AutoLoadStateFlag = AutoFlagOf<LoadState*, GetLoadStateFlags>;
using AutoHeapFlag = AutoFlagOf<unsigned char**, GetHeapFlags>;
