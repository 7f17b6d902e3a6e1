// The events that driver libraries declare for the classes of registered
// kinds: a name, a code, and the parameter cluster whose first four
// elements are the standard event fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "manager/memory/MemoryManager.h"
#include "objmgr/core/OMEvent.h"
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
    // The native cluster of the parameter type, made once and kept: 0; 2
    // without a parameter type or memory.
    MgErr BuildNativeType();
    // The library's raw block of rawSize bytes as a new datum of the native
    // type (RCGenEventData.h); DisposeNativeData frees it.
    MgErr ConvertData(void const* raw, std::size_t rawSize, UPtr* data);
    void DisposeNativeData(UPtr* data);
    // Posts the event for the session; raw points to the address of the
    // library's block. 2 without a parameter type or memory; 1 when no
    // registration for the kind, the posted code and the session exists, or
    // when the block is missing.
    MgErr Fire(uint32_t session, TDROMId const& id, void* raw);

protected:
    ~OMRCGenEvent() override;

private:
    TDRCluster m_paramType{TDImpPtr()};
    // Fire runs on the libraries' threads: the native type is built once.
    std::mutex m_nativeLock;
    TDRCluster m_nativeType{TDImpPtr()};
    std::optional<std::string> m_description;
    void* m_extra;
};
