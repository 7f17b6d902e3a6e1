/*
 * Decodes the fields that come before the parameter vector of a property or method request, and
 * the options word that follows a property vector. One table row for each message id drives both
 * the two classifying functions and the prefix reader, so an id without a row is neither kind and
 * gets mgArgErr. Fields are taken from the reader in wire order (reference, class, selector,
 * extra) and reading stops at the first one that fails.
 */
#include "server/tcp/message/TSVectorPrefix.h"

#include "server/tcp/message/TSBodyFields.h"
#include "server/tcp/message/TSMessage.h"

namespace {

constexpr int32_t kAppClass = 1;
constexpr int32_t kVIClass = 2;
constexpr uint32_t kClearedOption = 0x200;

// What precedes the vector of each request.
struct PrefixRow {
    uint32_t msgId;
    bool method;
    // With 10 here, a version 9 peer sends no reference and ref stays 0; a version 10 peer's first
    // word is the reference.
    int32_t refFrom;    // the peer version that sends the reference
    int32_t classFrom;  // the one that sends the class; 0: never
    int32_t defaultClass;
    bool extra;
    bool negativeRefused;  // a negative selector has no descriptor
};

constexpr PrefixRow kRows[] = {
    {kTSAppAttrVectorSend, false, 10, 0, kAppClass, false, false},
    {kTSVIAttrVectorSend, false, 0, 9, kVIClass, false, false},
    {kTSObjAttrVectorSend, false, 0, 0, 0, false, false},
    {kTSObjAttrVectorSendForPlugInObject, false, 0, 0, 0, false, false},
    {kTSProjAttrVectorSend, false, 0, 0, 0, false, false},
    {kTSZBTargetAttrVectorSend, false, 0, 0, 0, false, false},
    {kTSAppDoMethodSend, true, 10, 0, kAppClass, false, false},
    {kTSVIDoMethodSend, true, 0, 9, kVIClass, false, false},
    {kTSObjDoMethodSend, true, 0, 0, 0, false, true},
    {kTSProjMethSend, true, 0, 0, 0, false, true},
    {kTSZBTargetMethSend, true, 0, 0, 0, false, true},
    {kTSObjDoMethodSendForPlugInObject, true, 0, 0, 0, true, false},
    {kTSObjDoExternalMethodSend, true, 0, 0, 0, true, false},
};

PrefixRow const* Row(uint32_t msgId) {
    for (PrefixRow const& row : kRows)
        if (row.msgId == msgId)
            return &row;
    return nullptr;
}

}  // namespace

bool TSIsPropertyVectorMessage(uint32_t msgId) {
    PrefixRow const* const row = Row(msgId);
    return row && !row->method;
}

bool TSIsMethodVectorMessage(uint32_t msgId) {
    PrefixRow const* const row = Row(msgId);
    return row && row->method;
}

MgErr TSReadVectorPrefix(TCPPacketInflateHelper& r, uint32_t msgId, int32_t peerVersion, TSVectorPrefix* out) {
    PrefixRow const* const row = Row(msgId);
    if (!row)
        return mgArgErr;
    *out = TSVectorPrefix{};
    // The default stands unless the class is sent: for kTSVIAttrVectorSend a version 8 peer gets
    // kVIClass with nothing read, and a version 9 peer's own word replaces it.
    out->classId = row->defaultClass;
    int32_t word = 0;
    if (peerVersion >= row->refFrom) {
        if (!TSReadInt(r, &word))
            return mgArgErr;
        out->ref = static_cast<uint32_t>(word);
    }
    // Rows without a default class always send theirs.
    if ((row->defaultClass == 0 || (row->classFrom && peerVersion >= row->classFrom)) && !TSReadInt(r, &out->classId))
        return mgArgErr;
    if (!row->method)
        return mgNoErr;
    if (!TSReadInt(r, &out->selector))
        return mgArgErr;
    // Tested before the extra word, so a refused request leaves the rest of its body unread.
    if (row->negativeRefused && out->selector < 0)
        return kTSBadMethodErr;
    if (row->extra && !TSReadInt(r, &out->methodExtra))
        return mgArgErr;
    return mgNoErr;
}

MgErr TSReadPropertyOptions(TCPPacketInflateHelper& r, int32_t peerVersion, uint32_t* options) {
    *options = 0;
    // Nothing is consumed here, since these peers send no such word.
    if (peerVersion < 6)
        return mgNoErr;
    // A received 0x201 comes out as 0x1.
    int32_t word = 0;
    if (!TSReadInt(r, &word))
        return mgArgErr;
    *options = static_cast<uint32_t>(word) & ~kClearedOption;
    return mgNoErr;
}
