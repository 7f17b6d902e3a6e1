// Ability handles: an operation a plug-in node performs by calling an ability
// VI of its own with a fixed parameter list. The implementations are
// EfficientGAbility objects made by kind; an empty handle answers neutral
// values.
#pragma once

#include <cstdint>

#include "gfactory/GPrototype.h"
#include "typedesc/container/TDFunctionHandles.h"

class ImplGAbility;
class VirtualInstrument;
struct CPParamInfoTDR;
struct CallParamList;
struct GIErrorInfo;

class GAbility : public GPrototype, public GSharedRep<ImplGAbility> {
public:
    // 0 none; 1 to 3 the generic abilities; 4 to 51 the extension-node
    // abilities; 52 and 53 kinds known only to IsStateKind.
    enum GAEnum : int32_t {
        kNone = 0,
        kXMutationMap = 1,
        kXMutateObject = 2,
        kState = 3,
        kFirstZIdev = 4,
        kLastZIdev = 51,
    };

    GAbility() = default;
    explicit GAbility(GAEnum kind);
    GAbility(GAbility const& other) = default;
    GAbility& operator=(GAbility const& other);
    ~GAbility() override = default;

    ImplGPrototype* GetRep() const override;
    void CloneRepIfNeeded() override;

    virtual int32_t GetFlags() const;
    virtual char const* GetTemplateVIName() const;
    // Always 0 with the efficient abilities, which refuse a call without VI.
    virtual int32_t ValidateParams(TDRFunction const& conPane) const;
    virtual int32_t ValidateParamsAndGetErrors(VirtualInstrument* vi, GIErrorInfo* errors) const;
    virtual CPParamInfoTDR const* GetParams() const;
    virtual void SetStateType(TDR const& type);
    virtual void SetDataType(TDR const& type);
    virtual int32_t ReplaceStateWithTypedef(VirtualInstrument* vi, VirtualInstrument* typedefVI) const;
    virtual int32_t ReplaceDataWithTypedef(VirtualInstrument* vi, VirtualInstrument* typedefVI) const;
    virtual GAEnum GetKind() const;
    // Not passed on with a count but no array: null then.
    virtual CallParamList* ConstructCallParamsInternal(int32_t n, unsigned char** args) const;

    // n data pointers (unsigned char*) follow; the caller owns the list.
    CallParamList* ConstructCallParams(int32_t n, ...) const;

    // A new implementation of the kind (the caller's), or null: 0 without a
    // report; other kinds past 3 through ZIdevAbilityFactory.
    ImplGAbility* AbilityFactory(GAEnum kind) const;
    ImplGAbility* ZIdevAbilityFactory(GAEnum kind) const;

    // Handles for first..last, then an empty one (alone when last < first);
    // freed with delete[].
    static GAbility* NewAbilityArray(GAEnum first, GAEnum last);
    static bool IsStateKind(GAEnum kind);
};

class ImplGAbility : public ImplGPrototype {
public:
    ImplGAbility(GAbility::GAEnum kind, char const* name, int32_t resId, int32_t firstKind)
        : ImplGPrototype(kind, name, resId, firstKind), m_kind(kind) {}

    virtual GAbility::GAEnum GetKind() const { return m_kind; }
    virtual char const* GetTemplateVIName() const { return nullptr; }
    virtual int32_t GetFlags() const = 0;
    virtual void SetStateType(TDR const& type) = 0;
    virtual void SetDataType(TDR const& type) = 0;
    virtual int32_t ReplaceStateWithTypedef(VirtualInstrument* vi, VirtualInstrument* typedefVI) const = 0;
    virtual int32_t ReplaceDataWithTypedef(VirtualInstrument* vi, VirtualInstrument* typedefVI) const = 0;
    virtual int32_t ValidateParamsAndGetErrors(VirtualInstrument* vi, TDRFunction const& conPane,
                                               GIErrorInfo* errors) const = 0;
    virtual CPParamInfoTDR const* GetParams() const = 0;
    virtual CallParamList* ConstructCallParams(int32_t n, unsigned char** args) const = 0;

private:
    GAbility::GAEnum m_kind;
};
