/*
 * Names the report file of the three link-graph lists and instantiates them here once; the
 * specializations must precede the instantiations that use them.
 */
#include "linker/base/LinkLists.h"

template <>
char const* const GenericList<LinkObj*>::s_reportFile = "linker/LinkObj";
template <>
char const* const GenericList<LinkRef*>::s_reportFile = "linker/LinkObj";
template <>
char const* const GenericList<RestartableLinkObjIteratorBASE*>::s_reportFile = "linker/LinkObj";

template class GenericList<LinkObj*>;
template class GenericList<LinkRef*>;
template class GenericList<RestartableLinkObjIteratorBASE*>;
