/* Opens a file that is not there, makes an error cluster of the failure
 * and looks the cluster's code up in the error-code files through its
 * call-library node, whose record the linker filled with the engine's own
 * lookup; prints the code, the cluster's source and the text, frees them
 * and shuts the engine down. */
#include "BlobLine.h"
#include "BlobSupport.h"
#include "BlobTexts.h"
#include "ErrorsLayout.h"

ZB_BLOB_CODE_ENTRY(zb_code_entry)

enum { kOpenExisting = 0, kReadOnly = 1, kCStringSource = 0x34 };

typedef int32_t (*OpenProc)(PathHandle path, int16_t openMode, int16_t access, int16_t deny, void* typeMap,
                            int32_t typeIndex, uint32_t* refnum, int32_t convert, void* ds);
typedef int32_t (*CloseProc)(uint32_t refnum);
typedef int32_t (*SetErrorProc)(ErrorIOClust* cluster, int32_t status, int32_t code, int32_t sourceKind,
                                const void* source, struct DSHeader* ds);
typedef int32_t (*LookupProc)(int32_t code, TextHandle* text);

static void AppendText(Line* line, TextHandle h) {
    if (h && *h)
        AppendBytes(line, (*h)->str, (*h)->cnt);
}

static void AppendNumber(Line* line, int32_t n) {
    char digits[12];
    int32_t at = 11;
    uint32_t u = n < 0 ? 0u - (uint32_t)n : (uint32_t)n;
    digits[at] = 0;
    do {
        digits[--at] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0)
        digits[--at] = '-';
    Append(line, digits + at);
}

static void Dispose(const ZBCallbackTable* table, void* h) {
    if (h)
        ZB_SLOT(table, DSDisposeHandle, DisposeProc)(h);
}

/* The error of opening a file that is not there. */
static int32_t OpenMissing(struct DSHeader* ds, const ZBCallbackTable* table) {
    static const char missing[] = "/c/tmp/no-such-file.txt";
    PathHandle path = 0;
    int32_t err = ZB_SLOT(table, FTextToPath, TextToPathProc)(missing, Length(missing), &path);
    uint32_t* refnum = ZB_AT(ds, ERRORS_REFNUM, uint32_t);
    if (!err)
        err = ZB_SLOT(table, RTFPOpen, OpenProc)(path, kOpenExisting, kReadOnly, 0, 0, 0, refnum, 0, ds->dataSpace);
    if (!err && *refnum) {
        ZB_SLOT(table, RTFPClose, CloseProc)(*refnum);
        *refnum = 0;
    }
    Dispose(table, path);
    return err;
}

ZB_BLOB_EXPORT uintptr_t zb_code_entry(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                       const ZBCallbackTable* table) {
    (void)yield;
    ErrorIOClust cluster = {0, 0, 0};
    int32_t const err = OpenMissing(ds, table);
    ZB_SLOT(table, SetErrorIOClust, SetErrorProc)(&cluster, err != 0, err, kCStringSource, "Open File", 0);
    DynLibNameTable const* names = ZB_AT(ds, ERRORS_NAMETABLE, DynLibNameTable);
    DynLibRecord const* library = ZB_AT(ds, names->recordOffset, DynLibRecord);
    LookupProc lookup = (LookupProc)library->function;
    TextHandle text = 0;
    int32_t const found = lookup ? lookup(cluster.code, &text) : 0;
    Line line;
    line.used = 0;
    line.text[0] = 0;
    Append(&line, "zbfix errors: code ");
    AppendNumber(&line, cluster.code);
    Append(&line, cluster.status ? " (an error) from '" : " (no error) from '");
    AppendText(&line, (TextHandle)cluster.source);
    Append(&line, lookup ? (found ? "': '" : "': no text '") : "': no lookup '");
    AppendText(&line, text);
    Append(&line, "'");
    ZB_SLOT(table, DBPrintf, ZBPrintfProc)("%s", line.text);
    Dispose(table, text);
    Dispose(table, cluster.source);
    ZB_SLOT(table, ZBShutDown, ZBShutDownProc)(ds->dataSpace);
    return ZBFinish(ds, qe);
}
