// Commands registered in the engine's debug-command registry under given
// names that count their runs; the registry is put back as it was after.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "editor/debug/DebugCommands.h"

class DebugCommandProbe {
public:
    explicit DebugCommandProbe(std::initializer_list<char const*> names)
        : m_names(names.begin(), names.end()), m_initialized(gZBCmds.m_map == nullptr) {
        if (m_initialized)
            IntCmds::Initialize(&gZBCmds);
        Counting const probe(&m_runs);
        for (std::string const& name : m_names)
            RegisterAction(&gZBCmds, name.c_str(), probe);
    }
    ~DebugCommandProbe() {
        for (std::string const& name : m_names)
            UnregisterAction(gZBCmds.m_map, name.c_str());
        if (m_initialized)
            IntCmds::Uninitialize(&gZBCmds);
    }
    DebugCommandProbe(DebugCommandProbe const&) = delete;
    DebugCommandProbe& operator=(DebugCommandProbe const&) = delete;

    int32_t Runs() const { return m_runs.load(); }

private:
    class Counting final : public CmdAction {
    public:
        explicit Counting(std::atomic<int32_t>* runs) : m_runs(runs) {}
        MgErr DoAction(ZbVariant*, ZbVariant**) override {
            ++*m_runs;
            return mgNoErr;
        }
        CmdAction* Clone() const override { return new (std::nothrow) Counting(*this); }

    private:
        std::atomic<int32_t>* m_runs;
    };

    std::vector<std::string> m_names;
    bool const m_initialized;
    std::atomic<int32_t> m_runs{0};
};
