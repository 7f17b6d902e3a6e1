/* Runs the string nodes over fixed texts: a regular-expression replace that
 * swaps its two sub-matches, a match with its sub-matches through the
 * call-library node whose record the linker filled with the engine's own
 * MatchRegExp, Scan For Tokens, Match Pattern, and Spreadsheet String To
 * Array and back through the VI's integer array; prints each result on one
 * line, frees its texts and shuts the engine down. */
#include "BlobSupport.h"
#include "BlobTexts.h"
#include "StringsLayout.h"

ZB_BLOB_CODE_ENTRY(zb_code_entry)

typedef struct SubArray {
    unsigned char* data;
    int32_t pairs[2]; /* count and byte stride */
} SubArray;

typedef TextHandle (*NewHClrProc)(uint32_t size);
typedef int32_t (*RegExpReplaceProc)(TextHandle pattern, TextHandle replacement, TextHandle* input, int32_t caseless,
                                     int32_t multiline, int32_t literal, int32_t offset, int32_t all, int32_t* count,
                                     int32_t* past);
typedef struct Offsets {
    int32_t count;
    int32_t at[1];
} Offsets;
typedef Offsets** OffsetsHandle;
typedef int32_t (*MatchRegExpProc)(TextHandle pattern, TextHandle subject, int32_t caseless, int32_t multiline,
                                   int32_t literal, int32_t offset, OffsetsHandle result);
typedef int32_t (*TokenizeProc)(const unsigned char* text, int32_t length, const void* delimiters,
                                const void* operators, int32_t* offset, int32_t allowEmpty, TextHandle* token,
                                int32_t* index, void* cache);
typedef int32_t (*MakePatternProc)(int32_t length, const unsigned char* pattern, TextHandle* code);
typedef int32_t (*MatchPatternProc)(TextHandle code, int32_t length, const unsigned char* text, int32_t offset,
                                    uintptr_t before, uintptr_t match, uintptr_t after, int32_t* past);
typedef int32_t (*TableToArrayProc)(int32_t length, const unsigned char* table, int32_t formatLength,
                                    const unsigned char* format, const void* map, int32_t type, void* result,
                                    int32_t delimiterLength, const void* delimiter, int32_t multiple);
typedef int32_t (*ArrayToTableProc)(const SubArray* array, const void* map, int32_t type, int32_t formatLength,
                                    const unsigned char* format, TextHandle* result, int32_t delimiterLength,
                                    const unsigned char* delimiter);

enum { kTokenNone = -2, kLineSize = 512 };

/* The line being printed, NUL-terminated. */
typedef struct Line {
    char text[kLineSize];
    int32_t used;
} Line;

static int32_t Length(const char* s) {
    int32_t n = 0;
    while (s[n])
        ++n;
    return n;
}

/* Appends the bytes, a line feed written as "\n". */
static void AppendBytes(Line* line, const unsigned char* bytes, int32_t n) {
    for (int32_t i = 0; i < n && line->used < kLineSize - 3; ++i) {
        if (bytes[i] == '\n') {
            line->text[line->used++] = '\\';
            line->text[line->used++] = 'n';
        } else {
            line->text[line->used++] = (char)bytes[i];
        }
    }
    line->text[line->used] = 0;
}

static void Append(Line* line, const char* s) {
    AppendBytes(line, (const unsigned char*)s, Length(s));
}

static void AppendText(Line* line, TextHandle h) {
    if (h && *h)
        AppendBytes(line, (*h)->str, (*h)->cnt);
}

static TextHandle NewText(const ZBCallbackTable* table, const char* s) {
    int32_t const n = Length(s);
    TextHandle h = ZB_SLOT(table, DSNewHClr, NewHClrProc)((uint32_t)(sizeof(int32_t) + n));
    if (!h)
        return h;
    (*h)->cnt = n;
    for (int32_t i = 0; i < n; ++i)
        (*h)->str[i] = (unsigned char)s[i];
    return h;
}

static void Dispose(const ZBCallbackTable* table, TextHandle h) {
    if (h)
        ZB_SLOT(table, DSDisposeHandle, DisposeProc)(h);
}

/* "speed=42" with its two groups swapped. */
static void RegExp(Line* line, const ZBCallbackTable* table) {
    TextHandle pattern = NewText(table, "([a-z]+)=([0-9]+)");
    TextHandle replacement = NewText(table, "$2 from $1");
    TextHandle input = NewText(table, "speed=42");
    int32_t count = 0, past = 0;
    int32_t const err = ZB_SLOT(table, RegExpReplace, RegExpReplaceProc)(pattern, replacement, &input, 0, 0, 0, 0,
                                                                          0, &count, &past);
    Append(line, "regexp '");
    if (!err && count == 1)
        AppendText(line, input);
    Append(line, "'");
    Dispose(table, pattern);
    Dispose(table, replacement);
    Dispose(table, input);
}

/* The bytes of the text from start to end, when both are in it. */
static void AppendPart(Line* line, const char* text, int32_t start, int32_t end) {
    if (start >= 0 && start <= end && end <= Length(text))
        AppendBytes(line, (const unsigned char*)text + start, end - start);
}

/* "speed=42" matched with its two groups. */
static void Match(Line* line, struct DSHeader* ds, const ZBCallbackTable* table) {
    static const char subject[] = "speed=42";
    DynLibNameTable const* names = ZB_AT(ds, STRINGS_MATCHNAMES, DynLibNameTable);
    DynLibRecord const* library = ZB_AT(ds, names->recordOffset, DynLibRecord);
    MatchRegExpProc match = (MatchRegExpProc)library->function;
    TextHandle pattern = NewText(table, "([a-z]+)=([0-9]+)");
    TextHandle text = NewText(table, subject);
    OffsetsHandle result = (OffsetsHandle)ZB_SLOT(table, DSNewHClr, NewHClrProc)((uint32_t)sizeof(int32_t));
    Append(line, ", match");
    if (match && pattern && text && result && !match(pattern, text, 0, 0, 0, 0, result)) {
        for (int32_t i = 0; i + 1 < (*result)->count; i += 2) {
            Append(line, " '");
            AppendPart(line, subject, (*result)->at[i], (*result)->at[i + 1]);
            Append(line, "'");
        }
    }
    Dispose(table, pattern);
    Dispose(table, text);
    Dispose(table, (TextHandle)result);
}

/* The tokens of a text between the default delimiters. */
static void Tokens(Line* line, const ZBCallbackTable* table) {
    static const char text[] = "alpha beta  gamma";
    int32_t offset = 0;
    TextHandle token = 0;
    Append(line, ", tokens '");
    for (int32_t n = 0; n < 8 && offset >= 0; ++n) {
        int32_t index = kTokenNone;
        if (ZB_SLOT(table, TokenizeString, TokenizeProc)((const unsigned char*)text, Length(text), 0, 0, &offset, 0,
                                                         &token, &index, 0) ||
            index == kTokenNone)
            break;
        if (n)
            Append(line, "|");
        AppendText(line, token);
    }
    Append(line, "'");
    Dispose(table, token);
}

/* A run of digits in a text: before, match and after. */
static void Pattern(Line* line, const ZBCallbackTable* table) {
    static const char pattern[] = "[0-9]+";
    static const char text[] = "order 1234 shipped";
    TextHandle code = 0, before = 0, match = 0, after = 0;
    int32_t past = -1;
    if (!ZB_SLOT(table, MakePattern, MakePatternProc)(Length(pattern), (const unsigned char*)pattern, &code))
        ZB_SLOT(table, MatchPattern, MatchPatternProc)(code, Length(text), (const unsigned char*)text, 0,
                                                       (uintptr_t)&before, (uintptr_t)&match, (uintptr_t)&after,
                                                       &past);
    Append(line, ", pattern '");
    AppendText(line, before);
    Append(line, "' '");
    AppendText(line, match);
    Append(line, "' '");
    AppendText(line, after);
    Append(line, "'");
    TextHandle all[] = {code, before, match, after};
    for (int32_t i = 0; i < 4; ++i)
        Dispose(table, all[i]);
}

/* "1,2,3" into the integer array and back with ";". */
static void Spreadsheet(Line* line, struct DSHeader* ds, const ZBCallbackTable* table) {
    static const char in[] = "1,2,3";
    int32_t*** values = ZB_AT(ds, STRINGS_VALUES, int32_t**);
    TextHandle out = 0;
    Append(line, ", table '");
    if (!ZB_SLOT(table, TableToArray, TableToArrayProc)(Length(in), (const unsigned char*)in, 2,
                                                        (const unsigned char*)"%d", zb_code_end.typeMap,
                                                        STRINGS_VALUES_TYPE, values, 1, ",", 0) &&
        *values) {
        SubArray array = {(unsigned char*)(**values + 1), {(**values)[0], (int32_t)sizeof(int32_t)}};
        if (!ZB_SLOT(table, ArrayToTable, ArrayToTableProc)(&array, zb_code_end.typeMap, STRINGS_VALUES_TYPE, 2,
                                                            (const unsigned char*)"%d", &out, 1,
                                                            (const unsigned char*)";"))
            AppendText(line, out);
    }
    Append(line, "'");
    Dispose(table, out);
}

ZB_BLOB_EXPORT uintptr_t zb_code_entry(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                       const ZBCallbackTable* table) {
    (void)yield;
    Line line;
    line.used = 0;
    line.text[0] = 0;
    Append(&line, "zbfix strings: ");
    RegExp(&line, table);
    Match(&line, ds, table);
    Tokens(&line, table);
    Pattern(&line, table);
    Spreadsheet(&line, ds, table);
    ZB_SLOT(table, DBPrintf, ZBPrintfProc)("%s", line.text);
    ZB_SLOT(table, ZBShutDown, ZBShutDownProc)(ds->dataSpace);
    return ZBFinish(ds, qe);
}
