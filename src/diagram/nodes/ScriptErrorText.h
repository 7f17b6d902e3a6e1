// The source text of a script node's error: the engine's text of the code
// with the node's values substituted. Neither the engine's text nor the
// server's is ever handed to printf as a format.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "manager/report/MgErr.h"

// A value for one conversion: a number, or a text when text is set.
struct ScriptTextArg {
    int64_t number = 0;
    char const* text = nullptr;
};

// The format with %d %i %u %x %X %s (any flags, width, precision or length
// written with them) each replaced by the next value, numbers in decimal (hex
// for x and X), texts as they are; "%%" gives '%'. A conversion past the
// values gives nothing; any other '%' sequence (%n among them) is kept as
// written.
std::string SubstituteScriptText(std::string_view format, std::span<ScriptTextArg const> args);

// What the node failed with and the values its text names.
struct ScriptFailure {
    MgErr code;
    char const* serverText;  // the server's error text, NUL-terminated
    int32_t variableId;      // the variable being passed, 0 for none
    int32_t word1;
    int32_t word2;
};

// A failed execution that left a result word 0 is 1089, not 1050.
MgErr ScriptFailureCode(ScriptFailure const& f);
// The text of the failure (its code already through ScriptFailureCode).
std::string ScriptFailureText(ScriptFailure const& f);
