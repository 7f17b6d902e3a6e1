/*
 * Reads the variable arguments of an instrument call into a list, inputs first and then outputs,
 * each as name, type and data.
 */
#include "server/cintf/CallInstrParams.h"

#include <new>

#include "server/cintf/CIntDescriptors.h"
#include "typedesc/builtin/TDTable.h"

namespace {

TDR TripletType(va_list* args, TripletTypes types) {
    if (types == TripletTypes::kBuiltIn)
        return GetBuiltInTD(static_cast<int32_t>(va_arg(*args, unsigned int)));
    return CIntFlatTD(va_arg(*args, void const*));
}

}  // namespace

MgErr ParseCallInstrumentArgs(int32_t nIn, int32_t nOut, va_list* args, TripletTypes types, CallInstrParamList* out) {
    // Subtracting instead of adding keeps two large counts from overflowing.
    if (!out || !args || nIn < 0 || nOut < 0 || nIn > kMaxCallInstrParams - nOut)
        return mgArgErr;
    try {
        out->clear();
        out->reserve(static_cast<size_t>(nIn + nOut));
        for (int32_t i = 0; i < nIn + nOut; ++i) {
            // The three reads must stay separate statements in this order, as each one advances
            // the list.
            auto const* const name = va_arg(*args, unsigned char const*);
            CallInstrParam p;
            p.flags = i < nIn ? CallInstrParam::kOwnsName : CallInstrParam::kOwnsName | CallInstrParam::kOutput;
            // The length byte is copied too: a 3-letter name takes 4 bytes, and a null name
            // becomes a single zero length.
            if (name)
                p.name.assign(reinterpret_cast<char const*>(name), static_cast<size_t>(name[0]) + 1);
            else
                p.name.assign(1, '\0');
            p.type = TripletType(args, types);
            p.data = va_arg(*args, void*);
            out->push_back(std::move(p));
        }
    } catch (std::bad_alloc const&) {
        // The list may be partly filled here.
        return mFullErr;
    }
    return mgNoErr;
}
