#include "typedesc/scalar/TDScalarHandles.h"

namespace {

template <class Imp>
Imp* As(TDImpPtr const& td) {
    return dynamic_cast<Imp*>(td.get());
}

int32_t Marked(TDImpPtr const& td) {
    TDBooleanImp const* const b = As<TDBooleanImp>(td);
    return b ? b->IsMarked() : 0;
}

int32_t U16Style(TDImpPtr const& td) {
    TDBooleanImp const* const b = As<TDBooleanImp>(td);
    return b ? b->IsU16Style() : 0;
}

uint32_t TimeStamp(TDImpPtr const& td) {
    TDPolyVIImp const* const p = As<TDPolyVIImp>(td);
    return p ? p->GetTimeStamp() : 0;
}

}  // namespace

int32_t TDRBooleanBase::IsMarked() const {
    return Marked(m_imp);
}

int32_t TDRBooleanBase::IsU16Style() const {
    return U16Style(m_imp);
}

int32_t TDWBooleanBase::IsMarked() const {
    return Marked(m_imp);
}

int32_t TDWBooleanBase::IsU16Style() const {
    return U16Style(m_imp);
}

MgErr TDWBooleanBase::SetMarked(int32_t on) {
    TDBooleanImp* const b = As<TDBooleanImp>(m_imp);
    if (!b)
        return bogusError;
    b->SetMarked(on);
    return mgNoErr;
}

void TDWBooleanBase::SetU16Style(int32_t on) {
    if (TDBooleanImp* const b = As<TDBooleanImp>(m_imp))
        b->SetU16Style(on);
}

uint32_t TDRPolyVIBase::GetTimeStamp() const {
    return TimeStamp(m_imp);
}

uint32_t TDWPolyVIBase::GetTimeStamp() const {
    return TimeStamp(m_imp);
}

void TDWPolyVIBase::SetTimeStamp(uint32_t timeStamp) {
    if (TDPolyVIImp* const p = As<TDPolyVIImp>(m_imp))
        p->SetTimeStamp(timeStamp);
}
