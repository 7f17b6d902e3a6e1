// The flattened form of a link identity. Above version 0x08002107: the names
// as an int32 count and Pascal strings between a 4-byte and a 2-byte
// alignment, then the path record. Up to that version: one long string whose
// text holds the names as Pascal strings ended by an empty one, then the
// path record. The path is stored relative to a base identity's path or as
// a pseudo path.
#include <cstdint>
#include <cstring>
#include <new>

#include "context/app/ZBContext.h"
#include "context/dirchain/DirChain.h"
#include "context/target/ZBTarget.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/format/ZBExcept.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "vi/LinkIdentity.h"
#include "vi/LinkNameSegments.h"

static const char _rcsid_[] = "";

namespace {

char const kFile[] = "linker/LinkIdentity";

// The last version of the long-string layout.
constexpr uint32_t kLongStringNamesVersion = 0x08002107;

DirChain* LibChainOf(ZBContext const* context) {
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    return target ? target->TargetLibChain() : nullptr;
}

// The path for storage: a leading folder of the chain's replaced by its
// marker, else relative to the base when both are absolute, else as it is.
MgErr EncodeForStorage(Path_t** path, Path_t** base, DirChain* chain, AutoPath& out) {
    *out.Var() = path;
    if (FPathToPath(out.Var()) != mgNoErr) {
        *out.Var() = nullptr;
        return mFullErr;
    }
    if (chain) {
        if (chain->EncodePathToPseudoPath(path, out.Get(), 1) != mgNoErr)
            return mFullErr;
        if (FPathCmp(out.Get(), path) != 0)
            return mgNoErr;
    }
    if (FIsAbsPath(base) && FIsAbsPath(path) && FRelPath(base, path, out.Get()) != mgNoErr)
        return mFullErr;
    return mgNoErr;
}

// A relative path joined to the base's path, in place; others stay.
MgErr MakeAbsolute(AutoPath& path, Path_t** base) {
    if (!FIsAPathOfType(path.Get(), fRelPath) || !FIsAPath(base))
        return mgNoErr;
    return FAddPath(base, path.Get(), path.Get());
}

// The bytes the reader's buffer still holds; -1 when it cannot tell.
int64_t Remaining(ZBDataReader* reader) {
    InputBuf* const buffer = reader->GetBuffer();
    int32_t const size = buffer ? buffer->GetSize() : -1;
    return size < 0 ? -1 : int64_t(size) - int64_t(buffer->GetBytesRead());
}

MgErr ReadCountedNames(ZBDataReader* reader, CPStrList* names) {
    reader->Align(4);
    int32_t const count = reader->ReadI32();
    if (MgErr const err = reader->GetError())
        return err;
    int64_t const left = Remaining(reader);
    if (count < 0)
        return mgArgErr;
    // Every name takes at least its length byte.
    if (left >= 0 && count > left)
        return fEOF;
    SegmentListBuilder segments;
    unsigned char name[256];
    for (int32_t i = 0; i < count; ++i) {
        reader->ReadPStr(name, 1);
        if (MgErr const err = reader->GetError())
            return err;
        segments.Append(name + 1, name[0]);
    }
    return segments.StoreInto(names);
}

MgErr ReadLongStringNames(ZBDataReader* reader, CPStrList* names) {
    LStrHandle const text = reader->ReadLStr();
    MgErr err = reader->GetError();
    SegmentListBuilder segments;
    if (!err && text) {
        auto const length = std::size_t((*text)->cnt);
        unsigned char const* const s = (*text)->str;
        for (std::size_t at = 0; at < length && s[at] != 0; at += 1 + s[at]) {
            if (at + 1 + s[at] > length) {
                err = mgArgErr;
                break;
            }
            segments.Append(s + at + 1, s[at]);
        }
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return err ? err : segments.StoreInto(names);
}

MgErr WriteLongStringNames(ZBDataWriter* writer, CPStrList const& names) {
    std::size_t length = 1;
    ForEachSegment(names, [&](ConstPStr s) { length += 1 + s[0]; });
    if (length > std::size_t(INT32_MAX) - sizeof(int32_t))
        return mFullErr;
    UPtr const block = DSNewPClr(uint32_t(sizeof(int32_t) + length));
    if (!block)
        return mFullErr;
    auto* const text = reinterpret_cast<LStr*>(block);
    text->cnt = int32_t(length);
    unsigned char* at = text->str;
    ForEachSegment(names, [&](ConstPStr s) {
        std::memcpy(at, s, 1u + s[0]);
        at += 1 + s[0];
    });
    writer->WriteLStr(text);
    DSDisposePtr(block);
    return mgNoErr;
}

}  // namespace

MgErr LinkIdentity::Flatten(ZBDataWriter* writer, LinkIdentity const* base) const {
    AutoPath stored;
    if (Path_t** const path = GetPath())
        if (EncodeForStorage(path, base ? base->GetPath() : nullptr, LibChainOf(GetContext()), stored) != mgNoErr)
            return mFullErr;
    if (writer->GetVersion() <= kLongStringNamesVersion) {
        if (MgErr const err = WriteLongStringNames(writer, GetName()))
            return err;
    } else {
        writer->Align(4);
        GetName().Flatten(writer);
        writer->Align(2);
    }
    writer->WritePath(stored.Get());
    return writer->GetError();
}

LinkIdentity::LinkIdentity(MgErr* errOut, ZBDataReader* reader, LinkIdentity const* relativeTo,
                           ZBContext* context) {
    MgErr err = mgNoErr;
    CPStrList names;
    AutoPath path;
    if (!context && !relativeTo) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Do not pass NULL for both context & relativeTo";
        err = bogusError;
    } else if (!reader) {
        err = mgArgErr;
    } else if (reader->GetVersion() > kLongStringNamesVersion) {
        err = ReadCountedNames(reader, &names);
        if (!err) {
            reader->Align(2);
            *path.Var() = reader->ReadPath();
        }
    } else {
        err = ReadLongStringNames(reader, &names);
        if (!err)
            *path.Var() = reader->ReadPath();
        if (!err)
            err = reader->GetError();
        if (!err && relativeTo)
            err = MakeAbsolute(path, relativeTo->GetPath());
    }
    if (!err)
        err = reader->GetError();
    if (!err) {
        try {
            Init(names, context ? context : relativeTo->GetContext(), path.Get(), kArchiveUnknown);
        } catch (ZBExcept const&) {
            m_instance = nullptr;
        } catch (std::bad_alloc const&) {
            m_instance = nullptr;
        }
        if (!m_instance)
            err = mFullErr;
    }
    if (errOut)
        *errOut = err;
    else if (err)
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "Error in LinkIdentity unflatten constructor = " << err;
}
