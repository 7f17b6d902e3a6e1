// The intermediate kinds of link objects: those saved with a file, and of
// those the ones that can be downloaded to a target.
#pragma once

#include <cstdint>

#include "linker/linkobj/LinkObj.h"

struct Path_t;

class SavableLinkObj : public LinkObj {
public:
    // 'SAVE' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    // Tracked by the close operation's leak proofer while it runs.
    MgErr LeakProofAdd() override;
    MgErr LeakProofRemove() override;

protected:
    explicit SavableLinkObj(LinkIdentity const& id) : LinkObj(id) {}
};

class DownLoadableLinkObj : public SavableLinkObj {
public:
    // 'DOWN', 'SAVE' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    ~DownLoadableLinkObj() override;

    // Whether the pointer names a downloadable link object that still
    // exists (as a LinkObj*).
    static bool IsLive(void const* obj);

    // The host-target channel through which the object was downloaded.
    virtual int32_t GetEzbChannel() const;
    virtual void SetEzbChannel(int32_t channel);

    Path_t** DownloadPath() const { return m_downloadPath; }
    // Takes the path over (null: none), destroying the one it had.
    void SetDownloadPath(Path_t** path);

protected:
    explicit DownLoadableLinkObj(LinkIdentity const& id);

private:
    int32_t m_ezbChannel = 0;
    Path_t** m_downloadPath = nullptr;
};
