// Targets for the tests of the context layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "context/target/ZBTarget.h"

class TargetExecBehavior;

// A target of a given kind whose command entry tests may call; each
// destruction is counted.
class TestTarget : public ZBTarget {
public:
    using ZBTarget::CallCommand;
    using ZBTarget::ZBTarget;
    ~TestTarget() override { ++s_destroyed; }

    int32_t GetTargetKind() const override { return kind; }
    TargetExecBehavior* IExecSubSystem(ZBContext*, int32_t, ZBContextBinding*) override { return nullptr; }
    int32_t CanTargetAppBeCalledFromProxyVI(ZBContext*) override { return 0; }

    int32_t kind = 1;
    static int s_destroyed;
};

// A target of class name and URL.
std::unique_ptr<TestTarget> NewTarget(std::string const& className, std::string const& url,
                                      CfgAccess* cfg = nullptr);
