// A hierarchy for the tests: a system, a machine node with a target, a
// process and one context bound to the local host, released in reverse on
// Close (or destruction).
#pragma once

#include <memory>
#include <string>

#include "context/app/ZBContext.h"
#include "context/app/ZBHierarchy.h"
#include "context/support/TargetTestSupport.h"

class ContextChain {
public:
    explicit ContextChain(std::unique_ptr<TestTarget> target, std::string const& context = "Main Application Instance",
                          std::string const& system = "Default ZBSystem");
    ~ContextChain() { Close(); }
    ContextChain(ContextChain const&) = delete;
    ContextChain& operator=(ContextChain const&) = delete;

    // A further context of the process with the conception flags, with one
    // reference held by the chain.
    ZBContext* AddContext(std::string const& name, CfgAccess* cfg = nullptr, uint32_t conceptionFlags = 0);
    // Releases the context and runs the delayed uninitialisation.
    static void CloseContext(ZBContext* context);
    void Close();

    TestTarget* target = nullptr;
    ZBSystem* system = nullptr;
    CompNode* node = nullptr;
    ZBProcess* process = nullptr;
    ZBContext* context = nullptr;

private:
    std::vector<ZBContext*> m_contexts;
};
