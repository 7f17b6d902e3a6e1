/*
 * Nested users share the one scratch word of each object through a stack of reservation levels,
 * each entry packing a reason and a count. With one level the value lies in the object's field
 * itself; from two levels on the field holds the id of a stack of the object's own, where entry t
 * belongs to level t. Reserving the second level and releasing it convert between the two forms,
 * and ObjScratchPtr hides the difference from callers. Releases must come in the reverse order of
 * the reservations.
 */
#include "objheap/ObjScratch.h"

#include <new>

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "objheap/ObjScratch";
constexpr char kCorruptHeap[] = "corrupt object heap";
constexpr char kOutOfMemory[] = "out of memory";

void Report(int line, char const* text) {
    DebugStream(kSource, line, _rcsid_, kDWarn) << text;
}

// The reservations, when at least one level is reserved.
ObjHeapScratch* Reserved(UHandle heap) {
    // A record without entries can remain when the first push fails, so the pointer alone does not
    // prove a reservation.
    ObjHeapScratch* scratch = ObjHeapHeaderOf(heap)->scratch;
    return scratch && scratch->entries.Depth() > 0 ? scratch : nullptr;
}

// Calls visit with the scratch field of every object, free blocks skipped. A
// block of size 0, an object smaller than its two words or a block reaching
// past the end offset (or a header whose offsets do not fit the block) stops
// the walk with the report.
template <typename Visit>
void ForEachObjScratch(UHandle heap, char const* corruptText, int line, Visit visit) {
    ObjHeapHeader const* header = ObjHeapHeaderOf(heap);
    // Offsets are held in 64 bits so that adding a damaged size near 2^32 cannot wrap round and
    // pass the end check.
    int64_t const end = header->end;
    int64_t at = header->firstObject;
    if (at < static_cast<int64_t>(sizeof(ObjHeapHeader)) || at % 4 != 0 || end > DSGetHandleSize(heap)) {
        Report(line, corruptText);
        return;
    }
    while (at < end) {
        // A word of 0x19 gives size 24 and the free bit, so that block is skipped and the walk
        // moves on 24 bytes.
        uint32_t const word = *reinterpret_cast<uint32_t const*>(*heap + at + kObjSizeWord);
        int64_t const size = word & kObjSizeMask;
        bool const free = (word & kObjFreeBit) != 0;
        if (size < 1 || (!free && size < kObjHeaderSize) || at + size > end) {
            Report(line, corruptText);
            return;
        }
        if (!free)
            visit(reinterpret_cast<uint32_t*>(*heap + at + kObjScratchWord));
        at += size;
    }
}

// The stack of a scratch field, made when the field names none.
ScratchStack* StackOf(ObjHeapScratch* scratch, uint32_t* field) {
    if (ScratchStack* stack = scratch->objectStacks.Get(*field))
        return stack;
    uint32_t const id = scratch->objectStacks.New();
    // Id 0 means that no stack could be made; the field then keeps its content.
    if (!id)
        return nullptr;
    *field = id;
    return scratch->objectStacks.Get(id);
}

}  // namespace

// Returns 1 only when a new level was made; 0 means a repeated reason was counted or memory ran
// out. Reserving reasons 3, 3, 5 returns 1, 0, 1 and leaves two levels: 3 counted twice, then 5
// once. Only the top entry is compared, so a reason held further down gets a new level.
int32_t ReserveObjScratch(UHandle heap, int32_t reason) {
    // An unknown reason is only reported; the reservation still goes ahead.
    if (reason > kMaxScratchReason)
        Report(__LINE__, "Reserving scratch for unknown reason");
    ObjHeapHeader* header = ObjHeapHeaderOf(heap);
    if (!header->scratch) {
        header->scratch = new (std::nothrow) ObjHeapScratch;
        if (!header->scratch) {
            Report(__LINE__, kOutOfMemory);
            return 0;
        }
    }
    ObjHeapScratch* scratch = header->scratch;
    // The depth before the push decides below which conversion the fields need. From depth 2 on
    // they already hold stack ids or 0 and stay as they are.
    int32_t const depth = scratch->entries.Depth();
    uint32_t* top = scratch->entries.Top();
    if (top && ScratchEntryReason(*top) == reason) {
        *top = ScratchEntry(reason, ScratchEntryCount(*top) + 1);
        return 0;
    }
    if (!scratch->entries.Push(ScratchEntry(reason, 1))) {
        Report(__LINE__, kOutOfMemory);
        return 0;
    }
    if (depth == 0) {
        ForEachObjScratch(heap, kCorruptHeap, __LINE__, [](uint32_t* field) { *field = 0; });
    } else if (depth == 1) {
        // The values of level 0 move into each object's own stack.
        ForEachObjScratch(heap, kCorruptHeap, __LINE__, [scratch](uint32_t* field) {
            uint32_t const value = *field;
            // A value of 0 gets no stack; the field stays 0, which stands for no stack.
            if (value == 0)
                return;
            *field = 0;
            // The field has to be 0 by now, or StackOf would look up the old value as an id. A
            // value of 7 thus ends up as the bottom entry of a new stack, whose id replaces it in
            // the field.
            ScratchStack* stack = StackOf(scratch, field);
            if (!stack || !stack->Push(value))
                Report(__LINE__, kOutOfMemory);
        });
    }
    return 1;
}

// Returns 1 when a level ended, 0 when only its count dropped or the call was refused with a
// report.
int32_t ReleaseObjScratch(UHandle heap, int32_t reason) {
    ObjHeapScratch* scratch = Reserved(heap);
    if (!scratch) {
        Report(__LINE__, "Releasing an unreserved scratch field");
        return 0;
    }
    uint32_t* top = scratch->entries.Top();
    if (ScratchEntryReason(*top) != reason) {
        Report(__LINE__, "Releasing a scratch field reserved for something else");
        return 0;
    }
    if (ScratchEntryCount(*top) - 1 > 0) {
        *top = ScratchEntry(reason, ScratchEntryCount(*top) - 1);
        return 0;
    }
    // Both the index of the level that ends and the number of levels left: a depth of 3 gives 2.
    int32_t const t = scratch->entries.Depth() - 1;
    if (t == 0) {
        delete scratch;
        // The fields keep their last values; the next first reservation zeroes them.
        ObjHeapHeaderOf(heap)->scratch = nullptr;
        return 1;
    }
    scratch->entries.Trim(t);
    ForEachObjScratch(heap, "", __LINE__, [scratch, t](uint32_t* field) {
        ScratchStack* stack = scratch->objectStacks.Get(*field);
        if (!stack)
            return;
        stack->Trim(t);
        if (t == 1) {
            // Back to one level: the field holds the value of level 0 again.
            uint32_t const* bottom = stack->Bottom();
            // The value is copied out before the stack that holds it is freed, and the stack is
            // freed while the field still holds its id.
            uint32_t const value = bottom ? *bottom : 0;
            scratch->objectStacks.Free(*field);
            *field = value;
        }
    });
    if (t == 1)
        scratch->objectStacks.Clear();  // stacks of objects a corrupt heap kept from the walk
    return 1;
}

int32_t ObjScratchReason(UHandle heap) {
    ObjHeapScratch* scratch = Reserved(heap);
    return scratch ? ScratchEntryReason(*scratch->entries.Top()) : 0;
}

// Sets the value of the top level in every object the walk reaches; the levels beneath keep
// theirs.
void ClearObjScratch(UHandle heap, int32_t value) {
    ObjHeapScratch* scratch = Reserved(heap);
    if (!scratch) {
        Report(__LINE__, "Clearing scratch fields while not reserved!");
        return;
    }
    int32_t const t = scratch->entries.Depth() - 1;
    uint32_t const v = static_cast<uint32_t>(value);
    ForEachObjScratch(heap, kCorruptHeap, __LINE__, [scratch, t, v](uint32_t* field) {
        if (t == 0) {
            *field = v;
            return;
        }
        // Clearing to 0 passes over objects with no entry at this level, which spares making
        // stacks for them. With t = 2, a stack of depth 1 is left alone.
        if (v == 0) {
            ScratchStack const* stack = scratch->objectStacks.Get(*field);
            if (!stack || stack->Depth() <= t)
                return;
        }
        ScratchStack* stack = StackOf(scratch, field);
        uint32_t* entry = stack ? stack->Entry(t, "Setting below the top of the stack") : nullptr;
        if (entry)
            *entry = v;
        else
            Report(__LINE__, kOutOfMemory);
    });
}

// Gives the place of the object's top-level value, making its stack on demand, or null when that
// fails, so callers must check. Fetch it again after a reservation or release: going from one
// level to two turns the field from a value into an id.
uint32_t* ObjScratchPtr(UHandle heap, int32_t offset) {
    uint32_t* field = ObjScratchField(heap, offset);
    ObjHeapScratch* scratch = ObjHeapHeaderOf(heap)->scratch;
    if (!scratch || scratch->entries.Depth() <= 1)
        return field;
    ScratchStack* stack = StackOf(scratch, field);
    uint32_t* entry = stack ? stack->Entry(scratch->entries.Depth() - 1, "Getting below the top of the stack") : nullptr;
    if (!entry)
        Report(__LINE__, kOutOfMemory);
    return entry;
}

// Returns 1 when nothing is reserved and the field was not touched, else 0, even if no entry could
// be had.
int32_t ZeroObjScratch(UHandle heap, int32_t offset) {
    if (!Reserved(heap))
        return 1;
    if (uint32_t* value = ObjScratchPtr(heap, offset))
        *value = 0;
    return 0;
}

void FreeObjScratchOf(UHandle heap, int32_t offset) {
    uint32_t* field = ObjScratchField(heap, offset);
    ObjHeapScratch* scratch = ObjHeapHeaderOf(heap)->scratch;
    // With fewer than two levels the field is a plain value and must not be passed on as a stack
    // id.
    if (scratch && scratch->entries.Depth() >= 2)
        scratch->objectStacks.Free(*field);
    *field = 0;
}

// Starts the heap with one level already reserved, without walking the objects. The header's
// pointer is overwritten, so the heap must not have a record yet. When memory runs out it becomes
// null and the heap counts as unreserved.
void InitObjScratch(UHandle heap) {
    ObjHeapScratch* scratch = new (std::nothrow) ObjHeapScratch;
    if (scratch && !scratch->entries.Push(ScratchEntry(kInitScratchReason, 1))) {
        delete scratch;
        scratch = nullptr;
    }
    if (!scratch)
        Report(__LINE__, kOutOfMemory);
    ObjHeapHeaderOf(heap)->scratch = scratch;
}

// With both flags set the plain offset wins; with neither the scratch value stays as it is.
// Inverted, offset 0x28 becomes 0xFFFFFFD7 and, with bit 0 cleared, 0xFFFFFFD6.
void SetObjScratchFromOffset(UHandle heap, int32_t offset) {
    uint32_t const flags = ObjHeapHeaderOf(heap)->flagsWord & kObjHeapFlagsMask;
    uint32_t value;
    if (flags & kObjHeapScratchFromOffset)
        value = static_cast<uint32_t>(offset);
    else if (flags & kObjHeapScratchFromInvertedOffset)
        value = ~static_cast<uint32_t>(offset) & ~uint32_t{1};
    else
        return;
    if (uint32_t* current = ObjScratchPtr(heap, offset))
        *current = value;
}

int32_t oAddExtLinkRefs(UHandle, int32_t) {
    return 0;
}
