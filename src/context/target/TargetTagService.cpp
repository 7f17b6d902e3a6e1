#include "context/target/TargetTagService.h"

#include "manager/report/HookCensus.h"

namespace {

HookSlot<TargetTagServiceFactory> s_factory{"context.InstallTargetTagServiceFactory"};

}  // namespace

void InstallTargetTagServiceFactory(TargetTagServiceFactory factory) {
    s_factory.store(factory);
}

TargetTagService* NewTargetTagService() {
    TargetTagServiceFactory const factory = s_factory.load();
    return factory ? factory() : new TargetTagService;
}
