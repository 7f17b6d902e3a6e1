// What the script-node tests share: the test script server placed in the
// resource folder's "script" folder with its controls reset, the engine's
// texts of the node's codes, and run-time tables of the node.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "data/viflex/VRQBridgeHooks.h"
#include "diagram/nodes/ScriptNode.h"
#include "diagram/nodes/ScriptServer.h"
#include "manager/app/ExternalCode.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "server/remote/RTResourceLibrary.h"

namespace script_test {

inline constexpr char kServer[] = "zbtestscript.so";
inline constexpr char kPlainServer[] = "zbtestplain.so";

// The test server under a name of the "script" folder, and its controls.
class PlacedServer {
public:
    PlacedServer(char const* hostLibrary, char const* name) : m_copy(hostLibrary, std::string("script/") + name) {
        EXPECT_TRUE(m_copy.Placed()) << name;
        EXPECT_EQ(LoadExternalLibrary(m_copy.EnginePath().c_str(), &m_library, nullptr, 0), mgNoErr);
        Control<void (*)()>("TestScriptReset")();
    }
    ~PlacedServer() { UnloadExternalLibrary(m_library); }
    PlacedServer(PlacedServer const&) = delete;
    PlacedServer& operator=(PlacedServer const&) = delete;

    template <class Fn>
    Fn Control(char const* name) const {
        void* entry = nullptr;
        EXPECT_EQ(FindExternalSymbol(name, &m_library, &entry), mgNoErr) << name;
        return reinterpret_cast<Fn>(entry);
    }
    std::string Log() const { return Control<char const* (*)()>("TestScriptLog")(); }
    void Answer(int32_t setData, int32_t getData, int32_t setScript, int32_t execute, int32_t word1 = 1,
                int32_t word2 = 1, int32_t output = 0) const {
        Control<void (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>("TestScriptAnswer")(
            setData, getData, setScript, execute, word1, word2, output);
    }
    // Mode 1 copies the text into the engine's buffer on a failure; mode 2
    // fills the whole buffer without an end.
    void Text(int32_t mode, char const* text = "") const {
        Control<void (*)(int32_t, char const*)>("TestScriptText")(mode, text);
    }

private:
    rtlib::ResourceFolderCopy m_copy;
    MODULE_ID m_library = nullptr;
};

// The engine's texts of the node's codes, as the error-code files would give them.
inline int32_t EngineTexts(MgErr code, LStrHandle* text) {
    char const* found = nullptr;
    switch (code) {
    case kScriptNoInstanceErr: found = "no instance %s"; break;
    case kScriptInputErr: found = "input %d refused"; break;
    case kScriptOutputErr: found = "output %d refused"; break;
    case kScriptSetScriptErr: found = "script refused %d"; break;
    case kScriptExecuteErr: found = "failed %d %d: %s"; break;
    case kScriptNoServerErr: found = "no server in %s"; break;
    case kScriptExecuteZeroErr: found = "zero: %s"; break;
    default: return 0;
    }
    *text = nullptr;
    return LStrFromPtr(text, static_cast<int32_t>(std::strlen(found)),
                       reinterpret_cast<unsigned char const*>(found)) == mgNoErr;
}

inline void InstallEngineTexts() {
    SetVRQBridgeHooks(VRQBridgeHooks{EngineTexts, nullptr});
}

// A node's table with its variables, pointer-aligned.
class ScriptTable {
public:
    explicit ScriptTable(std::vector<ScriptVariable> const& vars, int32_t scriptOffset = 0)
        : m_words((offsetof(ScriptRunTable, vars) + sizeof(ScriptVariable) * (vars.size() + 1)) / sizeof(uint64_t) +
                  1) {
        ScriptRunTable* t = get();
        t->magic = kScriptTableMagic;
        t->scriptOffset = scriptOffset;
        t->count = static_cast<int32_t>(vars.size());
        if (!vars.empty())
            std::memcpy(t->vars, vars.data(), vars.size() * sizeof(ScriptVariable));
    }
    ScriptRunTable* get() { return reinterpret_cast<ScriptRunTable*>(m_words.data()); }
    ScriptRunTable* operator->() { return get(); }

private:
    std::vector<uint64_t> m_words;
};

// An error cluster whose source goes with it.
struct OwnedCluster {
    ErrorIOClust c{};
    ~OwnedCluster() { DSDisposeHandle(reinterpret_cast<UHandle>(c.source)); }
    std::string Source() const {
        return c.source && *c.source ? std::string(reinterpret_cast<char const*>((*c.source)->str),
                                                   static_cast<size_t>((*c.source)->cnt))
                                     : std::string();
    }
};

}  // namespace script_test
