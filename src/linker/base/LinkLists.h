// The lists of the link graph: link objects and link references by pointer,
// in the order they were added. The lists do not own their elements.
#pragma once

#include "manager/text/GenericList.h"

class LinkObj;
class LinkRef;
class RestartableLinkObjIteratorBASE;

using LinkObjList = GenericList<LinkObj*>;
using LinkRefList = GenericList<LinkRef*>;

template <>
char const* const GenericList<LinkObj*>::s_reportFile;
template <>
char const* const GenericList<LinkRef*>::s_reportFile;
template <>
char const* const GenericList<RestartableLinkObjIteratorBASE*>::s_reportFile;
extern template class GenericList<LinkObj*>;
extern template class GenericList<LinkRef*>;
extern template class GenericList<RestartableLinkObjIteratorBASE*>;
