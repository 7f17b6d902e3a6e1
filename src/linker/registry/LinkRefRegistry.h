// The registry of link-reference kinds: each four-character code with the
// function that rebuilds a reference of the kind from its saved record and
// the reader of the record's saved-information part; and the compatibility
// map between a kind's code and the (refer kind, refee kind) pair that files
// of the current format store in its place.
//
// Each library registers its kinds through one explicit registration
// function called from the start-up (InitLinker and above); the tables are
// made on first use. User-interface thread only.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class LinkObj;
class LinkRefSaveInfo;
class LoadState;
class ZBDataReader;

using LinkRefUnFlattenProc = MgErr (*)(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
using LinkRefSaveInfoReadProc = LinkRefSaveInfo* (*)(MgErr* err, uint32_t code, ZBDataReader* reader);

// Files up to this version store the refee kind for the mapped codes.
inline constexpr uint32_t kLastRefeeKindCodeVersion = 0x10001FFF;

class LinkRefReg {
public:
    constexpr LinkRefReg(uint32_t code, LinkRefUnFlattenProc unflatten, LinkRefSaveInfoReadProc reader)
        : m_code(code), m_unflatten(unflatten), m_reader(reader) {}

    // Enters the table, which stays sorted by the code as a signed 32-bit
    // number; a code registered twice ends the program (level 4).
    void Register() const;
    // Leaves the table; the last one takes the table with it.
    void Unregister() const;

    uint32_t Code() const { return m_code; }
    LinkRefUnFlattenProc UnFlatten() const { return m_unflatten; }
    LinkRefSaveInfoReadProc SaveInfoReader() const { return m_reader; }

    // The unflatten function of the code; null when it is not registered.
    static LinkRefUnFlattenProc GetUnFlatten(uint32_t code);
    // The registration of the code, or null.
    static LinkRefReg const* Find(uint32_t code);
    // Bisection: the index of the code, else the one's complement of its
    // insertion point.
    static int32_t FindIndex(uint32_t code);
    // The table in order: its size and its entries.
    static int32_t Count();
    static LinkRefReg const* At(int32_t index);

private:
    uint32_t m_code;
    LinkRefUnFlattenProc m_unflatten;
    LinkRefSaveInfoReadProc m_reader;
};

class LinkRefCompatMap {
public:
    constexpr LinkRefCompatMap(uint32_t code, uint32_t referKind, uint32_t refeeKind)
        : m_code(code), m_referKind(referKind), m_refeeKind(refeeKind) {}

    // Appends the entry (registration order); Unregister takes it out.
    void Register() const;
    void Unregister() const;

    // The code of the first entry with both kinds; else refeeKind.
    static uint32_t CodeForKinds(uint32_t referKind, uint32_t refeeKind);
    // The refee kind of the first entry of the code; else the code.
    static uint32_t RefeeKindForCode(uint32_t code);
    static int32_t Count();

private:
    uint32_t m_code;
    uint32_t m_referKind;
    uint32_t m_refeeKind;
};

// The entry of a kind not built yet: it reads nothing and refuses the
// record (74).
MgErr UnFlattenKindNotBuilt(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
LinkRefSaveInfo* ReadKindNotBuilt(MgErr* err, uint32_t code, ZBDataReader* reader);
constexpr LinkRefReg KindNotBuilt(uint32_t code) {
    return LinkRefReg(code, UnFlattenKindNotBuilt, ReadKindNotBuilt);
}

// Rebuilds one reference from a saved link record of the refer (of kind
// referKind) in a file of the version: reads the code, translates an old
// one, and runs the registered unflatten function; 74 for a code without
// one, the reader's error when the code cannot be read. The code looked up
// goes to *code when given (0 when none was read).
MgErr UnFlattenLinkRef(ZBDataReader* reader, LinkObj* refer, uint32_t referKind, uint32_t version, LoadState* ls,
                       uint32_t* code = nullptr);
