// A resource file assembled in memory with the engine's resource-file
// writer: resources are added in the order given (the engine's writers add
// theirs through the refnum) and the image comes out in the engine's own
// layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FixBytes.h"
#include "manager/report/MgErr.h"

struct RsrcFile_t;

struct FixResource {
    uint32_t type;
    int32_t id;
    FixBytes bytes;
};

inline constexpr uint32_t kFixCreator = FixCode("ZBRT");

class FixResFile {
public:
    explicit FixResFile(uint32_t fileType);
    ~FixResFile();
    FixResFile(FixResFile const&) = delete;
    FixResFile& operator=(FixResFile const&) = delete;

    // The error of making the file, then of the first add that failed.
    MgErr Error() const { return m_err; }
    RsrcFile_t* Refnum() const { return m_file; }
    // Adds the resource unless an earlier step failed; an engine writer's
    // result is folded in through Note.
    FixResFile& Add(uint32_t type, int32_t id, FixBytes const& bytes);
    FixResFile& Note(MgErr err);
    MgErr Image(FixBytes* image);

private:
    RsrcFile_t* m_file = nullptr;
    MgErr m_err = mgNoErr;
};

// The image of a resource file of the type holding the resources.
MgErr FixResFileImage(uint32_t fileType, std::vector<FixResource> const& resources, FixBytes* image);
