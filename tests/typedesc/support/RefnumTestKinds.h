// Identity and refnum classes for the tests of the refnum base: simple
// refnum kinds made with the engine's pattern, an identity of any kind with
// a value of its own, a refnum class carrying it whose predicates a test
// chooses, scoped registrations and fake services of the layers above.
#pragma once

#include <cstdint>
#include <vector>

#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/refnum/TDOMIdKinds.h"
#include "typedesc/refnum/TDRefnumKinds.h"
#include "typedesc/refnum/TDSimpleRefnum.h"

TD_SIMPLE_REFNUM_KIND(TestUntyped, 0, IsGenericRef);
TD_SIMPLE_REFNUM_KIND(TestOccurrence, 4, IsOccurrenceRef);
TD_SIMPLE_REFNUM_KIND(TestTCP, 5, IsTCPNetConnRef);
TD_SIMPLE_REFNUM_KIND(TestVOXLFile, 34, IsVOXLFileRef);

// An identity of any kind whose 16-bit value (flat at 2, saved after the
// kind) takes part in hashing, equality, sorting and comparison (0x40 when
// the values differ); it records the flag word of its last comparison.
class TestRIDoImp final : public TDOMIdImp {
public:
    explicit TestRIDoImp(RIDoKind kind, uint16_t value = 0) : TDOMIdImp(kind), m_value(value) {}
    TestRIDoImp(unsigned short const* flat, uint32_t version);

    uint16_t Value() const { return m_value; }
    int32_t GetFlatTDSize(uint32_t) const override { return 4; }
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter*) const override;
    uint32_t GetHashValue() const override;
    bool IsSameAs(TDOMIdImp const& other) const override;
    TDOMIdImpPtr CloneOrCheckOut() const override;
    TDOMIdImpPtr CheckIn() const override;
    uint8_t* MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const override;
    MgErr FlattenRIDoPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructRIDo(TDDataReader* reader) override;
    int32_t CompareForSorting(TDOMIdImp const* other) const override;
    int32_t RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const override;

    static inline int32_t s_lastFlags = -1;

private:
    uint16_t m_value;
};

// What a TestRefnumImp answers beyond a plain refnum.
struct TestRefnumTraits {
    bool tag = false;
    bool userDefined = false;
    bool dataLog = false;
    int32_t defined = 1;
};

// A refnum descriptor carrying a TestRIDoImp, its RefnumCmpTD the
// identities' RIDoCmp.
class TestRefnumImp final : public TDRefnumImp {
public:
    TestRefnumImp(TDOMIdImpPtr const& rido, TestRefnumTraits traits = {})
        : TDRefnumImp(rido, gNullNameImpPtr, gNullTypedefImpPtr), m_traits(traits) {}

    TDImpPtr NewInstance() const override;
    bool IsRefnumTag() const override { return m_traits.tag; }
    bool IsUserDefinedRef() const override { return m_traits.userDefined; }
    bool IsDataLogRef() const override { return m_traits.dataLog; }
    int32_t DefinedType(int32_t n) const override { return m_traits.dataLog ? m_traits.defined : TDRefnumImp::DefinedType(n); }
    int32_t RefnumCmpTD(TDRefnumImp const* other, int32_t options) const override;

private:
    TestRefnumTraits m_traits;
};

// A private test refnum of the kind and value, with a name when given.
TDImpPtr TestRefnum(RIDoKind kind, uint16_t value = 0, char const* name = nullptr, TestRefnumTraits traits = {});

// A registration for a scope; the previous one comes back at its end.
template <class Kind, class Class, Class const* (*kFind)(Kind), void (*kRegister)(Kind, Class const*)>
class ScopedRegistration {
public:
    ScopedRegistration(Kind kind, Class const* cls) : m_kind(kind), m_previous(kFind(kind)) { kRegister(kind, cls); }
    ~ScopedRegistration() { kRegister(m_kind, m_previous); }
    ScopedRegistration(ScopedRegistration const&) = delete;
    ScopedRegistration& operator=(ScopedRegistration const&) = delete;

private:
    Kind m_kind;
    Class const* m_previous;
};

inline TDOMIdKindClass const* FindRIDoKind(RIDoKind kind) {
    return FindTDOMIdKind(kind);
}

using ScopedRefnumKind = ScopedRegistration<int32_t, TDRefnumKindClass, FindTDRefnumKind, RegisterTDRefnumKind>;
using ScopedRIDoKind = ScopedRegistration<RIDoKind, TDOMIdKindClass, FindRIDoKind, RegisterTDOMIdKind>;

// The test identity as the class of a kind in both identity factories.
extern TDOMIdKindClass const kTestRIDoClass;
// The test simple kinds with the factory columns of their real kinds, and a
// test refnum class for a kind that only identity handles build.
extern TDRefnumKindClass const kTestUntypedClass;
extern TDRefnumKindClass const kTestOccurrenceClass;
extern TDRefnumKindClass const kTestTCPClass;
extern TDRefnumKindClass const kTestVOXLFileClass;
extern TDRefnumKindClass const kTestHandleOnlyClass;

// The simple test kinds registered for a scope.
class ScopedSimpleTestKinds {
public:
    ScopedSimpleTestKinds()
        : m_untyped(0, &kTestUntypedClass),
          m_occurrence(4, &kTestOccurrenceClass),
          m_tcp(5, &kTestTCPClass),
          m_voxl(34, &kTestVOXLFileClass) {}

private:
    ScopedRefnumKind m_untyped, m_occurrence, m_tcp, m_voxl;
};

// Services of the layers above for a scope: every call is recorded; the
// old-identity conversion rewrites the kind word to convertTo, or fails
// with mutateResult when that is nonzero.
class FakeRefnumServices {
public:
    FakeRefnumServices();
    ~FakeRefnumServices();
    FakeRefnumServices(FakeRefnumServices const&) = delete;
    FakeRefnumServices& operator=(FakeRefnumServices const&) = delete;

    static inline int32_t previousVersion = 0x08208002;
    static inline std::vector<int32_t> versionsSeenByMutation;
    static inline std::vector<uint8_t> blockSeenByMutation;
    static inline uint16_t convertTo = 4;
    static inline MgErr mutateResult = mgNoErr;
    static inline uint32_t session = 0;
    static inline int32_t namesCopied = 0;

private:
    TDServices m_saved;
};
