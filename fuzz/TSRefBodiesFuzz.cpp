// Reads arbitrary bodies with the readers of the reference, call, new-VI,
// new-object and type-cast requests for every peer version. Input: the
// peer version (byte 0 % 4 of 5, 8, 9, 11), the reader (byte 1 % 8), then
// the body. A call reads against a pane of an int32 input, a string output
// and a string input. Nothing is read past the body.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "TSBodyFuzzInput.h"
#include "server/tcp/message/TSRefBodies.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/container/TDFunctionHandles.h"

namespace {

TDR const& Pane() {
    static TDR const pane = [] {
        TDWFunction fn;
        for (int32_t entry : {3, 15, 15})
            fn.AppendEltTD(GetBuiltInTD(entry));
        for (uint16_t flags : {uint16_t{0}, kTSConnOutput, uint16_t{0}})
            fn.AppendThrallEntry(flags);
        return TDR(fn);
    }();
    return pane;
}

MgErr Run(TCPPacketInflateHelper& r, uint8_t reader, int32_t v) {
    switch (reader % 8) {
    case 0: {
        TSGetVIRefBody b;
        MgErr const err = TSReadGetVIRefBody(r, v, &b);
        Check(err || b.options <= kTSOpenOptionsMask);
        return err;
    }
    case 1: {
        TSCallBody b;
        MgErr const err = TSReadCallReference(r, &b.ref);
        return err ? err : TSReadCallConnectors(r, v, Pane(), nullptr, &b);
    }
    case 2: {
        TSCreateNewVIBody b;
        return TSReadCreateNewVIBody(r, v, &b);
    }
    case 3: {
        TSGetObjRefBody b;
        return TSReadGetObjRefBody(r, v, &b);
    }
    case 4: {
        TSCreateNewVIObjBody b;
        return TSReadCreateNewVIObjBody(r, v, &b);
    }
    default: {
        // 30, 51 and 56 share their body.
        TSTypeCastBody b;
        return TSReadTypeCastBody(r, v, &b);
    }
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = StartTSBodyTarget();
    Check(started);
    RunTSBodyInput(data, size, [](DSHandle body, int32_t version, uint8_t reader) {
        ReadWholeBody(body, [&](TCPPacketInflateHelper& r) { return Run(r, reader, version); });
    });
    return 0;
}
