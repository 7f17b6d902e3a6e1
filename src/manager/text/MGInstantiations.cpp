// The engine's instantiations of its list template.

#include "manager/text/GenericList.h"

template <>
char const* const GenericList<void*>::s_reportFile = "manager/MGInstantiations";
template <>
char const* const GenericList<int32_t>::s_reportFile = "manager/MGInstantiations";

template class GenericList<void*>;
template class GenericList<int32_t>;
