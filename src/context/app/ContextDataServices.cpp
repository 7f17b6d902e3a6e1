/*
 * Answers the data operations' question about float precision from a context's configuration.
 */
#include "context/app/ContextDataServices.h"

#include "context/app/UnknownContext.h"
#include "context/app/ZBContext.h"
#include "data/core/FloatPrecision.h"

namespace {

constexpr int32_t kExtendedPrecision = 2;

}  // namespace

int32_t ContextLargestFloatPrecision(ZBContext* context) {
    // gUnknownZBContext points to a pointer, so either level may be null.
    if (!context && gUnknownZBContext)
        context = *gUnknownZBContext;
    return context ? context->Config().GetDefPrecision() : kExtendedPrecision;
}

void InstallContextDataServices() {
    SetContextFloatPrecision(ContextLargestFloatPrecision);
}
