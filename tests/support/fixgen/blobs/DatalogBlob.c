/* Writes 1000 records of its cluster (an index and its square) to a
 * datalog in "/c/tmp", reads them back by index from the last to the first
 * and sums a checksum over them; lists the datalogs of its type in
 * "/c/tmp", lists its own folder for its own name and asks whether that
 * folder is one; prints the results, frees its paths and texts and shuts
 * the engine down. */
#include "BlobLine.h"
#include "BlobSupport.h"
#include "BlobTexts.h"
#include "DatalogLayout.h"

ZB_BLOB_CODE_ENTRY(zb_code_entry)

enum { kRecords = 1000 };

/* text runs on for count handles behind the one declared, so an index must be checked against
   count and not against the declared bound. */
typedef struct TextArray {
    int32_t count;
    TextHandle text[1];
} TextArray;
typedef TextArray** TextArrayHandle;

/* Laid over the data space at DATALOG_RECORD and DATALOG_READBACK, so its fields must agree with
   the record type that the VI's type map describes there. */
typedef struct Record {
    int32_t index;
    int32_t square;
} Record;

typedef struct DatalogBlock {
    uint32_t refnum;
    void* typeMap;
    int32_t typeIndex;
} DatalogBlock;

typedef struct Time128 {
    uint32_t words[4];
} Time128;

/* ZB_SLOT casts a slot to one of these types without a check, so each must match the parameters of
   the engine routine it is used for. */
typedef void* (*NewHClrProc)(uint32_t size);
typedef PathHandle (*EmptyPathProc)(PathHandle p);
typedef int32_t (*NewFileProc)(PathHandle path, int16_t deny, TextHandle group, const int16_t* permissions,
                               void* typeMap, int32_t typeIndex, uint32_t* refnum, int32_t replace, int16_t access);
typedef int32_t (*WriteProc)(uint32_t refnum, void* typeMap, int32_t refnumTypeIndex, int16_t mode, int64_t offset,
                             int32_t dataTypeIndex, const void* data, int64_t* position, int32_t flags);
typedef int32_t (*EOFProc)(uint32_t refnum, void* typeMap, int32_t typeIndex, int16_t mode, int32_t set,
                           int32_t* eof32, int64_t* eof64);
typedef int32_t (*SeekProc)(uint32_t refnum, void* typeMap, int32_t typeIndex, int16_t mode, const int64_t* offset,
                            int64_t* position, int32_t recordSizeFlags, int32_t getOnly);
typedef int32_t (*ReadDatalogProc)(const DatalogBlock* block, int32_t* count, void* data, void* typeMap,
                                   int32_t outputTypeIndex, int32_t countTypeIndex, int32_t flags, void* ds);
typedef int32_t (*CloseProc)(uint32_t refnum);
typedef int32_t (*ListFolderProc)(PathHandle path, TextHandle pattern, void* typeMap, int32_t typeIndex,
                                  TextArrayHandle* files, TextArrayHandle* folders);
typedef int32_t (*CopyPathProc)(PathHandle from, PathHandle out);
typedef int32_t (*StripPathProc)(PathHandle path, PathHandle parent, TextHandle* name);
typedef int32_t (*InfoProc)(PathHandle path, uint8_t* isFolder, uint32_t* size, Time128* modTime);

/* The names of a listing, each quoted. */
static void AppendNames(Line* line, TextArrayHandle names) {
    /* A null list, or a handle to null, adds nothing. Two names a and b come out as 'a', 'b', and
       an entry without text as ''. */
    for (int32_t i = 0; names && *names && i < (*names)->count; ++i) {
        TextHandle h = (*names)->text[i];
        Append(line, i ? ", '" : "'");
        if (h && *h)
            AppendBytes(line, (*h)->str, (*h)->cnt);
        Append(line, "'");
    }
}

static void AppendNumber(Line* line, uint32_t n) {
    /* The largest value, 4294967295, has 10 digits, so they and the NUL fit. Digits are filled
       from the back: 1000 ends with at = 7. The do loop runs once even for 0, which prints "0". */
    char digits[12];
    int32_t at = 11;
    digits[at] = 0;
    do {
        digits[--at] = (char)('0' + n % 10);
        n /= 10;
    } while (n);
    Append(line, digits + at);
}

/* Takes null, so the callers can release everything on one path, whether or not it was made. */
static void Dispose(const ZBCallbackTable* table, void* h) {
    if (h)
        ZB_SLOT(table, DSDisposeHandle, DisposeProc)(h);
}

static void DisposeNames(const ZBCallbackTable* table, TextArrayHandle names) {
    /* The texts go first, because their handles can be reached only through the array. */
    for (int32_t i = 0; names && *names && i < (*names)->count; ++i)
        Dispose(table, (*names)->text[i]);
    Dispose(table, names);
}

static PathHandle PathOf(const ZBCallbackTable* table, const char* text) {
    PathHandle path = 0;
    /* The path is disposed of on failure too, in case the call had already set it. Callers see 0
       and report -2. */
    if (ZB_SLOT(table, FTextToPath, TextToPathProc)(text, Length(text), &path)) {
        Dispose(table, path);
        return 0;
    }
    return path;
}

static TextHandle NewText(const ZBCallbackTable* table, const char* s) {
    int32_t const n = Length(s);
    /* Room for the count and the bytes, without a NUL: "datalog*" takes 4 + 8 = 12 bytes. */
    TextHandle h = (TextHandle)ZB_SLOT(table, DSNewHClr, NewHClrProc)((uint32_t)(sizeof(int32_t) + n));
    if (!h)
        return h;
    (*h)->cnt = n;
    for (int32_t i = 0; i < n; ++i)
        (*h)->str[i] = (unsigned char)s[i];
    return h;
}

/* The records written and read back: the count and the checksum, or an error. */
static int32_t WriteAndRead(struct DSHeader* ds, const ZBCallbackTable* table, PathHandle file, int32_t* count,
                            uint32_t* checksum) {
    void* map = ds->typeMap;
    /* The refnum lives in the data space at DATALOG_LOG, the datum whose type index the later
       calls pass along with it. */
    uint32_t* refnum = ZB_AT(ds, DATALOG_LOG, uint32_t);
    int32_t err = ZB_SLOT(table, RTFPNewFile, NewFileProc)(file, 0, 0, 0, map, DATALOG_RECORD_TYPE, refnum, 1, 0);
    Record* record = ZB_AT(ds, DATALOG_RECORD, Record);
    for (int32_t i = 0; !err && i < kRecords; ++i) {
        record->index = i;
        /* The largest square, 999 * 999 = 998001, fits an int32_t. */
        record->square = i * i;
        err = ZB_SLOT(table, FPWrite, WriteProc)(*refnum, map, DATALOG_LOG_TYPE, 0, 0, DATALOG_RECORD_TYPE, record, 0,
                                                 0);
    }
    if (!err)
        err = ZB_SLOT(table, FPEOF, EOFProc)(*refnum, map, DATALOG_LOG_TYPE, 0, 0, count, 0);
    DatalogBlock const block = {*refnum, map, DATALOG_LOG_TYPE};
    Record* back = ZB_AT(ds, DATALOG_READBACK, Record);
    /* Seeks to each record by its index, so the read-back doesn't depend on the order of writing.
       The factor 31 makes the checksum depend on the order: record 999 gives 999 + 998001 =
       999000, then record 998 gives 999000 * 31 + 998 + 996004 = 31966002. Later sums wrap modulo
       2^32. */
    for (int32_t i = kRecords - 1; !err && i >= 0; --i) {
        int64_t const offset = i;
        int64_t position = 0;
        err = ZB_SLOT(table, FPSeek, SeekProc)(*refnum, map, DATALOG_LOG_TYPE, 0, &offset, &position, 0, 0);
        if (!err)
            err = ZB_SLOT(table, FPReadDatalog, ReadDatalogProc)(&block, 0, back, map, DATALOG_READBACK_TYPE, -1, 0,
                                                                 ds->dataSpace);
        if (!err && (back->index != i || back->square != i * i))
            err = -1;
        *checksum = *checksum * 31u + (uint32_t)back->index + (uint32_t)back->square;
    }
    /* An open log is closed after a failure too. The earlier error wins over one from closing, and
       the refnum is cleared so that the data space keeps no closed one. */
    if (*refnum) {
        int32_t const closed = ZB_SLOT(table, RTFPClose, CloseProc)(*refnum);
        err = err ? err : closed;
        *refnum = 0;
    }
    return err;
}

/* The datalogs of the record type in the folder. */
static int32_t ListDatalogs(struct DSHeader* ds, const ZBCallbackTable* table, Line* line) {
    PathHandle folder = PathOf(table, "/c/tmp");
    TextArrayHandle files = 0, folders = 0;
    /* Without a path the listing is skipped and the error is -2; files and folders then stay null,
       which the calls below accept. */
    int32_t const err = folder ? ZB_SLOT(table, FPListFolder, ListFolderProc)(folder, 0, ds->typeMap,
                                                                               DATALOG_RECORD_TYPE, &files, &folders)
                               : -2;
    Append(line, "; /c/tmp holds ");
    AppendNames(line, files);
    DisposeNames(table, files);
    DisposeNames(table, folders);
    Dispose(table, folder);
    return err;
}

/* The VI's own folder: its files named like the VI, and whether it is a folder. */
static int32_t OwnFolder(struct DSHeader* ds, const ZBCallbackTable* table, Line* line) {
    PathHandle self = ZB_SLOT(table, FEmptyPath, EmptyPathProc)(0);
    PathHandle folder = ZB_SLOT(table, FEmptyPath, EmptyPathProc)(0);
    TextHandle name = 0, pattern = NewText(table, "datalog*");
    TextArrayHandle files = 0, folders = 0;
    uint8_t isFolder = 0;
    uint32_t size = 0;
    Time128 modified;
    /* Each step below runs only while err is 0, since it uses what the one before produced: the
       VI's path, then its folder, then the listing. */
    int32_t err = self && folder && pattern ? 0 : -3;
    if (!err)
        err = ZB_SLOT(table, FPVIPath, CopyPathProc)(ds->viPath, self);
    if (!err)
        err = ZB_SLOT(table, FPStripPath, StripPathProc)(self, folder, &name);
    if (!err)
        err = ZB_SLOT(table, FPListFolder, ListFolderProc)(folder, pattern, 0, 0, &files, &folders);
    if (!err)
        err = ZB_SLOT(table, FPFileOrFolderInfo, InfoProc)(folder, &isFolder, &size, &modified);
    /* Reached after a failure as well, with whatever was gathered; zb_code_entry then prints the
       error in place of this line. */
    Append(line, "; its folder lists ");
    AppendNames(line, files);
    Append(line, isFolder ? " and is a folder" : " and is no folder");
    DisposeNames(table, files);
    DisposeNames(table, folders);
    Dispose(table, name);
    Dispose(table, pattern);
    Dispose(table, folder);
    Dispose(table, self);
    return err;
}

/* Runs from start to end in one call, without polling yield or going to sleep. */
ZB_BLOB_EXPORT uintptr_t zb_code_entry(struct DSHeader* ds, const int32_t* yield, QElement* qe,
                                       const ZBCallbackTable* table) {
    (void)yield;
    Line line;
    line.used = 0;
    line.text[0] = 0;
    int32_t count = 0;
    uint32_t checksum = 0;
    PathHandle file = PathOf(table, "/c/tmp/datalog.dat");
    int32_t err = file ? WriteAndRead(ds, table, file, &count, &checksum) : -2;
    /* The path can go now, because WriteAndRead has closed the log before it returns. */
    Dispose(table, file);
    Append(&line, "zbfix datalog: ");
    AppendNumber(&line, (uint32_t)count);
    Append(&line, " records, checksum ");
    AppendNumber(&line, checksum);
    /* Both listings run even when the records failed. The first error in order of the steps is
       reported: with err 0, listed 0 and own -3, the output is "error -3". */
    int32_t const listed = ListDatalogs(ds, table, &line);
    int32_t const own = OwnFolder(ds, table, &line);
    err = err ? err : listed ? listed : own;
    /* The line goes through "%s" because it holds file names, in which a percent sign would
       otherwise be read as a format. */
    if (err)
        ZB_SLOT(table, DBPrintf, ZBPrintfProc)("zbfix datalog: error %d", err);
    else
        ZB_SLOT(table, DBPrintf, ZBPrintfProc)("%s", line.text);
    ZB_SLOT(table, ZBShutDown, ZBShutDownProc)(ds->dataSpace);
    return ZBFinish(ds, qe);
}
