#include "gfactory/GStub.h"

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

GStub::GStub(GSEnum kind) {
    Reset(StubFactory(kind));
}

GStub& GStub::operator=(GStub const& other) {
    Share(other);
    return *this;
}

ImplGPrototype* GStub::GetRep() const {
    return m_rep;
}

void GStub::CloneRepIfNeeded() {
    CopyOnWrite(StubFactory);
}

GSEnum GStub::GetKind() const {
    return m_rep ? m_rep->GetKind() : kGStubNone;
}

char const* GStub::GetTag() const {
    return m_rep ? m_rep->GetTag() : nullptr;
}

ImplGStub* GStub::StubFactory(GSEnum kind) {
    if (kind != kGStubNone)
        DebugStream("gfactory/gstub", 214, _rcsid_, kDWarn) << "invalid GSEnum";
    return nullptr;
}

int32_t GStub::FillStubVector(std::vector<GStub>& stubs, GSEnum first, GSEnum last) {
    int64_t const n = last >= first ? int64_t{last} - first + 1 : 0;
    stubs.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        stubs[static_cast<size_t>(i)] = GStub(static_cast<GSEnum>(first + i));
    return 0;
}
