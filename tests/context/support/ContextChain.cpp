#include "context/support/ContextChain.h"

#include "context/app/ZBContextBinding.h"
#include "context/support/ContextTestSupport.h"

ContextChain::ContextChain(std::unique_ptr<TestTarget> owned, std::string const& contextName,
                           std::string const& systemName) {
    target = owned.get();
    system = new ZBSystem(nullptr, PStrOf(systemName).data(), nullptr);
    system->AddRef();
    ZBTargetHolder holder(owned.release(), ReleaseZBTarget);
    node = new CompNode(system, PStrOf("localhost").data(), holder, nullptr);
    node->AddRef();
    process = new ZBProcess(node, PStrOf("Zembrol").data(), nullptr);
    process->AddRef();
    context = AddContext(contextName);
}

ZBContext* ContextChain::AddContext(std::string const& name, CfgAccess* cfg, uint32_t conceptionFlags) {
    ZBContextBindingHolder binding(new LocalHostBinding(cfg));
    auto* made = new ZBContext(process, PStrOf(name).data(), binding, conceptionFlags, 0, cfg);
    made->AddRef();
    m_contexts.push_back(made);
    return made;
}

void ContextChain::CloseContext(ZBContext* context) {
    if (ZBContextIsValid(context))
        context->ReleaseRef();
    ZBContext::ProcessDelayedUnInits();
}

void ContextChain::Close() {
    for (auto it = m_contexts.rbegin(); it != m_contexts.rend(); ++it)
        CloseContext(*it);
    m_contexts.clear();
    context = nullptr;
    CloseCompNodeObj(&node);
    CloseZBProcessObj(&process);
    CloseZBSystemObj(&system);
}
