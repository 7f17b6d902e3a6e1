// The reply machinery shared by every request: status texts, the reply
// header, the output queue, the write loop and the error pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "manager/memory/InputBuf.h"
#include "manager/report/MgErr.h"

struct PlatformFile;
struct WebConnInfo;

char const* WebServerStatusText(int32_t status);
// The header text of the reply (empty for HTTP/0.9).
std::string WebServerReplyHeader(WebConnInfo const* conn, char const* contentType, int32_t bodySize);
MgErr WebServerQueueReply(WebConnInfo* conn, char const* contentType, std::unique_ptr<InputBuf> body,
                          bool withLength);
MgErr WebServerStartWrite(WebConnInfo* conn, int32_t closeWhenWritten, int32_t logMode);
MgErr WebServerSendErrorReply(WebConnInfo* conn);
// Sends the header and the open file of size bytes (kept by the connection
// until it closes), then closes; the access entry counts the bytes sent.
MgErr WebServerSendFileReply(WebConnInfo* conn, char const* contentType, PlatformFile* file, int64_t size);
// A source over a copy of the text.
std::unique_ptr<InputBuf> WebTextSource(std::string const& text);

std::string WebServerEscapeHTML(char const* text, int32_t length);
// "+" is a space, "%XX" a byte; returns the decoded length and writes the
// bytes when out is given.
int32_t WebServerDecodeURL(char const* text, int32_t length, char* out);
