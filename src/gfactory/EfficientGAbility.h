// The one implementation of abilities: name, flags and template VI name, a
// parameter table built once from the class's constant description, the
// check of an ability VI's connector pane against it, and the call
// parameters for that VI.
#pragma once

#include <cstdint>

#include "gfactory/GAbility.h"

// One parameter; a table ends with a record whose name is null.
struct CPParamInfoTDR {
    char const* name = nullptr;
    // -1: the terminal is found by name.
    int16_t connIndex = -1;
    int32_t output = 0;
    TDR type;
};

class EfficientGAbility : public ImplGAbility {
public:
    enum EGADirectionEnum : int32_t { kInput = 0, kOutput = 1 };
    enum EGAParamKindEnum : int32_t { kOrdinary = 0, kStateParam = 1, kDataParam = 2 };

    // Validation error codes.
    static constexpr int32_t kMissingTerminal = 62004;
    static constexpr int32_t kTypeMismatch = 62005;
    static constexpr int32_t kDirectionMismatch = 62006;
    static constexpr int32_t kPaneMismatch = 62007;

    EfficientGAbility(char const* name, int32_t flags, GAbility::GAEnum kind, char const* templateName, int32_t resId,
                      int32_t firstKind)
        : ImplGAbility(kind, name, resId, firstKind), m_flags(flags), m_templateName(templateName) {}
    ~EfficientGAbility() override;

    void CloneInto(ImplGPrototype* target) const override;
    char const* GetTemplateVIName() const override { return m_templateName; }
    int32_t GetFlags() const override { return m_flags; }
    void SetStateType(TDR const& type) override { SetKindType(kStateParam, type); }
    void SetDataType(TDR const& type) override { SetKindType(kDataParam, type); }
    int32_t ReplaceStateWithTypedef(VirtualInstrument* vi, VirtualInstrument* typedefVI) const override;
    int32_t ReplaceDataWithTypedef(VirtualInstrument* vi, VirtualInstrument* typedefVI) const override;
    // Nonzero when the VI's own connector pane fits the table; 0 at once
    // for no VI or a null function type.
    int32_t ValidateParamsAndGetErrors(VirtualInstrument* vi, TDRFunction const& conPane,
                                       GIErrorInfo* errors) const override;
    // Null for an ability without parameters.
    CPParamInfoTDR const* GetParams() const override;
    // The entries of the non-null data pointers, in table order; null after
    // a report when n is not the parameter count.
    CallParamList* ConstructCallParams(int32_t n, unsigned char** args) const override;

    // Count and the class's constant names, directions and kinds (kinds may
    // be null: all ordinary), with a new array of count types (the
    // caller's, freed with delete[]).
    virtual void GetParamInfo(int32_t& count, char const**& names, EGADirectionEnum const*& directions,
                              EGAParamKindEnum const*& kinds, TDR*& types) const = 0;
    // Pattern and pane code the pane must have; -1 turns a check off.
    virtual void GetConnectorInfo(int16_t& pattern, int16_t& paneCode) const;
    // Nothing is replaced here: 0.
    virtual int32_t ReplaceParamWithTypedef(VirtualInstrument* vi, EGAParamKindEnum kind,
                                            VirtualInstrument* typedefVI) const;

    int32_t GetParamCount() const {
        BuildTable();
        return m_count;
    }

private:
    void BuildTable() const;
    void SetKindType(EGAParamKindEnum kind, TDR const& type);
    // An error of validation: recorded when there is a list; true to stop.
    bool Fail(GIErrorInfo* errors, VirtualInstrument* vi, int32_t code, char const* name) const;

    int32_t m_flags;
    mutable int32_t m_built = 0;
    mutable int32_t m_count = 0;
    mutable CPParamInfoTDR* m_table = nullptr;
    mutable EGAParamKindEnum const* m_kinds = nullptr;
    char const* m_templateName;
};

// The base of the extension-node abilities; it adds nothing.
class ZIdevGAbility : public EfficientGAbility {
public:
    using EfficientGAbility::EfficientGAbility;
};
