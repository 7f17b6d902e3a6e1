// The handles of the containers: read-only ones (TDR...) hold checked-in
// descriptors, writable ones (TDW...) private ones, each only of its level's
// kind; a handle built from another kind or state holds null and reports
// nothing. Every operation on a null handle gives a neutral value (42,
// gNullTD, a null writable handle, -1, 0).
#pragma once

#include <cstdint>

#include "typedesc/container/TDContainer.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDKindHandles.h"

// The kind tests of the levels: the container classes themselves.
template <class Imp>
struct TDClassTest {
    static bool Holds(TDImp const& td) { return dynamic_cast<Imp const*>(&td) != nullptr; }
};

// The container level below Base, whose descriptor is an Imp; Imp() is null
// for a null handle.
template <class Base, class ImpClass>
class TDContainerLevel : public TDTestedHandle<Base, TDClassTest<ImpClass>> {
public:
    using TDTestedHandle<Base, TDClassTest<ImpClass>>::TDTestedHandle;

protected:
    ImpClass* Imp() const { return static_cast<ImpClass*>(this->m_imp.get()); }
};

using TDRContainer = TDContainerLevel<TDRConst, TDContainerImp>;
using TDWContainer = TDContainerLevel<TDW, TDContainerImp>;

class TDRSingleContainer : public TDContainerLevel<TDRContainer, TDSingleContainerImp> {
public:
    using TDContainerLevel::TDContainerLevel;

    // The element; gNullTD without one.
    TDR GetEltTD() const;
};

class TDWSingleContainer : public TDContainerLevel<TDWContainer, TDSingleContainerImp> {
public:
    using TDContainerLevel::TDContainerLevel;

    MgErr SetEltTD(TDR const& elt);
    // A private clone of the element; null without one.
    TDW GetEltTDW() const;
    MgErr ClearEltTD();
};

// What both multi-container handles read.
template <class Base>
class TDMultiContainerReads : public TDContainerLevel<Base, TDMultiContainerImp> {
public:
    using TDContainerLevel<Base, TDMultiContainerImp>::TDContainerLevel;

    int32_t GetNumElts() const { return this->Imp() ? this->Imp()->GetNumElts() : 0; }
    int32_t GetEltIndex(char const* name) const { return this->Imp() ? this->Imp()->GetEltIndex(name) : -1; }
};

class TDRMultiContainer : public TDMultiContainerReads<TDRContainer> {
public:
    using TDMultiContainerReads::TDMultiContainerReads;

    // Entry i; gNullTD out of range.
    TDR GetEltTD(uint32_t i) const;
};

class TDWMultiContainer : public TDMultiContainerReads<TDWContainer> {
public:
    using TDMultiContainerReads::TDMultiContainerReads;

    // A private clone of entry i; null out of range.
    TDW GetEltTDW(uint32_t i) const;
    MgErr AppendEltTD(TDR const& elt);
    MgErr InsertEltTD(TDR const& elt, uint32_t i);
    MgErr ReplaceEltTD(TDR const& elt, uint32_t i);
    MgErr RemoveEltTD(uint32_t i);
    MgErr RemoveAllEltTDs();
    // Appends, for w << a << b: the handle itself, or after a failure (which
    // it reports) one shared null handle, so that the rest of the chain
    // fails and reports as well.
    TDWMultiContainer& operator<<(TDW const& elt);
};
