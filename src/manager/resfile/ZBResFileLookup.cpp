// Questions about an open resource file's map and the getting of its resources.

#include <algorithm>

#include "manager/files/FileManager.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/RsrcFormat.h"
#include "manager/resfile/ZBResFile.h"
#include "manager/text/ZbString.h"

static const char _rcsid_[] = "";

using namespace rsrc;

namespace {

// Ids RUniqueID proposes lie from gUID up to this one.
constexpr int32_t kMaxUniqueID = 0x7FFFFFF;

// Moves gUID one past old, with 128 as the lowest result: 5 gives 128 and 200 gives 201. INT32_MAX
// also restarts at 128, since adding 1 would overflow.
void AdvanceUID(int32_t old) {
    gUID = old <= 127 || old == INT32_MAX ? 128 : old + 1;
}

}  // namespace

// Finds the entry in the map and lets Deliver load its data if it is not loaded yet. The resource
// stays the file's.
MgErr ZBResFile::RGet(uint32_t type, int32_t id, Resource** out) {
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    if (!out)
        return mgArgErr;
    *out = nullptr;
    const int32_t entry = Lookup(type, id);
    return entry < 0 ? rNotFound : Deliver(entry, type, out);
}

// index counts from 1 within the type, in the order of the map's reference list.
MgErr ZBResFile::RGetInd(uint32_t type, int32_t index, Resource** out) {
    if (!out)
        return mgArgErr;
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    *out = nullptr;
    uint8_t const* map = *m_map;
    // An index below 1 skips the search and ends as rNotFound, like an unknown type.
    const int32_t t = index < 1 ? -1 : FindType(map, type);
    if (t < 0 || index > RefCount(map, t))
        return rNotFound;
    return Deliver(RefList(map, t) + kRefEntrySize * (index - 1), type, out);
}

// Gives the first entry in list order whose name matches regardless of case. If that one cannot be
// loaded the answer is rNotFound, and later matches are not tried.
MgErr ZBResFile::RGetNamed(uint32_t type, ConstPStr name, Resource** out) {
    if (!out || !name)
        return mgArgErr;
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    *out = nullptr;
    uint8_t const* map = *m_map;
    const int32_t t = FindType(map, type);
    if (t < 0)
        return rNotFound;
    const int32_t list = RefList(map, t);
    for (int32_t k = 0, n = RefCount(map, t); k < n; ++k) {
        const int32_t entry = list + kRefEntrySize * k;
        // An entry without a name gives null here and is passed over.
        uint8_t const* stored = EntryName(map, entry);
        if (stored && PStrCaseEqual(stored, name))
            return Deliver(entry, type, out) == mgNoErr ? mgNoErr : rNotFound;
    }
    return rNotFound;
}

// Reads the data as a count word followed by Pascal strings, each a length byte and its
// characters. *out points into the resource's own data, so it holds only while that data stays
// loaded and unchanged.
MgErr ZBResFile::RGetIndStringPtr(ConstPStr* out, int32_t id, int32_t index, uint32_t type) {
    if (!out)
        return mgArgErr;
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    *out = nullptr;
    Resource* r = nullptr;
    if (MgErr err = RGet(type, id, &r))
        return err;
    uint8_t const* bytes = static_cast<uint8_t const*>(r->GetData());
    const int32_t size = r->GetSize();
    // The size is tested before the count word is read, so shorter data is never read as a count.
    if (!bytes || size < 2 || index < 1 || index > GetAWord(bytes))
        return rNotFound;
    int32_t at = 2;
    // Steps over the strings before the wanted one. With "ab", "c" and "def", index 3 goes from 2
    // to 5 to 7.
    for (int32_t k = 1; k < index && at < size; ++k)
        at += 1 + bytes[at];
    // The length byte and the characters must both lie inside the data: a string of 3 at 7 needs a
    // size of at least 11.
    if (at >= size || at + 1 + bytes[at] > size)
        return rNotFound;
    *out = bytes + at;
    return mgNoErr;
}

// A type the map does not hold is no error: the count is 0.
MgErr ZBResFile::RCount(uint32_t type, int32_t* count) {
    if (!count)
        return mgArgErr;
    RsrcLock lock;
    *count = 0;
    if (!m_open)
        return rFNotOpen;
    const int32_t t = FindType(*m_map, type);
    if (t >= 0)
        *count = RefCount(*m_map, t);
    return mgNoErr;
}

MgErr ZBResFile::RCountTypes(int32_t* count) {
    if (!count)
        return mgArgErr;
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    *count = TypeCount(*m_map);
    return mgNoErr;
}

// index counts from 1, while TypeCode counts from 0.
MgErr ZBResFile::RGetIndType(uint32_t* type, int32_t index) {
    if (!type)
        return mgArgErr;
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    *type = 0;
    if (index < 1 || index > TypeCount(*m_map))
        return rNotFound;
    *type = TypeCode(*m_map, index - 1);
    return mgNoErr;
}

// Asks the map alone and loads nothing. A missing resource gives rNotFound as well as *exists 0.
MgErr ZBResFile::RExists(uint32_t type, int32_t id, int32_t* exists) {
    if (!exists)
        return mgArgErr;
    RsrcLock lock;
    *exists = 0;
    if (!m_open)
        return rFNotOpen;
    if (Lookup(type, id) < 0)
        return rNotFound;
    *exists = 1;
    return mgNoErr;
}

// Proposes the first id from gUID upward that the type does not use. Nothing is reserved: the id
// counts as taken only once a resource is added under it.
MgErr ZBResFile::RUniqueID(uint32_t type, int32_t* id) {
    if (!id)
        return mgArgErr;
    RsrcLock lock;
    *id = 0;
    if (!m_open)
        return rFNotOpen;
    uint8_t const* map = *m_map;
    if (!HoldsResources(map)) {
        *id = 128;
        return mgNoErr;
    }
    const int32_t old = gUID;
    const int32_t t = FindType(map, type);
    // With no resources of this type no id can clash, so gUID is proposed as it is.
    if (t < 0) {
        *id = old;
        AdvanceUID(old);
        return mgNoErr;
    }
    const int32_t list = RefList(map, t);
    const int32_t count = RefCount(map, t);
    int32_t insertAt = 0;
    const int32_t found = FindId(map, t, old, &insertAt);
    // Turns the offset of the entry with id old, or of the place where it would go, into an index,
    // so the walk skips the lower ids.
    int32_t k = ((found >= 0 ? found : insertAt) - list) / kRefEntrySize;
    // Relies on ids ascending in the list, so k only moves forward. With ids 128, 130, 131, 135
    // and gUID 130, the candidates 130 and 131 are taken and 132 is returned.
    for (int32_t candidate = old; candidate <= kMaxUniqueID; ++candidate) {
        while (k < count && S32(map + list + kRefEntrySize * k) < candidate)
            ++k;
        if (k >= count || S32(map + list + kRefEntrySize * k) != candidate) {
            *id = candidate;
            // Advances from old, not from the id found: in that example gUID becomes 131.
            AdvanceUID(old);
            return mgNoErr;
        }
    }
    return rNotFound;
}

// Gives the whole attribute word, the kMapChanged bit included.
MgErr ZBResFile::RGetFileAttrs(int32_t* attrs) {
    if (!attrs)
        return mgArgErr;
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    *attrs = S32(*m_map + kMAttrs);
    return mgNoErr;
}

MgErr ZBResFile::GetResourceForHandle(UHandle h, Resource** out) {
    if (!out)
        return mgArgErr;
    *out = nullptr;
    if (!m_open)
        return rFNotOpen;
    if (!h)
        return rNotFound;
    uint32_t type = 0;
    int32_t entry = 0;
    // A cache hit counts only if the entry still holds the same resource.
    if (m_cache.FindHandle(h, m_map, &type, &entry) && Loaded(entry) == m_cache.Key()) {
        *out = m_cache.Key();
        return mgNoErr;
    }
    // Searches loaded resources only, as no others have a handle to compare; null places are freed
    // slots.
    auto it = std::find_if(m_slots.begin(), m_slots.end(), [h](ZBResource* r) { return r && r->ContainsHandle(h); });
    if (it == m_slots.end())
        return rNotFound;
    *out = *it;
    return mgNoErr;
}

MgErr ZBResFile::RGetModDate(Path_t** p, uint32_t* date, int32_t* readOnly) {
    RsrcLock lock;
    if (!m_open)
        return rFNotOpen;
    if (!date) {
        DebugStream("manager/zbresfile", __LINE__, _rcsid_, kDWarn) << "ZBResFile::RGetModDate modDate is NULL";
        return mgArgErr;
    }
    // An image or a file living only in memory has no date: it reports 0 and read-only. readOnly
    // may be null here.
    if (!m_io->HasFile()) {
        *date = 0;
        if (readOnly)
            *readOnly = 1;
        return mgNoErr;
    }
    return FGetModDate(p, m_io->GetFile(), date, readOnly);
}
