// The read-only and writable handles of the string family: the family
// level (size word), strings, pictures, paths, substrings and the tag
// levels (tag type, class name).
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/string/TDPathImp.h"
#include "typedesc/string/TDStringImp.h"
#include "typedesc/string/TDSubStringImp.h"
#include "typedesc/string/TDTagImp.h"

// The size word of the held descriptor; 0 for a null handle.
class TDRStringBaseLevel : public TDRConst {
public:
    using TDRConst::TDRConst;
    int32_t GetSizeField() const { return m_imp ? m_imp->GetSizeField() : 0; }
};

class TDWStringBaseLevel : public TDW {
public:
    using TDW::TDW;
    int32_t GetSizeField() const { return m_imp ? m_imp->GetSizeField() : 0; }
    // Nothing for a null handle.
    void SetSizeField(uint32_t sizeWord);
};

template <bool (TDImp::*kPredicate)() const>
struct TDPredicateTest {
    static bool Holds(TDImp const& td) { return (td.*kPredicate)(); }
};

using TDRStringBase = TDTestedHandle<TDRStringBaseLevel, TDPredicateTest<&TDImp::IsStringBase>>;
using TDWStringBase = TDTestedHandle<TDWStringBaseLevel, TDPredicateTest<&TDImp::IsStringBase>>;

// The tag type of the held tag; 0 for a null handle.
class TDRTagBaseLevel : public TDRStringBase {
public:
    using TDRStringBase::TDRStringBase;
    int32_t GetTagType() const;
};

class TDWTagBaseLevel : public TDWStringBase {
public:
    using TDWStringBase::TDWStringBase;
    int32_t GetTagType() const;
    // Nothing for a null handle.
    void SetTagType(int32_t tagType);
};

using TDRTagBase = TDTestedHandle<TDRTagBaseLevel, TDPredicateTest<&TDImp::IsTag>>;
using TDWTagBase = TDTestedHandle<TDWTagBaseLevel, TDPredicateTest<&TDImp::IsTag>>;

// The class name of the held user-defined tag; 0 and null for a null handle.
class TDRUserDefinedTagLevel : public TDRTagBase {
public:
    using TDRTagBase::TDRTagBase;
    int32_t HasClassName() const;
    ConstPStr GetClassName() const;
};

class TDWUserDefinedTagLevel : public TDWTagBase {
public:
    using TDWTagBase::TDWTagBase;
    int32_t HasClassName() const;
    ConstPStr GetClassName() const;
    // 1 for a null handle, else the descriptor's result.
    MgErr SetClassName(ConstPStr className);
    MgErr SetClassName(char const* className);
};

struct TDStringKind;
struct TDSubStringKind;
using TDRString = TDRKind<TDStringKind>;
using TDWString = TDWKind<TDStringKind>;

// A string handle's substring counterpart and back.
class TDRSubStringHandle;
class TDWSubStringHandle;

class TDRStringLevel : public TDRStringBase {
public:
    using TDRStringBase::TDRStringBase;
    // The substring handle on the descriptor MakeSubStringTD makes; null for
    // a null handle.
    TDRSubStringHandle SubStringTD() const;
};

class TDWStringLevel : public TDWStringBase {
public:
    using TDWStringBase::TDWStringBase;
    TDWSubStringHandle SubStringTD() const;
};

class TDRSubStringLevel : public TDRStringBase {
public:
    using TDRStringBase::TDRStringBase;
    // The string handle on the descriptor MakeStringTD makes; null for a
    // null handle.
    TDRString StringTD() const;
};

class TDWSubStringLevel : public TDWStringBase {
public:
    using TDWStringBase::TDWStringBase;
    TDWString StringTD() const;
};

// The leaf kinds: built from a name and a size word; each tests the
// predicate of its kind.
template <class Imp, class ReadBase, class WriteBase, bool (TDImp::*kPredicate)() const>
struct TDStringFamilyKind : TDLeafKind<Imp, ReadBase, WriteBase> {
    using Field = uint32_t;
    static bool Holds(TDImp const& td) { return (td.*kPredicate)(); }
};

struct TDStringKind : TDStringFamilyKind<TDStringImp, TDRStringLevel, TDWStringLevel, &TDImp::IsStringOnly> {};
struct TDPictKind : TDStringFamilyKind<TDPictImp, TDRStringBase, TDWStringBase, &TDImp::IsPict> {};
struct TDPathKind : TDStringFamilyKind<TDPathImp, TDRStringBase, TDWStringBase, &TDImp::IsPath> {};
struct TDSubStringKind
    : TDStringFamilyKind<TDSubStringImp, TDRSubStringLevel, TDWSubStringLevel, &TDImp::IsSubStringOnly> {};
// Tags are built by their own constructors (TDTagHandle, TDUserDefinedTagHandle).
struct TDTagKind : TDLeafKind<TDTagImp, TDRTagBase, TDWTagBase> {
    static bool Holds(TDImp const& td) { return td.IsTag(); }
};
struct TDUserDefinedTagKind : TDLeafKind<TDUserDefinedTagImp, TDRUserDefinedTagLevel, TDWUserDefinedTagLevel> {
    static bool Holds(TDImp const& td) { return td.IsUserDefinedTag(); }
};

using TDRPict = TDRKind<TDPictKind>;
using TDWPict = TDWKind<TDPictKind>;
using TDRPath = TDRKind<TDPathKind>;
using TDWPath = TDWKind<TDPathKind>;

// Whether a flat descriptor is one the kind's flat constructors take.
bool IsPlainFlatSubString(TDIter flat);
bool IsFlatUserDefinedTag(TDIter flat);

// A kind handle whose constructor from a flat descriptor first asks Accepts
// (flat substrings are taken only unwrapped and with no header flag).
template <class K, class A, bool (*Accepts)(TDIter)>
class TDScreenedHandle : public TDKindHandle<K, A> {
    using Base = TDKindHandle<K, A>;

public:
    using Base::Base;
    TDScreenedHandle() = default;
    TDScreenedHandle(Base const& other) : Base(other) {}
    TDScreenedHandle(TDIter flat, uint32_t version) : Base(TDImpPtr(), 0) {
        if (Accepts(flat))
            this->NewFromFlatTD(flat, version);
    }
};

class TDRSubStringHandle : public TDScreenedHandle<TDSubStringKind, TDReadAccess, IsPlainFlatSubString> {
public:
    using TDScreenedHandle::TDScreenedHandle;
};
class TDWSubStringHandle : public TDScreenedHandle<TDSubStringKind, TDWriteAccess, IsPlainFlatSubString> {
public:
    using TDScreenedHandle::TDScreenedHandle;
};
using TDRSubString = TDRSubStringHandle;
using TDWSubString = TDWSubStringHandle;

// Plain tags: from a tag type and a name (unbounded), or a size word, a tag
// type and a name; a flat tag of any tag type.
template <class A>
class TDTagHandle : public TDKindHandle<TDTagKind, A> {
    using Base = TDKindHandle<TDTagKind, A>;

public:
    using Base::Base;
    TDTagHandle() = default;
    TDTagHandle(Base const& other) : Base(other) {}
    TDTagHandle(uint32_t tagType, unsigned char const* name) : TDTagHandle(kTDUnboundedSize, tagType, name) {}
    TDTagHandle(uint32_t sizeWord, uint32_t tagType, unsigned char const* name)
        : Base(A::Finish(NewTag(sizeWord, tagType, name)), 1) {}

private:
    static TDImpPtr NewTag(uint32_t sizeWord, uint32_t tagType, unsigned char const* name) {
        TDNameImpPtr const n = TDWName(reinterpret_cast<char const*>(name)).GetNameImpPtr();
        return TDImpPtr(new (std::nothrow) TDTagImp(tagType, sizeWord, n, gNullTypedefImpPtr));
    }
};

using TDRTag = TDTagHandle<TDReadAccess>;
using TDWTag = TDTagHandle<TDWriteAccess>;

// User-defined tags from a class name (a Pascal string), unbounded and
// without attributes: the read-only handle keeps an empty class name, the
// writable one takes none for null or empty. From a flat descriptor only a
// tag of the generic tag type.
template <class A>
class TDUserDefinedTagHandle : public TDScreenedHandle<TDUserDefinedTagKind, A, IsFlatUserDefinedTag> {
    using Base = TDScreenedHandle<TDUserDefinedTagKind, A, IsFlatUserDefinedTag>;

public:
    using Base::Base;
    TDUserDefinedTagHandle() = default;
    TDUserDefinedTagHandle(TDKindHandle<TDUserDefinedTagKind, A> const& other) : Base(other) {}
    explicit TDUserDefinedTagHandle(ConstPStr className) : Base(A::Finish(NewTag(className)), 1) {}

private:
    static TDImpPtr NewTag(ConstPStr className) {
        ConstPStr const kept = A::kWritable && className && !className[0] ? nullptr : className;
        return TDImpPtr(new (std::nothrow)
                            TDUserDefinedTagImp(kept, kTDUnboundedSize, gNullNameImpPtr, gNullTypedefImpPtr));
    }
};

using TDRUserDefinedTag = TDUserDefinedTagHandle<TDReadAccess>;
using TDWUserDefinedTag = TDUserDefinedTagHandle<TDWriteAccess>;
