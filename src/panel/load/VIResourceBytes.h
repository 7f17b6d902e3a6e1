// One resource of a VI file copied out for a read, and the VI files that the
// readers open themselves. Every read at an offset is checked against the
// resource's size: a resource too short for what is asked gives 74.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

struct RsrcFile_t;

// A resource too short for its layout.
inline constexpr MgErr kShortResourceErr = 74;
// A missing resource.
inline constexpr MgErr kNoResourceErr = 15;
// The id of a VI's own resources in a file that holds one VI.
inline constexpr int32_t kVIResId = 0;

class ResourceBytes {
public:
    // The bytes of the resource; the resource manager's error (15 when it is
    // not there) leaves the object empty.
    MgErr Get(RsrcFile_t* file, uint32_t type, int32_t id);
    // The same by name; *id (when given) receives the resource's id.
    MgErr GetNamed(RsrcFile_t* file, uint32_t type, unsigned char const* name, int32_t* id = nullptr);

    uint8_t const* Data() const { return m_bytes.data(); }
    uint32_t Size() const { return static_cast<uint32_t>(m_bytes.size()); }
    bool Holds(uint32_t at, uint32_t n) const { return at <= Size() && n <= Size() - at; }
    // 0, or 74 when the n bytes at the offset are not all there.
    MgErr Copy(uint32_t at, uint32_t n, void* out) const;
    MgErr U32At(uint32_t at, uint32_t* out) const;
    MgErr I32At(uint32_t at, int32_t* out) const;
    // The Pascal string at the offset (room for 256 bytes); 74 when its
    // length byte or its text is past the end.
    MgErr PStrAt(uint32_t at, unsigned char* out) const;

private:
    MgErr Take(MgErr err, void* handle);

    std::vector<uint8_t> m_bytes;
};

// A VI file opened read-only for one read and closed with the object.
class OpenedVIFile {
public:
    OpenedVIFile() = default;
    ~OpenedVIFile() { Close(); }
    OpenedVIFile(OpenedVIFile const&) = delete;
    OpenedVIFile& operator=(OpenedVIFile const&) = delete;

    // The file at the path, a member of an archive named by the path (its
    // folder the archive) or, for a file that is itself an archive, the
    // member the opening names; a member's archive stays open with it. The
    // opening's error (7 for nothing there).
    MgErr Open(Path_t** path);
    // Takes over a file opened elsewhere.
    void Adopt(RsrcFile_t* file) {
        Close();
        m_file = file;
    }
    void Close();

    RsrcFile_t* File() const { return m_file; }
    // The archive whose member File() is; null for a file of its own.
    RsrcFile_t* Archive() const { return m_archive; }

private:
    RsrcFile_t* m_file = nullptr;
    RsrcFile_t* m_archive = nullptr;
};
