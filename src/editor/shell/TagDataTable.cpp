#include "editor/shell/TagDataTable.h"

#include <new>
#include <utility>

#include "data/core/StringCopy.h"
#include "data/flatten/ZBDataReader.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "panel/load/VITags.h"

namespace {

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

}  // namespace

TagDataEntry::~TagDataEntry() {
    DSDisposeHandle(reinterpret_cast<UHandle>(m_name));
}

MgErr TagDataEntry::Set(LStrHandle name, int32_t const* tag, ZbVariant const* value) {
    if (CopyLStr(name, &m_name) != mgNoErr)
        return mFullErr;
    m_tag = tag ? *tag : 0;
    m_context = value ? value->GetType().GetContext() : nullptr;
    ZbVariant* copy = nullptr;
    MgErr const err = ZbVariantCopy(value, &copy);
    m_value.reset(copy);
    return err;
}

MgErr TagDataEntry::GetValue(ZbVariant** value) const {
    return m_value ? ZbVariantCopy(m_value.get(), value) : mgNoErr;
}

MgErr TagDataEntry::Replace(int32_t const* tag, ZbVariant const* value, ZbVariant** previous) {
    ZbVariant* raw = nullptr;
    if (MgErr err = ZbVariantCopy(value, &raw))
        return err;
    ZbVariantPtr fresh(raw);
    if (previous) {
        ZbVariantPtr old = std::move(m_value);
        if (!old)
            old.reset(new (std::nothrow) ZbVariant);
        if (!old)
            return mFullErr;
        ZbVariantDestroy(std::exchange(*previous, old.release()));
    }
    m_context = value ? value->GetType().GetContext() : nullptr;
    m_value = std::move(fresh);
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
    if (value)
        ZbVariantDestroy(std::exchange(*value, (*it)->TakeValue()));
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
