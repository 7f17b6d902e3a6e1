// The fixture generator: the table of generated files, their writing into
// a folder and the listing of a file's resources through the engine's own
// resource-file reader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "FixBytes.h"
#include "manager/report/MgErr.h"

struct FixtureDef {
    char const* name;  // relative to the fixture folder ("bad/..." for the negative files)
    MgErr (*build)(FixBytes* out);
};

std::span<FixtureDef const> FixtureDefs();
// Null when no fixture has the name.
FixtureDef const* FindFixture(std::string const& name);

struct FixVIDesc;
// The VIs whose blobs compile against a layout header: <prefix>Layout.h.
struct FixLayoutDef {
    char const* prefix;
    FixVIDesc (*describe)();
};
std::span<FixLayoutDef const> FixLayoutDefs();
// Writes every layout header into the folder.
MgErr WriteLayoutHeaders(std::filesystem::path const& dir, std::string* failure);

// What the writers need: the memory zone, the descriptor families, the
// built-in type table and the resource manager; never the engine's start-up.
MgErr FixGenStart();

// Builds the named fixtures (all for an empty list) into the folder; the
// first failure is named in *failure.
MgErr WriteFixtures(std::filesystem::path const& dir, std::vector<std::string> const& names, std::string* failure);

struct FixResInfo {
    uint32_t type;
    int32_t id;
    int32_t size;
    std::string sha256;
};
// The resources of a resource-file image (its block may follow other bytes),
// by type in map order and by id.
MgErr FixListResources(FixBytes const& image, std::vector<FixResInfo>* out);
// The bytes of one resource of the image.
MgErr FixResourceBytes(FixBytes const& image, uint32_t type, int32_t id, FixBytes* out);
