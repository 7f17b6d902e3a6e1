#include "editor/shell/TagDataTable.h"

#include <new>
#include <utility>

#include "data/core/StringCopy.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "panel/load/VITags.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/TagDataTable";

// A stored name copied from an empty one is null.
bool SameName(LStrHandle stored, LStrHandle name) {
    LStr const empty = {};
    return LStrCmp(stored ? *stored : &empty, *name ? *name : &empty) == 0;
}

// Counts of at least this many elements come from files that wrote them
// in the other byte order.
constexpr int32_t kMaxSavedElements = 65536;

bool CountMayBeReversed(uint32_t v) {
    return v <= 0x06106008 || (v > 0x06501FFF && v < 0x06502013) || (v >= 0x07002000 && v <= 0x07002012);
}

bool HasByteCounts(uint32_t v) {
    return v <= 0x06502012 || (v >= 0x07002000 && v <= 0x07002012);
}

void DisposeLStr(LStrHandle h) {
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

// The value flattened into *flat (null for no value).
MgErr FlattenValue(ZbVariant const* value, LStrHandle* flat) {
    *flat = nullptr;
    if (!value)
        return mgNoErr;
    return ZbVariantFlattenExp(const_cast<ZbVariant*>(value), flat, kTagValueVersion);
}

}  // namespace

TagDataEntry::~TagDataEntry() {
    DisposeLStr(m_name);
    DisposeLStr(m_flat);
}

MgErr TagDataEntry::Set(LStrHandle name, int32_t const* tag, ZbVariant const* value) {
    if (CopyLStr(name, &m_name) != mgNoErr)
        return mFullErr;
    m_tag = tag ? *tag : 0;
    m_context = value ? value->GetType().GetContext() : nullptr;
    DisposeLStr(m_flat);
    return FlattenValue(value, &m_flat);
}

MgErr TagDataEntry::GetValue(ZbVariant** value, ZBContext* context) const {
    if (!m_flat || !value)
        return mgNoErr;
    MemInputBuf input((*m_flat)->str, static_cast<uint32_t>((*m_flat)->cnt));
    ZBDataReader reader(&input, kTagValueVersion, context ? context : m_context, 0, kBigEndianizer);
    return UnFlattenZbVariant(&reader, value);
}

MgErr TagDataEntry::Replace(int32_t const* tag, ZbVariant const* value, ZbVariant** previous) {
    LStrHandle fresh = nullptr;
    if (MgErr err = FlattenValue(value, &fresh))
        return err;
    if (previous) {
        ZbVariant* old = nullptr;
        MgErr err = GetValue(&old);
        if (!err && !old) {
            old = new (std::nothrow) ZbVariant;
            err = old ? mgNoErr : mFullErr;
        }
        if (err) {
            ZbVariantDestroy(old);
            DisposeLStr(fresh);
            return err;
        }
        ZbVariantDestroy(std::exchange(*previous, old));
    }
    DisposeLStr(std::exchange(m_flat, fresh));
    m_context = value ? value->GetType().GetContext() : nullptr;
    if (tag)
        m_tag = *tag;
    return mgNoErr;
}

int32_t TagDataTable::Clear() {
    auto const count = static_cast<int32_t>(m_elements.size());
    m_elements.clear();
    return count;
}

int32_t TagDataTable::FindElement(LStrHandle name, TagDataEntry** element) const {
    if (!name)
        return -1;
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (SameName(m_elements[i]->Name(), name)) {
            if (element)
                *element = m_elements[i].get();
            return static_cast<int32_t>(i);
        }
    return -1;
}

MgErr TagDataTable::SetElement(LStrHandle name, int32_t const* tag, ZbVariant const* value, ZbVariant** previous) {
    if (!name)
        return mgArgErr;
    TagDataEntry* held = nullptr;
    if (FindElement(name, &held) >= 0)
        return held->Replace(tag, value, previous);
    std::unique_ptr<TagDataEntry> entry(new (std::nothrow) TagDataEntry);
    if (!entry)
        return mFullErr;
    if (MgErr err = entry->Set(name, tag, value))
        return err;
    try {
        m_elements.push_back(std::move(entry));
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    if (previous)
        ZbVariantDestroy(std::exchange(*previous, nullptr));
    return mgNoErr;
}

bool TagDataTable::SetTag(LStrHandle name, int32_t tag) {
    TagDataEntry* held = nullptr;
    if (FindElement(name, &held) < 0)
        return false;
    held->SetTag(tag);
    return true;
}

MgErr TagDataTable::GetElement(LStrHandle name, int32_t* found, int32_t* tag, ZbVariant** value) const {
    if (value)
        ZbVariantDestroy(std::exchange(*value, nullptr));
    TagDataEntry* held = nullptr;
    bool const isHeld = FindElement(name, &held) >= 0;
    if (found)
        *found = isHeld ? 1 : 0;
    if (!isHeld)
        return mgNoErr;
    if (tag)
        *tag = held->Tag();
    return value ? held->GetValue(value) : mgNoErr;
}

bool TagDataTable::DeleteElement(LStrHandle name, int32_t* tag, ZbVariant** value) {
    int32_t const index = FindElement(name, nullptr);
    if (index < 0)
        return false;
    auto const it = m_elements.begin() + index;
    if (tag)
        *tag = (*it)->Tag();
    if (value) {
        ZbVariantDestroy(std::exchange(*value, nullptr));
        if (MgErr err = (*it)->GetValue(value))
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Error in TagDataTable::DeleteElement " << err;
    }
    m_elements.erase(it);
    return true;
}

MgErr TagDataTable::Unflatten(ZBDataReader* reader, int32_t tag) {
    int32_t count = reader->ReadI32();
    if (MgErr err = reader->GetError())
        return err;
    uint32_t const version = reader->GetVersion();
    if (count >= kMaxSavedElements && CountMayBeReversed(version))
        RevBL(&count);
    if (count < 0 || count >= kMaxSavedElements)
        return mgArgErr;
    for (int32_t i = 0; i < count; ++i) {
        LStrHandle name = reader->ReadLStr();
        if (HasByteCounts(version))
            reader->ReadI32();
        ZbVariant* value = nullptr;
        MgErr err = reader->GetError();
        if (!err)
            err = UnFlattenZbVariant(reader, &value);
        // An empty name reads as null; it names an element all the same.
        if (!err && !name)
            err = LStrFromPtr(&name, 0, "");
        if (!err)
            err = SetElement(name, &tag, value, nullptr);
        ZbVariantDestroy(value);
        DSDisposeHandle(reinterpret_cast<UHandle>(name));
        if (err)
            return err;
    }
    return mgNoErr;
}

MgErr TagDataTable::Flatten(ZBDataWriter* writer, bool onlyTagged) const {
    int32_t count = 0;
    for (auto const& e : m_elements)
        count += !onlyTagged || e->Tag() ? 1 : 0;
    writer->WriteI32(count);
    bool const counted = HasByteCounts(writer->GetVersion());
    for (auto const& e : m_elements) {
        if (onlyTagged && !e->Tag())
            continue;
        ZbVariant* value = nullptr;
        if (MgErr err = e->GetValue(&value)) {
            ZbVariantDestroy(value);
            return err;
        }
        LStr const empty = {};
        writer->WriteLStr(e->Name() ? *e->Name() : &empty);
        if (counted)
            writer->WriteI32(VariantFlatSize(value, writer));
        VariantFlattenToWriter(value, writer);
        ZbVariantDestroy(value);
        if (MgErr err = writer->GetError())
            return err;
    }
    return writer->GetError();
}

void InstallTagDataTableHooks() {
    gVITagHooks.unflattenTagDataTable.store(
        [](TagDataTable** out, uint8_t const* bytes, uint32_t size, uint32_t version, ZBContext* context) -> MgErr {
            *out = new (std::nothrow) TagDataTable;
            if (!*out)
                return mFullErr;
            MemInputBuf input(bytes, size);
            ZBDataReader reader(&input, version, context, 0, kBigEndianizer);
            return (*out)->Unflatten(&reader, 0);
        });
    gVITagHooks.deleteTagDataTable.store([](TagDataTable* table) { delete table; });
}
