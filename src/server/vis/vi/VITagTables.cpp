/*
 * Keeps one process-wide map from a VI to its tag table, with the set of names marked persistent
 * beside the table. VITagMethod looks the table up once, sends set and get to functions of their
 * own and the other selectors to OnTable, and reports through one found-or-changed flag. Table and
 * set are separate, so code that removes a tag must update both.
 */
#include "server/vis/vi/VITagTables.h"

#include <map>
#include <memory>
#include <set>
#include <string>

#include "context/app/TargetRefRequests.h"
#include "data/variant/ZbVariant.h"
#include "editor/shell/TagDataTable.h"
#include "manager/text/StringSupport.h"

namespace {

// Variants in one handle: the count, then the variants (null for none).
struct VariantArray {
    int32_t dimSize;
    // Declared with one element, but dimSize variants follow in the same handle.
    ZbVariant* elt[1];
};

struct VITags {
    TagDataTable table;
    std::set<std::string> persistent;
};

std::map<VirtualInstrument const*, std::unique_ptr<VITags>>& Tables() {
    static std::map<VirtualInstrument const*, std::unique_ptr<VITags>> tables;
    return tables;
}

VITags* Find(VirtualInstrument const* vi) {
    auto const it = Tables().find(vi);
    return it == Tables().end() ? nullptr : it->second.get();
}

// Built from the byte count, so zero bytes inside a name are kept. A null or unset handle gives an
// empty key, which SetTag refuses.
std::string Key(LStrHandle name) {
    return name && *name ? std::string(reinterpret_cast<char const*>((*name)->str), (*name)->cnt) : std::string();
}

template <class T>
T* Param(int32_t n, ZBObjParamRec* params, int32_t i) {
    // Null for a record that was not passed: with n = 3, _SetTag finds no record 3 and stores tag
    // 0.
    return i < n && params ? static_cast<T*>(params[i].data) : nullptr;
}

LStrHandle NameParam(int32_t n, ZBObjParamRec* params) {
    LStrHandle* const name = Param<LStrHandle>(n, params, 1);
    return name ? *name : nullptr;
}

int32_t Count(LStrArrayHandle names) {
    return names && *names ? (*names)->dimSize : 0;
}

bool Remove(VITags& tags, LStrHandle name) {
    // Dropped even when the table holds no such name; the result speaks for the table alone.
    tags.persistent.erase(Key(name));
    return tags.table.DeleteElement(name, nullptr, nullptr);
}

MgErr SetTag(VirtualInstrument const* vi, int32_t n, ZBObjParamRec* params, bool* changed) {
    LStrHandle const name = NameParam(n, params);
    if (Key(name).empty())
        return mgArgErr;
    // Indexing adds an empty slot for a VI seen for the first time, filled just below.
    auto& slot = Tables()[vi];
    if (!slot)
        slot = std::make_unique<VITags>();
    ZbVariant** const value = Param<ZbVariant*>(n, params, 2);
    int32_t const* const tag = Param<int32_t>(n, params, 3);
    int32_t const noTag = 0;
    if (MgErr err = slot->table.SetElement(name, tag ? tag : &noTag, value ? *value : nullptr, nullptr))
        return err;
    uint8_t const* const persistent = Param<uint8_t>(n, params, 4);
    // Setting a tag again without the flag takes away persistence it had before.
    if (persistent && *persistent)
        slot->persistent.insert(Key(name));
    else
        slot->persistent.erase(Key(name));
    *changed = true;
    return mgNoErr;
}

MgErr GetTag(VITags const* tags, int32_t n, ZBObjParamRec* params, bool* found) {
    ZbVariant** const value = Param<ZbVariant*>(n, params, 2);
    if (!tags) {
        if (value && *value)
            (*value)->ClearContents(0);
        return mgNoErr;
    }
    int32_t held = 0;
    int32_t tag = 0;
    ZbVariant* copy = nullptr;
    // A copy is asked for only when the caller passed a value record.
    MgErr const err = tags->table.GetElement(NameParam(n, params), &held, &tag, value ? &copy : nullptr);
    ZbVariantPtr const owned(copy);
    *found = held != 0;
    // The caller's variant is filled in place, not replaced. Clearing it for a missing entry keeps
    // its old contents from passing for the tag's value.
    if (value && *value) {
        if (copy)
            (*value)->CopyFrom(copy, 0);
        else
            (*value)->ClearContents(0);
    }
    if (int32_t* const tagOut = Param<int32_t>(n, params, 3))
        *tagOut = held ? tag : 0;
    return err;
}

// 1034: the values of the names held, in order.
MgErr SetValues(VITags& tags, int32_t n, ZBObjParamRec* params, bool* changed) {
    LStrArrayHandle* const names = Param<LStrArrayHandle>(n, params, 1);
    VariantArray*** const values = Param<VariantArray**>(n, params, 2);
    int32_t const count = names ? Count(*names) : 0;
    int32_t const given = values && *values && **values ? (**values)->dimSize : 0;
    // Names and values pair up by index and the shorter array ends the loop: three names with two
    // values leave the third tag as it was.
    for (int32_t i = 0; i < count && i < given; ++i) {
        LStrHandle const name = (**names)->elt[i];
        TagDataEntry* entry = nullptr;
        // A name not in the table is skipped, not added.
        if (tags.table.FindElement(name, &entry) < 0)
            continue;
        // An error stops the loop, but values already replaced stay and the flag still reports
        // them.
        if (MgErr err = entry->Replace(nullptr, (**values)->elt[i], nullptr))
            return err;
        *changed = true;
    }
    return mgNoErr;
}

MgErr OnTable(VITags& tags, int32_t selector, int32_t n, ZBObjParamRec* params, bool* result) {
    LStrArrayHandle* const names = Param<LStrArrayHandle>(n, params, 1);
    int32_t const count = names ? Count(*names) : 0;
    switch (selector) {
        case 1033:
            // Remove stands first in the OR below; the other way round, the first success would
            // stop later names from being removed.
            for (int32_t i = 0; i < count; ++i)
                *result = Remove(tags, (**names)->elt[i]) || *result;
            return mgNoErr;
        case 1034: return SetValues(tags, n, params, result);
        case 1035: {
            uint8_t const* const persistent = Param<uint8_t>(n, params, 2);
            for (int32_t i = 0; i < count; ++i) {
                LStrHandle const name = (**names)->elt[i];
                // Skipping unknown names keeps the persistent set from gaining a name the table
                // lacks.
                if (tags.table.FindElement(name, nullptr) < 0)
                    continue;
                if (persistent && *persistent)
                    tags.persistent.insert(Key(name));
                else
                    tags.persistent.erase(Key(name));
                *result = true;
            }
            return mgNoErr;
        }
        // Empties the table but keeps it, so VIHasTagTable stays true until ForgetVITags.
        case 1036:
            *result = tags.table.Clear() > 0;
            tags.persistent.clear();
            return mgNoErr;
        case 1039: *result = Remove(tags, NameParam(n, params)); return mgNoErr;
        default: return mgNoErr;
    }
}

}  // namespace

MgErr VITagMethod(VirtualInstrument* vi, int32_t selector, int32_t n, ZBObjParamRec* params) {
    bool result = false;
    MgErr err = mgNoErr;
    VITags* const tags = vi ? Find(vi) : nullptr;
    // _SetTag alone goes on without a table, since it makes one. The remaining selectors do
    // nothing then and answer mgNoErr with a false result.
    if (selector == 1037)
        err = vi ? SetTag(vi, n, params, &result) : mgArgErr;
    else if (selector == 1038)
        err = GetTag(tags, n, params, &result);
    else if (tags)
        err = OnTable(*tags, selector, n, params, &result);
    // Written after an error too, so a half-done _SetValues still shows that something changed.
    if (uint8_t* const out = Param<uint8_t>(n, params, 0))
        *out = result ? 1 : 0;
    return err;
}

bool VIHasTagTable(VirtualInstrument const* vi) {
    return Find(vi) != nullptr;
}

void ForgetVITags(VirtualInstrument* vi) {
    Tables().erase(vi);
}
