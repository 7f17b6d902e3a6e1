#include "gfactory/EfficientGAbility.h"

#include <cstring>

#include "gfactory/CallParamList.h"
#include "gfactory/GFactoryServices.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "typedesc/core/descriptor/TDCompare.h"

static const char _rcsid_[] = "";

namespace {

constexpr uint16_t kOutputTerminal = 0x100;
// Typedef attributes make no difference.
constexpr int32_t kCmpOption = kCmpIgnoreTypedefs;

}  // namespace

EfficientGAbility::~EfficientGAbility() {
    delete[] m_table;
}

void EfficientGAbility::BuildTable() const {
    if (m_built)
        return;
    int32_t count = 0;
    char const** names = nullptr;
    EGADirectionEnum const* directions = nullptr;
    TDR* types = nullptr;
    GetParamInfo(count, names, directions, m_kinds, types);
    m_count = count > 0 ? count : 0;
    if (m_count) {
        m_table = new CPParamInfoTDR[m_count + 1];
        for (int32_t i = 0; i < m_count; ++i) {
            m_table[i].name = names ? names[i] : nullptr;
            m_table[i].output = directions && directions[i] == kOutput;
            if (types)
                m_table[i].type = types[i];
        }
    }
    delete[] types;
    m_built = 1;
}

CPParamInfoTDR const* EfficientGAbility::GetParams() const {
    BuildTable();
    return m_table;
}

void EfficientGAbility::SetKindType(EGAParamKindEnum kind, TDR const& type) {
    BuildTable();
    if (!m_kinds)
        return;
    for (int32_t i = 0; i < m_count; ++i)
        if (m_kinds[i] == kind)
            m_table[i].type = type;
}

int32_t EfficientGAbility::ReplaceStateWithTypedef(VirtualInstrument* vi, VirtualInstrument* typedefVI) const {
    return ReplaceParamWithTypedef(vi, kStateParam, typedefVI);
}

int32_t EfficientGAbility::ReplaceDataWithTypedef(VirtualInstrument* vi, VirtualInstrument* typedefVI) const {
    return ReplaceParamWithTypedef(vi, kDataParam, typedefVI);
}

int32_t EfficientGAbility::ReplaceParamWithTypedef(VirtualInstrument*, EGAParamKindEnum, VirtualInstrument*) const {
    return 0;
}

void EfficientGAbility::GetConnectorInfo(int16_t& pattern, int16_t& paneCode) const {
    pattern = -1;
    paneCode = -1;
}

bool EfficientGAbility::Fail(GIErrorInfo* errors, VirtualInstrument* vi, int32_t code, char const* name) const {
    if (!errors)
        return true;
    LStrHandle text = nullptr;
    if (name)
        LStrFromPtr(&text, static_cast<int32_t>(std::strlen(name)), name);
    int32_t const stop = AddGIError(errors, GFactoryLinkObj(vi), code, text, 0, 0);
    LStrFromPtr(&text, 0, nullptr);
    return stop != 0;
}

int32_t EfficientGAbility::ValidateParamsAndGetErrors(VirtualInstrument* vi, TDRFunction const& conPane,
                                                      GIErrorInfo* errors) const {
    if (!vi || conPane.IsEmpty())
        return 0;
    BuildTable();
    if (!m_table)
        return 1;
    TDRFunction const pane(GFactoryConPane(vi).GetTDImpPtr(), 1);
    if (pane.IsEmpty())
        return 0;
    int16_t pattern = -1;
    int16_t paneCode = -1;
    GetConnectorInfo(pattern, paneCode);
    uint16_t const flags = pane.GetFlags();
    int32_t ok = 1;
    if (pattern >= 0 && static_cast<int16_t>(flags >> 3) + 4800 != pattern) {
        ok = 0;
        if (Fail(errors, vi, kPaneMismatch, nullptr))
            return 0;
    } else if (paneCode >= 0 && (flags & 7) != paneCode) {
        ok = 0;
        if (Fail(errors, vi, kPaneMismatch, nullptr))
            return 0;
    }
    for (int32_t i = 0; i < m_count; ++i) {
        CPParamInfoTDR const& record = m_table[i];
        int32_t const index = record.connIndex >= 0 ? record.connIndex : pane.GetEltIndex(record.name);
        TDR const terminal = index >= 0 ? pane.GetEltTD(static_cast<uint32_t>(index)) : TDR();
        uint16_t const entry = index >= 0 ? pane.GetThrallEntry(static_cast<uint32_t>(index)) : 0;
        bool const present = !terminal.IsEmpty() && !terminal.IsVoid();
        bool const outputTerminal = (entry & kOutputTerminal) != 0;
        int32_t codes[3];
        int32_t n = 0;
        if (!present)
            codes[n++] = kMissingTerminal;
        else if (record.type.IsEmpty() || terminal.CmpTD(record.type, kCmpOption) != 0)
            codes[n++] = kTypeMismatch;
        if (record.output ? present && !outputTerminal : outputTerminal)
            codes[n++] = kDirectionMismatch;
        for (int32_t k = 0; k < n; ++k) {
            ok = 0;
            if (Fail(errors, vi, codes[k], record.name))
                return 0;
        }
    }
    return ok;
}

CallParamList* EfficientGAbility::ConstructCallParams(int32_t n, unsigned char** args) const {
    BuildTable();
    if (n != m_count) {
        DebugStream("gfactory/gability", 468, _rcsid_, kDWarn)
            << "wrong number of args passed to " << GetName() << "'s ConstructCallParams";
        return nullptr;
    }
    auto* const list = new CallParamList(m_count);
    list->count = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        unsigned char* const data = args ? args[i] : nullptr;
        if (!data)
            continue;
        CallParamEntry& entry = list->entries[list->count++];
        entry.flags = m_table[i].output ? CallParamEntry::kOutput : 0;
        entry.name = m_table[i].name;
        entry.connIndex = m_table[i].connIndex;
        entry.type = m_table[i].type;
        entry.data = data;
    }
    return list;
}

void EfficientGAbility::CloneInto(ImplGPrototype* target) const {
    ImplGPrototype::CloneInto(target);
    auto* const to = dynamic_cast<EfficientGAbility*>(target);
    if (!to || to == this)
        return;
    to->m_flags = m_flags;
    to->m_built = m_built;
    to->m_count = m_count;
    to->m_kinds = m_kinds;
    to->m_templateName = m_templateName;
    delete[] to->m_table;
    to->m_table = nullptr;
    if (m_count && m_table) {
        to->m_table = new CPParamInfoTDR[m_count + 1];
        for (int32_t i = 0; i < m_count; ++i)
            to->m_table[i] = m_table[i];
    }
}
