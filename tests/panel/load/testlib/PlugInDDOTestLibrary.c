/* A plug-in display object library for the binding tests: "BindDDO" checks
 * what the engine hands it and gives the code entry point; "FailingBind"
 * refuses with 42. */
#include <stdint.h>
#include <string.h>

static int32_t gBinds;

static int32_t DDOCode(uintptr_t a8, void* ds, uintptr_t a2, uintptr_t a3, uintptr_t a4, uintptr_t a5, uintptr_t a9) {
    if (!ds)
        return -1;
    return (int32_t)(a8 + 2 * a2 + 3 * a3 + 5 * a4 + 7 * a5 + 11 * a9);
}

int32_t BindDDO(char const* application, uint32_t version, int32_t reserved, void** codeEntry, int32_t size) {
    ++gBinds;
    if (strcmp(application, "Zembrol") != 0 || version != 0x08208002u || reserved != 0 ||
        size != (int32_t)sizeof(void*))
        return 1;
    *codeEntry = (void*)&DDOCode;
    return 0;
}

int32_t FailingBind(char const* application, uint32_t version, int32_t reserved, void** codeEntry, int32_t size) {
    (void)application;
    (void)version;
    (void)reserved;
    (void)codeEntry;
    (void)size;
    ++gBinds;
    return 42;
}

int32_t PlugInDDOTestBinds(void) {
    return gBinds;
}
