#include "wire/VIServerBodies.h"

#include "wire/VIServerWire.h"

namespace wire {

namespace {

bool PlugInMessage(uint32_t msgId) {
    return msgId == 36 || msgId == 38 || msgId == 58;
}

// The bytes of one entry after its size: type, datum, pad to an even
// offset once they follow the size at offset at.
Bytes EntryValue(int32_t peerVersion, VectorEntry const& e, std::size_t at) {
    Bytes out;
    if (e.type) {
        out = PeerTD(peerVersion, *e.type);
        if (e.value) {
            Bytes const data = FlatData(*e.type, *e.value);
            out.insert(out.end(), data.begin(), data.end());
        }
    }
    if ((at + out.size()) % 2)
        out.push_back(0);
    return out;
}

std::optional<Type> ReadPeerTD(Reader& r, int32_t peerVersion) {
    return PeerUsesOldTypeDescriptors(peerVersion) ? DecodeOldFormTD(r) : DecodeNewFormTD(r);
}

}  // namespace

Bytes PeerTD(int32_t peerVersion, Type const& t) {
    return PeerUsesOldTypeDescriptors(peerVersion) ? OldFormTD(t) : NewFormTD(t);
}

Bytes PeerEmptyTD(int32_t peerVersion) {
    return PeerUsesOldTypeDescriptors(peerVersion) ? Bytes(2, 0) : Bytes(4, 0);
}

Bytes EncodeGetVIRef(int32_t peerVersion, GetVIRefFields const& f) {
    Writer w;
    w.U32(f.options).I32(static_cast<int32_t>(f.path.size()));
    if (f.path.empty()) {
        if (peerVersion >= 8)
            w.LStr(f.name);
        else
            w.PStr(f.name);
    } else {
        w.Raw(f.path);
    }
    w.Align2();
    w.Raw(f.type ? PeerTD(peerVersion, *f.type) : PeerEmptyTD(peerVersion));
    if (f.password)
        w.LStr(*f.password);
    return w.bytes();
}

Bytes EncodeCall(int32_t peerVersion, uint32_t ref, std::vector<CallEntry> const& entries) {
    Writer w;
    w.U32(ref);
    for (CallEntry const& e : entries) {
        if (e.output) {
            w.I32(e.wanted ? 1 : 0);
            continue;
        }
        if (!e.type) {
            w.I32(0);
            continue;
        }
        Bytes bytes = PeerTD(peerVersion, *e.type);
        Bytes const data = FlatData(*e.type, e.value);
        bytes.insert(bytes.end(), data.begin(), data.end());
        if ((w.size() + 4 + bytes.size()) % 2)
            bytes.push_back(0);
        w.I32(static_cast<int32_t>(bytes.size())).Raw(bytes);
    }
    return w.bytes();
}

Bytes VectorPrefix(int32_t peerVersion, uint32_t msgId, bool isMethod, uint32_t ref, int32_t classId,
                   int32_t selector) {
    bool const app = msgId == 1 || msgId == 5;
    bool const vi = msgId == 2 || msgId == 6;
    Writer w;
    if (!app || peerVersion >= 10)
        w.U32(ref);
    if (!app && (!vi || peerVersion >= 9))
        w.I32(classId);
    if (isMethod)
        w.I32(selector);
    return w.bytes();
}

Bytes PropertyOptions(int32_t peerVersion, uint32_t options) {
    return peerVersion >= 6 ? Writer().U32(options).bytes() : Bytes{};
}

Bytes EncodeVector(int32_t peerVersion, uint32_t msgId, bool isMethod, std::vector<VectorEntry> const& entries,
                   Bytes const& prefix) {
    Writer w;
    w.Raw(prefix);
    w.I32(static_cast<int32_t>(entries.size()));
    bool const modern = peerVersion >= 9;
    for (VectorEntry const& e : entries) {
        w.I32(e.flags);
        bool const extended = modern && (e.flags & 0x8);
        if (extended || PlugInMessage(msgId))
            w.I32(e.extra);
        if (extended) {
            w.I32(e.nameRecord ? 1 : 0);
            if (e.nameRecord)
                w.PStr(e.name1).PStr(e.name2).I32(e.num1).I32(e.num2);
        }
        if (!isMethod) {
            bool const byPath = modern ? (e.flags & 0x2) != 0 : !e.path.empty();
            w.I32(byPath && !modern ? -1 : e.selector);
            if (byPath) {
                w.I32(static_cast<int32_t>(e.path.size()));
                for (int32_t s : e.path)
                    w.I32(s);
            }
        }
        Bytes const value = EntryValue(peerVersion, e, w.size() + 4);
        w.I32(e.sizeOverride ? *e.sizeOverride : static_cast<int32_t>(value.size())).Raw(value);
    }
    return w.bytes();
}

std::optional<VectorReply> DecodeVectorReply(Reader& r, int32_t peerVersion, bool isMethod) {
    VectorReply out;
    out.count = r.I32();
    if (!isMethod) {
        out.errIndex = r.U32();
        out.errCode = r.I32();
    }
    if (!r.Ok() || out.count < 0 || static_cast<std::size_t>(out.count) > r.Left())
        return std::nullopt;
    for (int32_t i = 0; i < out.count; ++i) {
        ReplyEntry e;
        e.flags = r.I32();
        if (!isMethod) {
            e.selector = r.I32();
            if (e.selector == -1) {
                int32_t const m = r.I32();
                for (int32_t k = 0; k < m && r.Ok(); ++k)
                    e.path.push_back(r.I32());
            }
        }
        e.size = r.I32();
        if (!r.Ok() || e.size < 0 || static_cast<std::size_t>(e.size) > r.Left())
            return std::nullopt;
        Bytes const raw = r.Raw(static_cast<std::size_t>(e.size));
        Reader entry(raw);
        if (e.size > 1) {
            e.type = ReadPeerTD(entry, peerVersion);
            if (!e.type)
                return std::nullopt;
            if (e.flags & 1) {
                e.value = DecodeFlatData(*e.type, entry);
                if (!e.value)
                    return std::nullopt;
            }
        }
        out.entries.push_back(e);
    }
    if (!isMethod && peerVersion > 7) {
        out.errText = r.PStr();
        if (!r.Ok())
            return std::nullopt;
    }
    return out;
}

std::optional<GetVIRefReply> DecodeGetVIRefReply(Reader& r) {
    GetVIRefReply out;
    out.ref = r.U32();
    out.reentrant = r.I32();
    return r.Ok() ? std::optional<GetVIRefReply>(out) : std::nullopt;
}

std::optional<std::vector<CallOutput>> DecodeCallReply(Reader& r, int32_t peerVersion, std::size_t connectors) {
    std::vector<CallOutput> out(connectors);
    for (CallOutput& c : out) {
        int32_t const size = r.I32();
        if (!r.Ok() || size < 0 || static_cast<std::size_t>(size) > r.Left())
            return std::nullopt;
        if (size == 0)
            continue;
        Bytes const raw = r.Raw(static_cast<std::size_t>(size));
        Reader entry(raw);
        c.type = ReadPeerTD(entry, peerVersion);
        if (!c.type)
            return std::nullopt;
        c.value = DecodeFlatData(*c.type, entry);
        // What is left can only be the pad.
        if (!c.value || entry.Left() > 1)
            return std::nullopt;
    }
    return out;
}

}  // namespace wire
