#include "context/support/TargetTestSupport.h"

#include <vector>

#include "context/support/ContextTestSupport.h"

int TestTarget::s_destroyed = 0;

std::unique_ptr<TestTarget> NewTarget(std::string const& className, std::string const& url, CfgAccess* cfg) {
    OwnedLStr name = LStrOf(className);
    std::vector<unsigned char> u = PStrOf(url);
    return std::make_unique<TestTarget>(name.get(), u.data(), cfg, nullptr, nullptr);
}

