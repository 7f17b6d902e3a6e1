// The linker's managers of object families, as far as the object managers
// make and hold them: a counted entity that the linker fills in.
#pragma once

#include "objmgr/core/OMRefType.h"

class OMLinkerMgr : public IOMRefType {
protected:
    ~OMLinkerMgr() override = default;
};

// The linker manager of automation classes; nothing here makes one.
class OMAutoLinkerMgr final : public OMLinkerMgr {};
// The linker manager of the built-in engine objects.
class OMZBObjLinkerMgr final : public OMLinkerMgr {};
// The linker manager of .NET classes; nothing here makes one.
class OMDotNetLinkerMgr final : public OMLinkerMgr {};
