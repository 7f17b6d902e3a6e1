#include "context/target/ContextLink.h"

ZBContext* gEditorZBContext = nullptr;

ContextLink& GetContextLink() {
    static ContextLink link;
    return link;
}

unsigned char const* ZBContextName(ZBContext const* context) {
    static const unsigned char kNoName[1] = {0};
    auto const name = GetContextLink().name;
    return context && name ? name(context) : kNoName;
}

ZBTarget* ZBContextTarget(ZBContext const* context) {
    auto const target = GetContextLink().target;
    return context && target ? target(context) : nullptr;
}
