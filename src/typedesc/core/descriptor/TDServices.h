// Services of the layers above the type descriptors that descriptor
// operations need: variants, measurement-data classes, OLE variants,
// dynamic measurement data, sessions and names of refnums, the conversion of
// old flat descriptors and identities, the files
// of typedefs and the strict-variant preference. Those layers install them
// at start-up; until then each operation that needs one gives the result
// stated with it.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"
#include "typedesc/core/descriptor/TD.h"
#include "typedesc/core/flat/TDIter.h"
#include "typedesc/core/refcount/TDRefCountedPtr.h"

class BinDataReader;
class BinDataWriter;
class COleVariant;
class MDTBuiltIn;
class TDR;
class TDROMId;
struct TDDotNetNameServices;
class ZBContext;
class ZbVariant;
struct Path_t;
struct SubStringRec;

struct TDServices {
    // Stores the datum of type src (the type's default datum for null data)
    // into the variant handle dstVariant points at, making the variant when
    // there is none. Without it: 53.
    MgErr (*storeIntoVariant)(void const* srcData, TDR const& src, void* dstVariant) = nullptr;
    // Converts between dynamic measurement data and other data; a numeric
    // source kind is its negated type code, the dynamic destination kind 9.
    // Without it: 53.
    MgErr (*convertDynamicData)(void const* src, void* dst, int32_t srcKind, int32_t dstKind, int32_t options,
                                TDR const& srcType, TDR const& dstType) = nullptr;
    // Registers a session of the user-defined refnum kind of dst for the
    // 32-bit value and writes the refnum. Without it: 53.
    MgErr (*registerUserDefinedSession)(uint32_t value, void* dstRefnum, TDR const& dst) = nullptr;
    // The growth (negative: shrinking) of an old flat descriptor when it is
    // brought to the current layout in *change; *needsMutation tells whether
    // it must be. 0, or the error that kept it from being measured.
    MgErr (*oldFlatTDSizeChange)(TDIter flat, uint32_t options, uint32_t version, int32_t* needsMutation,
                                 int32_t* change) = nullptr;
    // Brings an old flat descriptor to the current layout in place, within
    // the room of the iterator. 0 or an error.
    MgErr (*mutateOldFlatTD)(TDIter flat, uint32_t options, uint32_t version) = nullptr;
    // The file of the typedef of that qualified name as loaded in the
    // context: a new path in *path (the caller's), 0; 42 when the typedef is
    // not loaded. Without it: 42.
    MgErr (*findTypedefPath)(CPStrList const& qualifiedName, ZBContext* context, Path_t*** path) = nullptr;
    // The built-in descriptor of that number (the built-in type table).
    // Without it: none.
    TDR (*builtInTD)(int32_t entry) = nullptr;
    // The position of the event code in the event-type enumeration (the
    // run-time primitives). Without it: the code itself.
    void (*eventToEventTypeEnum)(uint32_t event, uint32_t* value) = nullptr;
    // The type of the variant, null when it has none. Without it: none.
    TDImpPtr (*variantType)(ZbVariant const* variant) = nullptr;
    // Gives the variant the type with empty data. Without it: 53.
    MgErr (*setVariantType)(ZbVariant* variant, TDR const& type) = nullptr;
    // The session of the generic refnum cookie in *session, *found 1 when
    // there is one, both cleared first; 0 or an error. Without it: 53.
    MgErr (*cookieToSession)(uint32_t cookie, uint32_t* session, int32_t* found) = nullptr;
    // The name of the resource object the refnum at *refnum names, copied
    // into the string handle *name (the whole name for size -1, else at most
    // size bytes); the handle freed and cleared when there is no object.
    // Without it: 53.
    MgErr (*copyRefObjName)(uint32_t const* refnum, LStrHandle* name, int32_t size) = nullptr;
    // The bytes of the flat identity at flat, written by that version, its
    // kind word included; -1 when they would reach past end. Without it:
    // old identities cannot be converted.
    int32_t (*flatRIDoSize)(unsigned char const* flat, int32_t version, unsigned char const* end) = nullptr;
    // Sets this thread's version of the data being converted and returns the
    // one it replaces. Without it: nothing is set.
    int32_t (*setPreviousVersion)(int32_t version) = nullptr;
    // Brings the flat identity in the pointer block *flat of *size bytes
    // from the form of this thread's previous version to the current one; it
    // may free the block and store another, with its size. 0 or an error.
    // Without it: 42.
    MgErr (*mutateRIDoBefore80)(unsigned char** flat, uint32_t* size, ZBContext* context) = nullptr;
    // The alignment mode of the code-generation settings (the data
    // operations); 1 makes clusters 8-byte aligned. Without it: 0.
    int32_t (*codeGenAlignMode)(int32_t unused) = nullptr;
    // The copies of string, substring and path data into a handle variable
    // (the data operations); a bounded or fixed destination is given its
    // size word. Without them: 53.
    MgErr (*copyLStr)(LStrHandle src, LStrHandle* dst) = nullptr;
    // copyLStr of n strings lying one after another into the n slots at dst,
    // up to the first error; without it each takes copyLStr.
    MgErr (*copyLStrRun)(LStrHandle const* src, LStrHandle* dst, int32_t n) = nullptr;
    MgErr (*copyBndFixString)(LStrHandle src, LStrHandle* dst, int32_t sizeWord) = nullptr;
    MgErr (*copySString)(SubStringRec const* src, LStrHandle* dst) = nullptr;
    MgErr (*copySBndFixString)(SubStringRec const* src, LStrHandle* dst, int32_t sizeWord) = nullptr;
    MgErr (*copyPath)(Path_t** src, Path_t*** dst) = nullptr;
    // Stores in the refnum slot the refnum of the resource of that name and
    // refnum type, in the context used where none is known (the run-time
    // primitives). Without it: 53.
    MgErr (*findRefnumByName)(LStrHandle name, void* refnum, TDR const& type) = nullptr;
    // The status queries of a notifier and of a queue by refnum (the
    // execution systems): the object's name into *name (freed and cleared
    // on failure); 0 when it exists, 1 for refnum 0, else the look-up's
    // error (1491, 1492 ...). Without them: 53.
    MgErr (*notifierStatus)(ZBContext* context, uint32_t refnum, LStrHandle* name) = nullptr;
    MgErr (*queueStatus)(ZBContext* context, uint32_t refnum, LStrHandle* name) = nullptr;
    // The object class table (the VI server): whether a class is, or
    // descends from, another; whether it has an info record; whether that
    // marks a control class; whether its references may carry a strict
    // type. Without them: a class is only itself, has no record, is no
    // control and may carry a strict type.
    bool (*zbObjClassIsA)(uint16_t classId, uint16_t ancestorId) = nullptr;
    bool (*zbObjClassHasInfo)(uint16_t classId) = nullptr;
    bool (*zbObjInfoIsControl)(uint16_t classId) = nullptr;
    bool (*isNonProjectZBObjClass)(uint16_t classId) = nullptr;
    // The class relations the object managers record: whether the first
    // identity's class is an ancestor of the second's, and the first parent
    // of an identity's class (0; 1112 when no manager owns it, 1 when the
    // class is not found). Without them: 0 and 1112.
    int32_t (*ridoIsParent)(TDROMId const& parent, TDROMId const& child) = nullptr;
    MgErr (*ridoGetParent)(TDROMId const& id, TDROMId* parent) = nullptr;
    // What the object managers record of user-defined classes: the class
    // kind of the identity's class (4 for other kinds), whether two classes
    // are related, and whether the class is marked. Without them: 4, 0 and
    // false.
    int32_t (*ridoUserDefinedClassKind)(TDROMId const& id) = nullptr;
    int32_t (*ridoUserDefinedClassesRelated)(TDROMId const& a, TDROMId const& b) = nullptr;
    bool (*isUDClassFlagged)(TDROMId const& id) = nullptr;
    // Whether the class of the first refnum type's identity lists the
    // second's identity among its refnum parents. Without it: false.
    bool (*isParentRefnumClass)(TDR const& child, TDR const& parent) = nullptr;
    // Reads the class data that follows the name of a tag-flatten refnum
    // and attaches it to the refnum in *slot (the object managers). Without
    // it: 53, nothing read.
    MgErr (*unflattenRefnum)(TDR const& type, uint32_t* slot, BinDataReader* reader) = nullptr;
    // The strict-variant preference: a variant then matches only a variant.
    bool strictVariants = false;

    // The variant objects. Without them no variant exists: a slot is only
    // ever null, creating and emptying one leave null (0), and the others
    // give 53 (counts 0; two null slots compare equal).
    MgErr (*variantCreate)(ZbVariant** slot) = nullptr;
    MgErr (*variantDestroy)(ZbVariant* variant) = nullptr;
    MgErr (*variantSetToEmpty)(ZbVariant** slot) = nullptr;
    MgErr (*variantCopy)(ZbVariant const* src, ZbVariant** dst) = nullptr;
    // Reads one flattened variant into *slot (a null slot: read and dropped).
    MgErr (*unflattenVariant)(BinDataReader* reader, ZbVariant** slot) = nullptr;
    // The variant's datum copied or converted into dst of the type.
    MgErr (*getVariantData)(ZbVariant const* variant, void* dst, TDR const& type) = nullptr;
    // Bytes released, and bytes of the flattened variant.
    int32_t (*variantReleaseContents)(ZbVariant* variant) = nullptr;
    int32_t (*variantByteSize)(ZbVariant const* variant) = nullptr;
    // The order of two variants (a null slot holds the empty variant).
    int32_t (*variantCompare)(ZbVariant const* a, ZbVariant const* b) = nullptr;

    // The measurement-data class of a flavor; null without it. Each
    // operation is given the carried cluster that lays the datum out, and
    // may touch no byte beyond its data size. Without them: 53, shape 0.
    MDTBuiltIn* (*measureDataClass)(int32_t flavor) = nullptr;
    MgErr (*inflateDefMeasureData)(MDTBuiltIn const* cls, void* data, int32_t mode, TDR const& carried) = nullptr;
    int32_t (*measureDataShape)(MDTBuiltIn const* cls, ShapeType shape, TDR const& carried) = nullptr;
    // A datum of srcType (flavor srcFlavor) into one of dstType (dstFlavor),
    // each laid out by its type's carried cluster.
    MgErr (*copyConvertMeasureData)(void const* src, void* dst, int32_t srcFlavor, int32_t dstFlavor,
                                    int32_t mode, TDR const& srcType, TDR const& dstType) = nullptr;

    // The OLE-variant layer, over slots of one pointer each. Without it: 53
    // (counts 0).
    MgErr (*oleVariantInflateDefData)(COleVariant** slot) = nullptr;
    int32_t (*oleVariantDeflateData)(COleVariant** slot, int32_t flag) = nullptr;
    int32_t (*oleVariantShrinkData)(COleVariant** slot) = nullptr;
    // Reads one flattened OLE variant into *slot (a null slot: dropped).
    MgErr (*unflattenOleVariant)(BinDataReader* reader, COleVariant** slot) = nullptr;
    MgErr (*oleVariantCopy)(void const* src, void* dst) = nullptr;
    MgErr (*convertOleVariantData)(void const* src, TDR const& srcType, void* dst, TDR const& dstType,
                                   int32_t flag) = nullptr;
    // Writes the flattened form of the datum at *slot (a null writer: none)
    // and gives its size. Without it: the writers refuse OLE variants.
    int32_t (*oleVariantFlatten)(COleVariant* const* slot, BinDataWriter* writer) = nullptr;

    // The diagram layer's comparison of two automation identities: 0 when
    // both are automation identities, 1 otherwise. Without it: 1.
    int32_t (*autoRIDoKindCmp)(TDROMId const& a, TDROMId const& b) = nullptr;
    // The .NET layer's type-name records (TDDotNetNames.h). Without them no
    // .NET identity holds type information.
    TDDotNetNameServices const* dotNetNames = nullptr;
};

// The installed services; read while descriptor operations run, so install
// them before any runs and leave them alone afterwards.
TDServices& GetTDServices();

// The entries of the installed table that no layer has filled, as "TDServices.entry".
HookNames EmptyTDServices();
