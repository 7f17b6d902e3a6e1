/*
 * Binds the string-node routines to their numbered callback slots through one static table and
 * returns the installer's error unchanged.
 */
#include "diagram/format/StringNodeSlots.h"

#include "diagram/format/ExternalStrings.h"
#include "diagram/format/MatchPattern.h"
#include "diagram/format/RegExp.h"
#include "diagram/format/Spreadsheet.h"
#include "diagram/format/StringHelpers.h"
#include "diagram/format/Tokenize.h"
#include "manager/app/GenCallbackSlots.h"

MgErr InstallStringNodeGenCallbacks() {
    // The slot numbers have gaps, so a row's place in the table says nothing about its slot.
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(533, LStrToXStr),        ZB_GEN_SLOT(534, XStrToLStr),
        ZB_GEN_SLOT(535, LStrToInnerLStrXStr), ZB_GEN_SLOT(536, InnerLStrXStrToLStr),
        ZB_GEN_SLOT(572, ArrayToTable),      ZB_GEN_SLOT(573, TableToArray),
        ZB_GEN_SLOT(587, SubStrCmp),         ZB_GEN_SLOT(598, LexClass),
        ZB_GEN_SLOT(603, TokenizeString),    ZB_GEN_SLOT(604, MatchPattern),
        ZB_GEN_SLOT(605, MakePattern),       ZB_GEN_SLOT(607, FormatStrip),
        ZB_GEN_SLOT(608, IndexLineConcat),   ZB_GEN_SLOT(609, IndexStrip),
        ZB_GEN_SLOT(610, SelectStrip),       ZB_GEN_SLOT(822, RegExpReplace),
        ZB_GEN_SLOT(824, LocaleAwareStringArraySort),
    };
    // The row count is taken from the table's size, so an added row needs no second change here.
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}
