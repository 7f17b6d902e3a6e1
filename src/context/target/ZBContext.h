// The application context as targets and execution behaviours use it so
// far: a name and the target it runs on. The context hierarchy replaces it
// with the full context.
#pragma once

class ZBTarget;

class ZBContext {
public:
    // The name is a Pascal string (null: empty); the target is not counted.
    ZBContext(unsigned char const* name, ZBTarget* target);
    ZBContext(ZBContext const&) = delete;
    ZBContext& operator=(ZBContext const&) = delete;

    unsigned char const* GetName() const { return m_name; }
    ZBTarget* GetZBTarget() const { return m_target; }

private:
    unsigned char m_name[256] = {};
    ZBTarget* m_target;
};

// The private editor context that targets answer as their scratch context;
// null until the context start-up makes it.
extern ZBContext* gEditorZBContext;
