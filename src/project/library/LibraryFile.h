// Library files: the XML text of a library document, optionally followed by
// a 39-byte signature trailer "<?sig " + 32 hex digits + ">", then any run
// of CR and LF. The trailer holds the MD5 of the text before it with every
// CR and LF removed.
//
// The trailer is an unkeyed digest: it detects accidental damage and line-end
// conversions only. Anyone can recompute it, so it proves nothing about who
// wrote the file and must never be treated as authenticity.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/files/FileManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/MD5.h"
#include "project/document/ProjectInterfaces.h"

class LinkIdentity;
class LoadState;
class XMLFileLocator;
class ZBContext;

inline constexpr MgErr kLibrarySignatureErr = 89;
inline constexpr MgErr kLibraryDataErr = 74;
inline constexpr MgErr kLibraryShortReadErr = 4;
inline constexpr std::size_t kLibraryTrailerSize = 39;

// Files above this size are refused with 4 before they are read; a limit
// is kept up to INT32_MAX, above which no file is read anyway.
inline constexpr uint64_t kDefaultLibraryFileSizeLimit = 64u * 1024u * 1024u;
uint64_t LibraryFileSizeLimit();
void SetLibraryFileSizeLimit(uint64_t bytes);

// The file operations a whole-file read uses; tests hand in their own.
struct LibraryFileOps {
    MgErr (*getEOF)(File fd, int64_t* size);
    MgErr (*read)(File fd, int32_t count, int32_t* actual, void* buf);
};
LibraryFileOps const& DefaultLibraryFileOps();

// The open file from its start to its end into a new pointer block (freed
// by the caller with DSDisposePtr): 0; 4 for a short read or a file above
// the size limit; 2 without memory; the file manager's error. *data is
// left unchanged on failure.
MgErr ReadEntireFile(File fd, unsigned char** data, std::size_t* size);
MgErr ReadEntireFile(LibraryFileOps const& ops, File fd, unsigned char** data, std::size_t* size);

// Locates (through locator, or an XML-file locator of its own), reads and
// parses the library file of the identity, which takes the located path.
// 7 for any locate failure; else as ReadEntireFile and ParseLibraryText.
MgErr ReadLibraryFile(LinkIdentity& id, LoadState* ls, XMLFileLocator* locator, IzbProjectData** document,
                      IzbProjectDataItem** root, MD5Digest* digest);

// The same from text in memory. On success *document and *root hold one
// reference each for the caller; on failure both are null. The digest of
// the text is computed whether or not there is a trailer.
MgErr ParseLibraryText(LinkIdentity& id, unsigned char const* text, std::size_t size, IzbProjectData** document,
                       IzbProjectDataItem** root, MD5Digest* digest);

// Holds the references the two readers above hand the caller.
struct LibraryDocumentHold {
    LibraryDocumentHold() = default;
    LibraryDocumentHold(LibraryDocumentHold const&) = delete;
    LibraryDocumentHold& operator=(LibraryDocumentHold const&) = delete;
    ~LibraryDocumentHold() {
        if (root)
            root->Release();
        if (document)
            document->Release();
    }
    IzbProjectData* document = nullptr;
    IzbProjectDataItem* root = nullptr;
};

// Exactly 32 digits, two hex digits a byte: 0, else 89.
MgErr ParseSignatureDigest(MD5Digest* digest, unsigned char const* digits, std::size_t count);
// The MD5 of the text with every CR and LF left out.
MgErr ComputeLibraryDigest(MD5Digest* digest, unsigned char const* text, std::size_t size);
// A library is password-protected when "QL.Lib.Locked" is present and its
// value is no leading part of "locked". Protected without a trailer, or
// unprotected with one: 89.
MgErr CheckLibrarySignaturePolicy(IzbProjectDataItem* root, bool hasTrailer, ZBContext* context);
// The identity's name becomes the segments of "QL.Lib.ContainingLib" (split
// at ':') followed by its simple name, or the simple name alone.
MgErr ApplyContainingLibName(LinkIdentity& id, IzbProjectDataItem* root);
