// Type descriptors stored as resources of a VI file: the connector pane and
// panel types, in the saved type form, or as flat descriptors in files of
// the older form.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ZBContext;
struct RsrcFile_t;

inline constexpr uint32_t kResTypeCONP = 0x434F4E50;  // 'CONP'
inline constexpr uint32_t kResTypeCPC2 = 0x43504332;  // 'CPC2'
inline constexpr uint32_t kResTypeCPD2 = 0x43504432;  // 'CPD2'
inline constexpr uint32_t kResTypeFPTD = 0x46505444;  // 'FPTD'
// The last file version whose types are flat descriptors under older names.
inline constexpr uint32_t kLastFlatTypeResVersion = 0x08002170;

// The type of the resource into *out. Files of version kLastFlatTypeResVersion
// or older read the older resource ('CPTM' for 'CONP', 'CPCT' for 'CPC2',
// 'CPDI' for 'CPD2') as a flat descriptor, 74 when it gives no type; newer
// files read the saved type form (the other ReadTypeResource, in
// typedesc/core/saved/TDTypeResource.h, whose error is returned; 74 when it reads
// no type). 1 without out.
MgErr ReadTypeResource(TDImpPtr* out, RsrcFile_t* file, uint32_t type, int32_t id, ZBContext* context,
                       uint32_t version);

// The connector-pane type of the open file into *out (empty when none):
// 'CPC2', 'CONP', 'CPD2' in turn (from 'CONP' without panel types); the
// first found ends it unless keepLooking and it is a polymorphic VI's.
TDImpPtr* ReadConPaneTypeFromFile(TDImpPtr* out, RsrcFile_t* file, unsigned char const* name, ZBContext* context,
                                  int32_t id, int32_t withPanelTypes, int32_t keepLooking);

// The connector-pane type of the VI file at the path, of the loaded VI when
// it is in memory (its second type with second); the empty type when the
// file is not of the type.
TDR* GetVIConPaneTypeByPath(TDR* out, ZBContext* context, Path_t** path, uint32_t fileType, int32_t second);
TDR* GetControlConPaneTypeByPath(TDR* out, ZBContext* context, Path_t** path, int32_t second);
