// OLE variant objects and the list that records the live ones for a leak
// report, kept only when the Boolean setting "OleVariantList" is on.
#pragma once

#include <cstdint>
#include <string>

#include "manager/report/MgErr.h"

class ZBContext;

class COleVariant {
public:
    COleVariant() = default;
    // Reports a variant destroyed with references left.
    ~COleVariant();
    COleVariant(COleVariant const&) = delete;
    COleVariant& operator=(COleVariant const&) = delete;

    int32_t m_refCount = 0;
};

// Reads "OleVariantList" and, when it is on, starts an empty list.
void OleVariantListInit();
// A new variant with count 0 in *out, recorded in the list when there is
// one; 1 for a null output, 2 without memory.
MgErr OleVariantNew(ZBContext* context, COleVariant** out);
int32_t OleVariantAddRef(COleVariant* variant);
// At 0 the variant leaves the list and is freed. The new count.
int32_t OleVariantRelease(COleVariant* variant);
bool OleVariantIsFree(COleVariant const* variant);
// Appends the variant's text: nothing on this system; 1.
MgErr OleVariantToText(COleVariant const* variant, std::string* text);
// The leak reports: the list's variants, one line each (nothing without a
// list or, for the report, an empty list); dispose also frees them and the
// list.
void OleVariantListReport();
void OleVariantListDispose();
// The variants the list holds; -1 without a list.
int32_t OleVariantListCount();
