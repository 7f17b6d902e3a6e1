// The events that driver libraries declare for the classes of registered
// kinds: a name, a code, and the parameter cluster whose first four
// elements are the standard event fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "objmgr/OMEvent.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/refnum/TDOMIdHandles.h"

class OMRCEvent : public OMEvent {
public:
    // All three names the text (empty for null), the code as its id.
    OMRCEvent(char const* name, int32_t code);

protected:
    ~OMRCEvent() override = default;
};

class OMRCGenEvent : public OMRCEvent {
public:
    // The bit that marks the posted code of a generic event.
    static constexpr int32_t kPostedBit = 0x40000000;

    // The description is copied; the extra block (a pointer block) becomes
    // the event's.
    OMRCGenEvent(char const* name, char const* description, int32_t code, void* extra);

    virtual void const* ParamList() const { return nullptr; }
    int32_t PostedCode() const { return WordA(); }
    char const* Description() const { return m_description ? m_description->c_str() : nullptr; }

    // The cluster view of the type: 0; 1 when the type is no cluster.
    MgErr SetParamType(TDR const& type);
    // 1 for a null output, 2 when no type is set.
    MgErr GetParamType(TDRCluster* out) const;
    // Posts the event for the session: 2 without a parameter type; 1 when no
    // registration for the kind, the posted code and the session exists.
    MgErr Fire(uint32_t session, TDROMId const& id, void* raw);

protected:
    ~OMRCGenEvent() override;

private:
    TDRCluster m_paramType{TDImpPtr()};
    std::optional<std::string> m_description;
    void* m_extra;
};
