// The handles of function signatures: TDRFunction on an interned signature,
// TDWFunction on a private one; the elements are read and edited through the
// multi-container operations. On a null handle readers give 0 (no thrall
// list, an empty text, the time-stamp outputs untouched), the setters of
// words and the clearing of the map do nothing and the other editors give 42.
#pragma once

#include <cstdint>

#include "typedesc/container/TDContainerHandles.h"
#include "typedesc/container/TDFunction.h"
#include "typedesc/core/descriptor/TDKindHandles.h"

template <class Base>
class TDFunctionReads : public TDContainerLevel<Base, TDFunctionImp> {
public:
    using TDContainerLevel<Base, TDFunctionImp>::TDContainerLevel;

    uint16_t GetFlags() const { return this->Imp() ? this->Imp()->GetFlags() : 0; }
    uint16_t GetHeaderFlags() const { return this->Imp() ? this->Imp()->GetHeaderFlags() : 0; }
    bool GetHeaderFlag100() const { return Flag(0x100); }
    bool GetHeaderFlag200() const { return Flag(0x200); }
    bool GetHeaderFlag400() const { return Flag(0x400); }
    bool HasTimeStamp() const { return Flag(TDFunctionImp::kHasTimeStamp); }
    void GetTimeStamp(uint32_t* first, uint32_t* second) const {
        if (this->Imp())
            this->Imp()->GetTimeStamp(first, second);
    }
    uint32_t GetNumThrallEntries() const { return this->Imp() ? this->Imp()->GetNumThrallEntries() : 0; }
    uint16_t GetThrallEntry(uint32_t i) const { return this->Imp() ? this->Imp()->GetThrallEntry(i) : 0; }
    void GetThralls(uint16_t i, uint16_t const** begin, uint16_t const** end) const {
        if (this->Imp()) {
            this->Imp()->GetThralls(i, begin, end);
            return;
        }
        if (begin)
            *begin = nullptr;
        if (end)
            *end = nullptr;
    }
    uint32_t GetThrallMapSize() const { return this->Imp() ? this->Imp()->GetThrallMapSize() : 0; }
    void GetThrallMapText(unsigned char* text) const {
        if (this->Imp())
            this->Imp()->GetThrallMapText(text);
        else if (text)
            text[0] = 0;
    }

private:
    bool Flag(uint16_t bit) const { return this->Imp() && this->Imp()->GetHeaderFlag(bit); }
};

class TDWFunctionBase : public TDFunctionReads<TDWMultiContainer> {
public:
    using TDFunctionReads::TDFunctionReads;

    void SetFlags(uint16_t flags);
    void SetHeaderFlags(uint16_t flags);
    void SetHeaderFlag100(int32_t on) { SetHeaderFlag(0x100, on); }
    void SetHeaderFlag200(int32_t on) { SetHeaderFlag(0x200, on); }
    void SetHeaderFlag400(int32_t on) { SetHeaderFlag(0x400, on); }
    void SetHasTimeStamp(int32_t on) { SetHeaderFlag(TDFunctionImp::kHasTimeStamp, on); }
    void SetTimeStamp(uint32_t first, uint32_t second);
    MgErr AppendThrallEntry(uint16_t value);
    MgErr InsertThrallEntry(uint16_t value, uint32_t i);
    MgErr SetThrallEntry(uint16_t value, uint32_t i);
    MgErr RemoveThrallEntry(uint32_t i);
    MgErr RemoveAllThrallEntries();
    MgErr AddThrall(uint16_t i, uint16_t value);
    void ClearThrallMap();
    MgErr CopyThrallMap(TDR const& from);

private:
    void SetHeaderFlag(uint16_t bit, int32_t on);
};

// A new signature has no elements and every word 0.
using TDFunctionKind = TDLeafKind<TDFunctionImp, TDFunctionReads<TDRMultiContainer>, TDWFunctionBase>;
using TDRFunction = TDRKind<TDFunctionKind>;
using TDWFunction = TDWKind<TDFunctionKind>;
