#include "context/target/ZBContext.h"

#include "manager/text/ZbString.h"

ZBContext* gEditorZBContext = nullptr;

ZBContext::ZBContext(unsigned char const* name, ZBTarget* target) : m_target(target) {
    if (name)
        PStrCpy(m_name, name);
}
