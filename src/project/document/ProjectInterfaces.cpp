/*
 * Defines the identifiers that AnswerInterface compares by value. The header has to be included
 * here: its extern declarations give these const objects external linkage, which a const at
 * namespace scope lacks by default.
 */
#include "project/document/ProjectInterfaces.h"

IID const IID_IUnknown = ql::vrq::Guid::Of(0x00000000, 0x0000, 0x0000, 0xC000, 0x000000000046);
IID const IID_IzbProjectDataItem = ql::vrq::Guid::Of(0x2ECFCECA, 0x7896, 0x4DC9, 0x8F81, 0xD66B6CF46270);
// Differs from the identifier above in the last digit alone.
IID const IID_IzbProjectDataItem2 = ql::vrq::Guid::Of(0x2ECFCECA, 0x7896, 0x4DC9, 0x8F81, 0xD66B6CF46271);
IID const IID_IzbProjectPropertyBag = ql::vrq::Guid::Of(0xB19DBCB0, 0x623E, 0x4404, 0x908B, 0x2EE1A9CA0F25);
IID const IID_IzbProjectDataItemList = ql::vrq::Guid::Of(0x92BB659A, 0x3275, 0x40EE, 0x8428, 0xA5044F13D040);
IID const IID_IzbEnumPropertyTag = ql::vrq::Guid::Of(0x5732E977, 0x452A, 0x4336, 0x8BE3, 0x63FE8FE91BC7);
IID const IID_IzbProjectData = ql::vrq::Guid::Of(0x7B30683C, 0xE139, 0x4CC9, 0xAC35, 0x02EC0C207764);
IID const IID_IzbProjectData2 = ql::vrq::Guid::Of(0xC45DA986, 0x275F, 0x4F68, 0xA82F, 0x040415D6E789);
