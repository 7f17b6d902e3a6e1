// Reader and writer objects over one resource file or chain, for engine code that does not work
// with refnums: typed getters for raw resources, strings, string lists, long-string lists and
// paths, and adding, replacing, removing and writing resources.
//
// Resource layouts (big-endian; indexes from 1):
//   "STR "  a Pascal string; the text's length is the resource's size - 1
//   "STR#"  int16 count, then the Pascal strings back to back
//   long-string list (the engine uses "LST#")  int32 count, then entries of an int32 length L,
//           L bytes and padding to 4
//   path    one "PTH0" record
//   "PTH#"  int32 count, then "PTH0" records, each padded to 4
//
// A reader lives on the stack of one task. On every failure the outputs are empty strings, null
// handles or null paths.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/resfile/ResChain.h"
#include "manager/resfile/ResFileMap.h"
#include "manager/text/ZbString.h"

inline constexpr uint32_t kRsrcTypeSTR = 0x53545220;   // "STR "
inline constexpr uint32_t kRsrcTypeSTRs = 0x53545223;  // "STR#"
inline constexpr uint32_t kRsrcTypeLSTs = 0x4C535423;  // "LST#"
inline constexpr uint32_t kRsrcTypePTHs = 0x50544823;  // "PTH#"

class RFReader {
public:
    // Unbound: every getter gives 15.
    RFReader();
    // Bound to the object, which stays the caller's.
    explicit RFReader(ResChain* object);
    // Bound to the object of a refnum of either kind (its cookie as a number), or to
    // gNULLResFile when it names nothing.
    explicit RFReader(int32_t refnum);
    // Closes what it opened itself and ends the refnum it registered.
    virtual ~RFReader();
    RFReader(RFReader const&) = delete;
    RFReader& operator=(RFReader const&) = delete;

    // Opens the resource file and binds the reader to it; the reader then owns it.
    MgErr Open(Path_t** path, uint32_t permission, uint32_t* type, uint32_t* creator);
    // Closes the object and unbinds; an object the reader opened itself is also deleted. 7 when
    // unbound.
    MgErr Close();
    // The resource's bytes, which stay loaded; either output optional.
    MgErr Get(uint32_t type, int32_t id, void const** data, int32_t* size);
    // The resource's data handle, which becomes the caller's.
    MgErr GetHandle(uint32_t type, int32_t id, UHandle* h);
    MgErr GetNamed(uint32_t type, ConstPStr name, void const** data, int32_t* size);
    MgErr GetNamedHandle(uint32_t type, ConstPStr name, UHandle* h);
    // The bound object; an unbound reader is reported at level 4.
    ResChain* GetFile();
    // Into a 256-byte buffer.
    MgErr GetString(int32_t id, PStr out);
    MgErr GetStringHandle(int32_t id, UHandle* h);
    MgErr GetIndString(PStr out, int32_t id, int32_t index);
    MgErr GetIndLString(LStrHandle* out, int32_t id, int32_t index, uint32_t type);
    MgErr GetPath(uint32_t type, int32_t id, Path_t*** out);
    MgErr GetIndPath(Path_t*** out, int32_t id, int32_t index);

    // A refnum for the bound object, registered on the first call (lookup-only) and valid while
    // the reader lives; null when unbound.
    virtual RsrcFile_t* MapToObsoleteRsrcFile();

protected:
    // The bytes of a resource found by ask, under gRsrcRights.
    template <typename Ask>
    MgErr Fetch(Ask ask, void const** data, int32_t* size);
    template <typename Ask>
    MgErr TakeHandle(Ask ask, UHandle* h);
    void Unregister();

    int32_t m_owns = 0;
    ResChain* m_object = nullptr;
    RsrcFile_t* m_refnum = nullptr;
};

class RFReadWrite : public RFReader {
public:
    RFReadWrite() = default;
    explicit RFReadWrite(ResFile* file);
    // Bound to the file of a refnum of kind file, or to gNULLResFile.
    explicit RFReadWrite(int32_t refnum);

    // A new empty resource file; needs no bound file.
    static MgErr Create(Path_t** path, int32_t replace, uint32_t creator, uint32_t type, int32_t permissions);
    MgErr AddPtr(void const* data, int32_t size, uint32_t type, int32_t id, ConstPStr name);
    // take nonzero: the file takes the handle; 0: the file copies its bytes.
    MgErr AddFromHandle(UHandle h, int32_t take, uint32_t type, int32_t id, ConstPStr name);
    MgErr ReplaceFromHandle(UHandle h, int32_t take, uint32_t type, int32_t id, ConstPStr name);
    // A resource that is not there counts as removed.
    MgErr Remove(uint32_t type, int32_t id);
    MgErr Update();
    // The bound file; an unbound writer is reported at level 4.
    ResFile* GetFile();

    // Registered as a file.
    RsrcFile_t* MapToObsoleteRsrcFile() override;
};

// A refnum as the number the reader constructors take, and back.
inline int32_t RsrcRefnumValue(RsrcFile_t* refnum) {
    return int32_t(RsrcRefnumCookie(refnum));
}
