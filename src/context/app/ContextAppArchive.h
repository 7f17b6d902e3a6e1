// The archive of the built application a context runs from.
#pragma once

class ZBContext;
struct RsrcFile_t;

// The context's open application archive, or null when it runs none.
RsrcFile_t* ContextAppArchive(ZBContext const* context);
