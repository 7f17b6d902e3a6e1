// The tag service of a target: the name provider of each I/O class for each
// application reference, to which every I/O-name operation is forwarded. A
// class with no provider yet gets its built-in one on first use. Used on the
// user-interface thread; it has no lock.
#pragma once

#include <map>

#include "IO/TargetTags.h"
#include "context/target/TargetTagService.h"

// A registration's key: the class name in a zero-filled 256-byte buffer and
// the application reference; ordered by those bytes, then the reference. A
// null and an empty name give the same key.
struct TargetTagClass {
    TargetTagClass(ZBAppReference_t app, ConstPStr tagClass);
    virtual ~TargetTagClass() = default;
    bool operator<(TargetTagClass const& other) const;

    unsigned char name[256] = {};
    ZBAppReference_t app = 0;
};

class TargetTagServiceImp final : public TargetTagService {
public:
    // Drops the registrations without telling or releasing their providers.
    ~TargetTagServiceImp() override = default;

    MgErr GetIOControlNames(ZBAppReference_t app, ConstPStr tagClass, LStrArrayHandle* names,
                            ZbVariantArrayHandle* attributes, ZbVariant* filter, int32_t flags, void* userData);
    MgErr GetIOControlAttributes(ZBAppReference_t app, ConstPStr tagClass, LStrHandle ioName,
                                 LStrArrayHandle* attributeNames, ZbVariant* filter, void* userData);
    MgErr GetIOControlRtClickMenuItems(ZBAppReference_t app, void* userData, ZBObjReference_t obj, ConstPStr tagClass,
                                       ZbVariant* filter, LStrHandle ioName, int32_t a, ZbVariantArrayHandle* items);
    MgErr HandleIOControlMenuItem(ZBAppReference_t app, void* userData, ZBObjReference_t obj, ConstPStr tagClass,
                                  ZbVariant* filter, LStrHandle ioName, int32_t a, int32_t b);
    MgErr GetInfo(ZBAppReference_t app, void* userData, ZBObjReference_t obj, ConstPStr tagClass, ZbVariant* filter,
                  int32_t selector, ZbVariant* in, ZbVariant** out);
    MgErr DoAction(ZBAppReference_t app, void* userData, ZBObjReference_t obj, ConstPStr tagClass, ZbVariant* filter,
                   int32_t selector, ZbVariant* in, ZbVariant** out);

    // Sets the provider of the key, taking a reference to a non-null one and
    // giving back the one held for a provider it replaces; 0.
    MgErr Register(ZBAppReference_t app, ConstPStr tagClass, NameProvider* provider);
    // Drops the key's registration, its provider told (ReleasingAppRef) and
    // released; 0.
    MgErr UnRegister(ZBAppReference_t app, ConstPStr tagClass);
    // The same for every registration of the reference; 0.
    MgErr ReleaseAppRef(ZBAppReference_t app);
    // The key's provider; when there is none and registerIfMissing is set,
    // the class's built-in provider, registered. Null for none.
    NameProvider* FindProvider(ZBAppReference_t app, ConstPStr tagClass, int32_t registerIfMissing);

    MgErr Init() { return mgNoErr; }
    MgErr UnInit() override { return mgNoErr; }
    // ReleaseAppRef of the context's application reference.
    MgErr ForgetContextRegistrations(ZBContext* context) override;

private:
    NameProvider* Registered(ZBAppReference_t app, ConstPStr tagClass) const;
    template <class Pred>
    void Drop(Pred matches);

    std::map<TargetTagClass, NameProvider*> m_providers;
};

// The factory of the service a target holds.
TargetTagService* NewTargetTagServiceImp();
