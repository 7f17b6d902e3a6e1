// The local application object of a context, as far as the context uses it:
// the application references handed out for the context. The VI server
// builds the application-reference cookie and its properties on it. When
// the last application reference goes, the context is purged.
#pragma once

#include <cstdint>

class ZBContext;

class ThisApp {
public:
    explicit ThisApp(ZBContext* context) : m_context(context) {}
    ThisApp(ThisApp const&) = delete;
    ThisApp& operator=(ThisApp const&) = delete;

    ZBContext* GetContext() const { return m_context; }
    int32_t AppRefCount() const { return m_appRefCount; }
    int32_t AddAppRef() { return ++m_appRefCount; }
    // Does not go below 0; at 0 DieIfUnreferenced.
    int32_t ReleaseAppRef();
    // Purges the context when no application reference is left.
    void DieIfUnreferenced();

private:
    ZBContext* m_context;
    int32_t m_appRefCount = 0;
};
