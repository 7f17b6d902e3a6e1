// Text of project XML: wide text to escaped UTF-8 for attribute values
// (single or double quoted) and element content, and the names the writer
// may emit. Text that XML cannot hold (controls other than tab, line feed
// and carriage return, unpaired surrogates, U+FFFE and U+FFFF) is refused.
#pragma once

#include <string>

#include "platform/VRQText.h"

// & < > ' " as entities; tab, line feed and carriage return as character
// references, so that attribute normalisation gives them back.
bool EscapeAttribute(ql::vrq::WideString const& text, std::string* out);
// & < > as entities; a carriage return as a character reference.
bool EscapeText(ql::vrq::WideString const& text, std::string* out);
// The same rules on UTF-8 text already checked by a parser.
void EscapeAttributeUtf8(char const* text, std::string* out);
void EscapeTextUtf8(char const* text, std::size_t length, std::string* out);
// A name of the XML grammar: ASCII letters, digits, "_", ":", ".", "-" (no
// digit, "." or "-" first), or beyond ASCII a name the parser takes.
bool IsXmlName(ql::vrq::WideString const& name);
// Whether the text is a well-formed XML document.
bool XmlParserAccepts(std::string const& text);
