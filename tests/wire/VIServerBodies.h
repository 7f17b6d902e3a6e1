// The bodies of the VI server's reference, call and type-cast messages and
// its property and method vectors as a peer of a given protocol version
// writes them, and the replies as it reads them. Pads make the offset from
// the body's start even.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/WireBytes.h"
#include "wire/WireTypes.h"

namespace wire {

// A descriptor in the peer's form.
Bytes PeerTD(int32_t peerVersion, Type const& t);
// The empty descriptor in the peer's form: a 16- or 32-bit zero.
Bytes PeerEmptyTD(int32_t peerVersion);

// 3: by name when path is empty, else by the flattened path.
struct GetVIRefFields {
    uint32_t options = 0;
    std::string name;
    Bytes path;
    std::optional<Type> type;
    std::optional<std::string> password;
};
Bytes EncodeGetVIRef(int32_t peerVersion, GetVIRefFields const& f);

// 4: per connector an input (its type and value), an unwired one, or an
// output wanted or not.
struct CallEntry {
    bool output = false;
    bool wanted = false;  // outputs
    std::optional<Type> type;  // inputs; none: unwired
    Value value;
};
Bytes EncodeCall(int32_t peerVersion, uint32_t ref, std::vector<CallEntry> const& entries);

// One entry of a request vector.
struct VectorEntry {
    int32_t flags = 0;
    int32_t extra = 0;                 // peers of 9 on with 0x8, or plug-in messages
    bool nameRecord = false;
    std::string name1, name2;
    int32_t num1 = 0, num2 = 0;
    int32_t selector = 0;              // properties
    std::vector<int32_t> path;         // properties by path
    std::optional<Type> type;          // none: size 0
    std::optional<Value> value;        // sets and method inputs
    std::optional<int32_t> sizeOverride;  // a size that does not fit
};
// What precedes a vector of message msgId: the reference (application
// messages 1 and 5 from peer 10 on, the others always), the class (VI
// messages 2 and 6 from peer 9 on; the other kinds but the application's
// always) and, for methods (isMethod), the selector.
Bytes VectorPrefix(int32_t peerVersion, uint32_t msgId, bool isMethod, uint32_t ref, int32_t classId,
                   int32_t selector = 0);
// The options word after a property vector, sent by peers from 6 on.
Bytes PropertyOptions(int32_t peerVersion, uint32_t options = 0);

// The prefix, then the count and the entries of a property (isMethod
// false) or method vector of message msgId.
Bytes EncodeVector(int32_t peerVersion, uint32_t msgId, bool isMethod, std::vector<VectorEntry> const& entries,
                   Bytes const& prefix = {});

// A decoded reply vector. Types of entries with a value are those given
// in order to the decoder.
struct ReplyEntry {
    int32_t flags = 0;
    int32_t selector = 0;
    std::vector<int32_t> path;
    int32_t size = 0;
    std::optional<Type> type;
    std::optional<Value> value;
};
struct VectorReply {
    int32_t count = 0;
    uint32_t errIndex = 0;
    int32_t errCode = 0;
    std::vector<ReplyEntry> entries;
    std::optional<std::string> errText;
};
std::optional<VectorReply> DecodeVectorReply(Reader& r, int32_t peerVersion, bool isMethod);

// 13: the reference and whether the VI is reentrant.
struct GetVIRefReply {
    uint32_t ref = 0;
    int32_t reentrant = 0;
};
std::optional<GetVIRefReply> DecodeGetVIRefReply(Reader& r);

// 14: per connector its value when one came back, nothing when its size
// was 0.
struct CallOutput {
    std::optional<Type> type;
    std::optional<Value> value;
};
std::optional<std::vector<CallOutput>> DecodeCallReply(Reader& r, int32_t peerVersion, std::size_t connectors);

}  // namespace wire
