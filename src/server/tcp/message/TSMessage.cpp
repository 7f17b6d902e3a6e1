/*
 * Describes the protocol's messages in one constant table and does the byte-level work on headers
 * and greetings. The message id is the table index, so the name, reply and validity lookups all
 * test the id against kTSLastMessage before touching a row. TSNegotiateGreeting parses a greeting
 * body into a version and credentials, and TSGreetingRefusal turns the negotiated version into the
 * error for a refusal. Nothing here keeps state between calls; whether a connection has been
 * greeted is passed in by the caller.
 */
#include "server/tcp/message/TSMessage.h"

#include "manager/numeric/ByteOrder.h"

namespace {

// Direction bits of the table rows, tested by TSCheckValidity against the caller's dirFlag.
constexpr uint32_t kC = kTSMsgToServer;
constexpr uint32_t kS = kTSMsgToClient;
// Marks a row without a reply. TSMessageReplyId gives the same -1 for an id past the table, so the
// two cases look alike to its caller.
constexpr int32_t kNone = -1;

// The client's own version in the body, then its credentials from 9 on.
constexpr uint32_t kCredentialsFrom = 9;

// Unsigned, so that lengths and versions from the wire compare as large numbers rather than
// negative ones: FF FF FF FF is 4294967295, not -1.
uint32_t Word(unsigned char const* p) {
    return static_cast<uint32_t>(GetALong(p));
}

}  // namespace

// A row's position is its message id, and the second column is the position of its reply: row 4,
// kTSCallSend, names 14, which is kTSCallReturn. Inserting or moving a row therefore shifts ids
// and breaks the reply numbers after it. The closing row has a null name and no direction bit.
TSMsgProp const gMsgProp[kTSLastMessage + 2] = {
    {"kTSClientSaysHeaveno", 10, 5, kC},
    {"kTSAppAttrVectorSend", 11, 5, kC | kTSMsgVector},
    {"kTSVIAttrVectorSend", 12, 5, kC | kTSMsgVector | kTSMsgVIVector},
    {"kTSGetVIRefSend", 13, 5, kC},
    {"kTSCallSend", 14, 5, kC},
    {"kTSAppDoMethodSend", 15, 5, kC},
    {"kTSVIDoMethodSend", 16, 5, kC | kTSMsgVIVector},
    {"kTSReleaseRef", kNone, 5, kC},
    {"kTSClientBye", 17, 5, kC},
    {"kTSResetDownSend", 19, 5, kC},
    {"kTSServerSaysHeaveno", kNone, 5, kS},
    {"kTSAppAttrVectorReturn", kNone, 5, kS | kTSMsgVector},
    {"kTSVIAttrVectorReturn", kNone, 5, kS | kTSMsgVector | kTSMsgVIVector},
    {"kTSGetVIRefReturn", kNone, 5, kS},
    {"kTSCallReturn", kNone, 5, kS},
    {"kTSAppDoMethodReturn", kNone, 5, kS},
    {"kTSVIDoMethodReturn", kNone, 5, kS | kTSMsgVIVector},
    {"kTSServerBye", kNone, 5, kS},
    {"kTSErrorStopSend", kNone, 5, kS},
    {"kTSResetDownReturn", kNone, 5, kS},
    {"kTSGetObjRefSend", 21, 5, kC},
    {"kTSGetObjRefReturn", kNone, 5, kS},
    {"kTSObjAttrVectorSend", 23, 6, kC | kTSMsgVector},
    {"kTSObjAttrVectorReturn", kNone, 6, kS | kTSMsgVector},
    {"kTSObjDoMethodSend", 25, 6, kC},
    {"kTSObjDoMethodReturn", kNone, 6, kS},
    {"kTSCreateNewVISend", 27, 6, kC},
    {"kTSCreateNewVIReturn", kNone, 6, kS},
    {"kTSCreateNewVIObjSend", 29, 6, kC},
    {"kTSCreateNewVIObjReturn", kNone, 6, kS},
    {"kTSTypeCastObjSend", 31, 6, kC},
    {"kTSTypeCastObjReturn", kNone, 6, kS},
    {"kTSPingSend", 33, 6, kC},
    {"kTSPingReturn", kNone, 6, kS},
    {"kTSReleaseObjRef", kNone, 6, kC},
    {"kTSUnrecognizedMsgReturn", kNone, 6, kS},
    {"kTSObjAttrVectorSendForPlugInObject", 37, 6, kC | kTSMsgVector},
    {"kTSObjAttrVectorReturnForPlugInObject", kNone, 6, kS | kTSMsgVector},
    {"kTSObjDoMethodSendForPlugInObject", 39, 7, kC},
    {"kTSObjDoMethodReturnForPlugInObject", kNone, 7, kS},
    {"kTSProjAttrVectorSend", 41, 8, kC | kTSMsgVector},
    {"kTSProjAttrVectorReturn", kNone, 8, kS | kTSMsgVector},
    {"kTSProjMethSend", 43, 8, kC | kTSMsgVector},
    {"kTSProjMethReturn", kNone, 8, kS | kTSMsgVector},
    {"kTSTypeCastProjRefSend", 45, 8, kC},
    {"kTSTypeCastProjRefReturn", kNone, 8, kS},
    {"kTSReleaseProjRef", kNone, 8, kC},
    {"kTSZBTargetAttrVectorSend", 48, 8, kC | kTSMsgVector},
    {"kTSZBTargetAttrVectorReturn", kNone, 8, kS | kTSMsgVector},
    {"kTSZBTargetMethSend", 50, 8, kC | kTSMsgVector},
    {"kTSZBTargetMethReturn", kNone, 8, kS | kTSMsgVector},
    {"kTSTypeCastZBTargetRefSend", 52, 8, kC},
    {"kTSTypeCastZBTargetRefReturn", kNone, 8, kS},
    {"kTSReleaseZBTargetRef", kNone, 8, kC},
    {"kTSSecCredentialsSend", 55, 9, kC},
    {"kTSSecCredentialsReturn", kNone, 9, kS},
    {"kTSVITypeCastObjSend", 57, 9, kC},
    {"kTSVITypeCastObjReturn", kNone, 9, kS},
    {"kTSObjDoExternalMethodSend", 59, 9, kC},
    {"kTSObjDoExternalMethodReturn", kNone, 9, kS},
    {"kTSReleaseZBAppRef", kNone, 9, kC},
    {nullptr, kNone, 0, 0},
};

// Reads 16 bytes, four 32-bit fields at offsets 0, 4, 8 and 12; the caller must have them all. The
// error stays signed, the others are unsigned.
TSMessageHeader TSDecodeHeader(unsigned char const* bytes) {
    return {GetALong(bytes), Word(bytes + 4), Word(bytes + 8), Word(bytes + 12)};
}

// Uses the same offsets as TSDecodeHeader, and the two must change together. The buffer needs room
// for 16 bytes.
void TSEncodeHeader(TSMessageHeader const& h, unsigned char* bytes) {
    SetALong(bytes, h.error);
    SetALong(bytes + 4, static_cast<int32_t>(h.msgId));
    SetALong(bytes + 8, static_cast<int32_t>(h.uniqueId));
    SetALong(bytes + 12, static_cast<int32_t>(h.length));
}

char const* TSMessageName(uint32_t id) {
    // The bound leaves out the table's last element, whose name is null.
    return id <= kTSLastMessage ? gMsgProp[id].name : "unknown";
}

int32_t TSMessageReplyId(uint32_t id) {
    return id <= kTSLastMessage ? gMsgProp[id].replyId : kNone;
}

// The order of tests decides the answer. Before the greeting, any id other than greetingId gives
// kTSMsgShouldBeGreeting, even one outside the table. The range test must precede the flags
// lookup, which indexes by id. After the greeting, id 14 checked with kTSMsgToServer gives
// kTSMsgWrongDirection, because that row carries kTSMsgToClient.
TSValidity TSCheckValidity(uint32_t id, bool greeted, uint32_t greetingId, uint32_t dirFlag) {
    if (!greeted && id != greetingId)
        return kTSMsgShouldBeGreeting;
    if (id > kTSLastMessage)
        return kTSMsgOutOfRange;
    if (!(gMsgProp[id].flags & dirFlag))
        return kTSMsgWrongDirection;
    return kTSMsgValid;
}

TSGreeting TSNegotiateGreeting(uint32_t uniqueId, unsigned char const* body, uint32_t size) {
    // With an empty body, uniqueId stands as the client's version. The negotiated version starts
    // at 0, so every early return below means no agreement.
    TSGreeting g = {true, uniqueId, 0, nullptr, 0};
    if (size != 0) {
        if (size < 4 || !body) {
            g.wellFormed = false;
            return g;
        }
        g.clientVersion = Word(body);
        if (g.clientVersion >= kCredentialsFrom) {
            uint32_t const left = size - 4;
            uint32_t const n = left >= 4 ? Word(body + 4) : 0;
            // Testing left < 4 first keeps left - 4 from wrapping around. A body of 20 bytes
            // leaves 16 after the version, so the credentials may take up to 12; bytes beyond the
            // stated length are accepted and ignored.
            if (left < 4 || n > left - 4) {
                g.wellFormed = false;
                return g;
            }
            // Points into the body without copying, so the body must outlive the greeting's use of
            // the credentials.
            g.credentials = body + 8;
            g.credentialsLength = n;
        }
    }
    // A well-formed greeting can still end with 0 here: when uniqueId is above our protocol
    // version, or when the client's version is 4 or less.
    if (uniqueId > static_cast<uint32_t>(kTSProtocolVersion) || g.clientVersion <= 4)
        return g;
    // Takes the lower of the two versions. The comparison is unsigned, and the result is at most
    // kTSProtocolVersion, so it fits the signed field.
    g.negotiated = static_cast<int32_t>(
        g.clientVersion < static_cast<uint32_t>(kTSProtocolVersion) ? g.clientVersion : kTSProtocolVersion);
    return g;
}

// Expects the negotiated value of TSNegotiateGreeting. 0 means no common version, 5 or 6 gives the
// plain refusal, and 7 or more gives the credentials error.
MgErr TSGreetingRefusal(int32_t negotiated) {
    if (negotiated == 0)
        return kTSNoCommonVersionErr;
    return negotiated <= 6 ? kTSRefusedErr : kTSCredentialsErr;
}
