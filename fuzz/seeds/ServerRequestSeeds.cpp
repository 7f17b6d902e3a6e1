// Seeds of the VI-server request target: calls, resets, property and method
// vectors of every peer version, their bodies written by the independent
// wire kit.
#include <cstdint>
#include <string>
#include <vector>

#include "SeedCorpus.h"
#include "wire/VIServerBodies.h"

namespace {

constexpr char kTarget[] = "ServerRequestsFuzz";
// Indexes into the target's kinds.
enum : uint8_t {
    kCall, kReset, kVIProps, kVIMethod, kAppProps, kAppMethod, kObjProps, kObjMethod, kObjExternalMethod,
    kTargetProps, kTargetMethod, kProjProps = 15, kProjMethod, kPlugInProps, kPlugInMethod
};
// Class ids of the application, VI and target classes and the first
// selector of their methods.
constexpr int32_t kAppClass = 73, kVIClass = 96, kTargetClass = 589;
constexpr int32_t kAppMethods = 2000, kVIMethods = 1000, kTargetMethods = 1563933696;
// Record marks: the body's first word is the reference of the request's
// kind; the unique id is the VI's.
enum : uint8_t { kBodyRef = 1, kUidRef = 2 };
// Mode bits: calls stopped on an error or held; the reference reserved;
// the peer's version (index); writes later.
enum : uint8_t { kStopped = 1, kHeld = 2, kReserved = 4, kWritesLater = 0x20 };
constexpr int32_t kVersions[] = {5, 8, 9, 11};

void Record(Bytes& out, uint8_t kind, uint8_t marks, Bytes const& body) {
    out.push_back(kind);
    out.push_back(marks);
    out.push_back(static_cast<uint8_t>(body.size() >> 8));
    out.push_back(static_cast<uint8_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

Bytes Call(int32_t version, int32_t a, int32_t b) {
    std::vector<wire::CallEntry> entries(3);
    entries[0].type = wire::Int32();
    entries[0].value = wire::Num(a);
    entries[1].type = wire::Int32();
    entries[1].value = wire::Num(b);
    entries[2].output = true;
    entries[2].wanted = true;
    return wire::EncodeCall(version, 0, entries);
}

// A property vector of the reference (the target's fills it in) with its
// options.
Bytes Props(int32_t version, uint32_t id, int32_t classId, std::vector<wire::VectorEntry> const& entries) {
    Bytes body = wire::EncodeVector(version, id, false, entries, wire::VectorPrefix(version, id, false, 0, classId));
    Bytes const options = wire::PropertyOptions(version);
    body.insert(body.end(), options.begin(), options.end());
    return body;
}

wire::VectorEntry Get(int32_t selector, wire::Type const& type) {
    wire::VectorEntry e;
    e.flags = 1;
    e.selector = selector;
    e.type = type;
    return e;
}

}  // namespace

void WriteServerRequestSeeds(SeedCorpus& corpus) {
    for (uint8_t vi = 0; vi < 4; ++vi) {
        int32_t const v = kVersions[vi];
        uint8_t const version = static_cast<uint8_t>(vi << 3);
        std::string const suffix = "-v" + std::to_string(v);
        Bytes calls;
        Record(calls, kCall, kBodyRef, Call(v, 1, 2));
        Record(calls, kCall, kBodyRef, Call(v, 0x7FFFFFFF, 1));
        corpus.Add(kTarget, "calls" + suffix, {static_cast<uint8_t>(kReserved | version)}, calls);
        corpus.Add(kTarget, "unreserved" + suffix, {version}, calls);
        Bytes stop = calls;
        Record(stop, kReset, kUidRef, {});
        Record(stop, kCall, kBodyRef, Call(v, 3, 4));
        corpus.Add(kTarget, "error-stop" + suffix, {static_cast<uint8_t>(kStopped | kReserved | version)}, stop);
        corpus.Add(kTarget, "held" + suffix, {static_cast<uint8_t>(kHeld | kReserved | kWritesLater | version)},
                   stop);
        Bytes props;
        Record(props, kVIProps, kBodyRef, Props(v, 2, 2, {Get(500, wire::String())}));
        Record(props, kAppProps, 0, Props(v, 1, 1, {Get(2, wire::String()), Get(55, wire::UInt32())}));
        corpus.Add(kTarget, "properties" + suffix, {version}, props);
        Bytes objects;
        Record(objects, kObjProps, kBodyRef, Props(v, 22, 2, {Get(500, wire::String())}));
        Record(objects, kTargetProps, kBodyRef, Props(v, 47, 2, {Get(2, wire::String())}));
        corpus.Add(kTarget, "object-properties" + suffix, {version}, objects);
        std::vector<wire::VectorEntry> run(3);
        run[1].type = wire::Boolean();
        run[1].value = wire::Num(1);
        run[2].type = wire::Boolean();
        run[2].value = wire::Num(0);
        Bytes method;
        Record(method, kVIMethod, kBodyRef,
               wire::EncodeVector(v, 6, true, run, wire::VectorPrefix(v, 6, true, 0, 2, 1003)));
        corpus.Add(kTarget, "run-method" + suffix, {static_cast<uint8_t>(kReserved | version)}, method);
        // Methods whose class describes them, on each kind of reference.
        Bytes described;
        for (int32_t selector : {kVIMethods, kVIMethods + 3, kVIMethods + 20})
            Record(described, kVIMethod, kBodyRef,
                   wire::EncodeVector(v, 6, true, run, wire::VectorPrefix(v, 6, true, 0, kVIClass, selector)));
        for (int32_t selector : {kAppMethods, kAppMethods + 7})
            Record(described, kAppMethod, 0,
                   wire::EncodeVector(v, 5, true, {}, wire::VectorPrefix(v, 5, true, 0, kAppClass, selector)));
        Record(described, kObjMethod, kBodyRef,
               wire::EncodeVector(v, 24, true, run, wire::VectorPrefix(v, 24, true, 0, kVIClass, kVIMethods + 3)));
        Record(described, kTargetMethod, kBodyRef,
               wire::EncodeVector(v, 49, true, run, wire::VectorPrefix(v, 49, true, 0, kTargetClass, kTargetMethods)));
        corpus.Add(kTarget, "described-methods" + suffix, {static_cast<uint8_t>(kReserved | version)}, described);
        Bytes others;
        Record(others, kProjProps, 0, Props(v, 40, kAppClass, {Get(2, wire::String())}));
        Record(others, kProjMethod, 0, wire::EncodeVector(v, 42, true, {}, wire::VectorPrefix(v, 42, true, 0, kAppClass, 1)));
        Record(others, kPlugInProps, kBodyRef, Props(v, 36, kVIClass, {Get(500, wire::String())}));
        Record(others, kPlugInMethod, kBodyRef,
               wire::EncodeVector(v, 38, true, run, wire::VectorPrefix(v, 38, true, 0, kVIClass, kVIMethods)));
        corpus.Add(kTarget, "project-and-plug-in" + suffix, {version}, others);
        // A reset with no call in progress, requests of references the server does not hold, and
        // methods no class describes.
        Bytes stray;
        Record(stray, kReset, kUidRef, {});
        Record(stray, kReset, 0, {});
        Record(stray, kCall, 0, Call(v, 1, 2));
        Record(stray, kAppMethod, 0, wire::EncodeVector(v, 5, true, {}, wire::VectorPrefix(v, 5, true, 0, 1, 1)));
        Record(stray, kObjExternalMethod, kBodyRef,
               wire::EncodeVector(v, 58, true, run, wire::VectorPrefix(v, 58, true, 0, kVIClass, 1)));
        corpus.Add(kTarget, "stray" + suffix, {static_cast<uint8_t>(kReserved | version)}, stray);
    }
}
