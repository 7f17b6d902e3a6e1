// The named data of a context, for external code: values of any type kept
// under names in the context's tagged data table, made on the first store.
#pragma once

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class TDR;
class ZBContext;

extern "C" {

// Stores a copy of the datum of type td under the name (user tag 0): 1 for
// a null context, name or type, 2 when the table cannot be made, else the
// variant's or the table's error.
MgErr SetZBContextTagData(ZBContext* context, LStr** name, TDR const* td, void* data);
// Copies or converts the value of the name into the datum of type td: 1 for
// a null context or type, for a context without a table and for a name it
// does not hold; else the table's or the copy's error (91: the value has
// another type).
MgErr GetZBContextTagData(ZBContext* context, LStr** name, TDR const* td, void* data);
// Removes the name; 0 whether or not it was there (1 for a null context).
MgErr DeleteZBContextTagData(ZBContext* context, LStr** name);
// Removes every name; 0 (1 for a null context).
MgErr ClearZBContextTagData(ZBContext* context);

}  // extern "C"

// Deletes the tag data table of every context in the context list, as the
// variants' shutdown asks.
void DisposeAllZBContextTagData();
