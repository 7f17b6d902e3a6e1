// What targets and execution behaviours read of an application context: its
// name and its target. The context layer above installs the link when its
// contexts are built in; until then a context reads as nameless and without
// a target.
#pragma once

class ZBContext;
class ZBTarget;

struct ContextLink {
    unsigned char const* (*name)(ZBContext const* context) = nullptr;
    ZBTarget* (*target)(ZBContext const* context) = nullptr;
    // Told when a target is uninitialised, so that nothing above keeps it.
    void (*targetGone)(ZBTarget const* target) = nullptr;
};

ContextLink& GetContextLink();

// The context's name (a Pascal string; empty for null or without the link).
unsigned char const* ZBContextName(ZBContext const* context);
// The context's target (null for null or without the link).
ZBTarget* ZBContextTarget(ZBContext const* context);

// The private editor context that targets answer as their scratch context;
// null until the context start-up makes it.
extern ZBContext* gEditorZBContext;
