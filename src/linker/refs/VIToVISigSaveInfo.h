// The saved records of named VI references: a base record followed by the
// linkage name (int32 count and the bytes; an empty name stands for none)
// and the GUID as its 36-character text. VIToVISigSaveInfo carries the
// typed record, BaseToVISaveInfo the basic one.
#pragma once

#include <cstdint>
#include <string>

#include "linker/records/TypedLinkSaveInfo.h"
#include "typedesc/refnum/TDGUID.h"

class ZBDataReader;
class ZBDataWriter;

// The two fields after the base record. A text that is no GUID reads as the
// zero GUID.
MgErr FlattenVISignature(ZBDataWriter* writer, std::string const& linkageName, _TDGUID const& guid);
MgErr UnFlattenVISignature(ZBDataReader* reader, std::string* linkageName, _TDGUID* guid);

template <class Base>
class VISignatureSaveInfo : public Base {
public:
    explicit VISignatureSaveInfo(uint32_t typeCode) : Base(typeCode) {}
    VISignatureSaveInfo(uint32_t typeCode, std::string linkageName, _TDGUID const& guid)
        : Base(typeCode), m_linkageName(std::move(linkageName)), m_guid(guid) {}

    MgErr Flatten(ZBDataWriter* writer) const override {
        if (MgErr const err = Base::Flatten(writer))
            return err;
        return FlattenVISignature(writer, m_linkageName, m_guid);
    }
    MgErr UnFlatten(ZBDataReader* reader) override {
        if (MgErr const err = Base::UnFlatten(reader))
            return err;
        return UnFlattenVISignature(reader, &m_linkageName, &m_guid);
    }

    std::string m_linkageName;
    _TDGUID m_guid;
};

class BaseToVISaveInfo : public VISignatureSaveInfo<BasicLinkSaveInfo> {
public:
    using VISignatureSaveInfo::VISignatureSaveInfo;
    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);
};

class VIToVISigSaveInfo : public VISignatureSaveInfo<TypedLinkSaveInfo> {
public:
    using VISignatureSaveInfo::VISignatureSaveInfo;
    static LinkRefSaveInfo* Read(MgErr* err, uint32_t typeCode, ZBDataReader* reader);
};
