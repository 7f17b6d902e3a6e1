#include "context/target/TargetTagService.h"

namespace {

TargetTagServiceFactory s_factory = nullptr;

}  // namespace

void InstallTargetTagServiceFactory(TargetTagServiceFactory factory) {
    s_factory = factory;
}

TargetTagService* NewTargetTagService() {
    return s_factory ? s_factory() : new TargetTagService;
}
