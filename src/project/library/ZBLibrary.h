// A project library in the link graph ('LIBR'): a named unit of VIs, files,
// nested libraries and items without a file, each member with a scope. It
// comes into memory only by loading its file (FindOrLoadLibrary), holds its
// member tree in its contents folder and a link reference for every member,
// and, when nested, a reference to the library that contains it.
//
// No lock: libraries live on the link graph's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "linker/records/LibVersion.h"
#include "linker/savable/SavableLinkObj.h"
#include "manager/report/HookCensus.h"
#include "manager/text/MD5.h"
#include "project/library/LibraryFolder.h"

class CProjectStringHell;
class IzbProjectDataItem;
class LinkRef;
class LoadState;
class VirtualInstrument;
class XMLFileLocator;
class ZbVariant;

// File versions of the library documents this engine loads.
inline constexpr uint32_t kLibFirstFileVersion = 0x08208000;
inline constexpr uint32_t kLibLastFileVersion = 0x08208002;
inline constexpr MgErr kLibFileTooOldErr = 1452;
inline constexpr MgErr kLibFileTooNewErr = 1125;
inline constexpr MgErr kLibNotOnTargetErr = 53;
inline constexpr MgErr kLibNestingMismatchErr = 7;
// Load-state flag that lets a located identity differ from the requested one.
inline constexpr uint32_t kLoadAcceptOtherIdentity = 0x100;
// The most containing libraries a walk up the nesting follows; beyond it
// the nesting is a cycle.
inline constexpr int32_t kLibMaxNesting = 256;

// Lock states.
enum LibLockState : int32_t { kLibUnlocked = 1, kLibLocked = 2, kLibPasswordProtected = 3 };

class ZBLibrary : public DownLoadableLinkObj {
public:
    // The contents folder made, the version 1.0.0.0, the default password,
    // and the reference to the container that a qualified name names.
    ZBLibrary(LinkIdentity const& id, uint32_t fileVersion);
    // Tells a development host that had the library, tears the tree down.
    ~ZBLibrary() override;

    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override { return kLinkObjLibrary; }
    ZBLibrary* GetContainingLibrary() const override;
    MgErr UpdateNameSelf(LinkIdentity const& newIdent, ReferAction action) override;
    // Once per library: the member VIs, then the sub-libraries, are loaded
    // and finished; 1, or 0 when it ran already.
    MgErr FinishPartialLoad(LoadState* ls) override;
    MgErr CompleteCreationHead(LoadState* ls) override;

    bool IsInAccessScope(LibraryItem::Scope scope, LinkIdentity const& asking) const;
    LibItemType PersistentGUIDToLibItemType(ql::vrq::Guid const& guid) const;
    MgErr DoProjectUpdates() { return mgNoErr; }
    MgErr LoadAttribute(CProjectStringHell const& key, ZbVariant const& value);
    MgErr MutateAttributes() { return mgNoErr; }
    void SetSuppressBadLinkObjMessagingToOwnedObjs(bool on) { m_suppressDepth += on ? 1 : -1; }
    bool GetSuppressBadLinkObjMessagingToOwnedObjs() const { return m_suppressDepth > 0; }
    // Builds the library from the document's root item; the first failure.
    MgErr Load(IzbProjectDataItem* root, int32_t reload, LoadState* ls);

    // Finding and loading.
    static ZBLibrary* FindOrLoadLibrary(MgErr* err, LinkIdentity const& id, LoadState* ls, XMLFileLocator* locator,
                                        unsigned char const* text, std::size_t size);
    // By path (or, without one, by simple name) in the identity's context.
    static LinkObj* FindLibraryByPath(LinkIdentity const& id, uint32_t type);
    static LinkObj* FindLibraryByIdentity(LinkIdentity const& id, uint32_t type);
    static ZBLibrary* CreateLibraryFromItem(LinkIdentity const& id, IzbProjectDataItem* root, int32_t reload,
                                            LoadState* ls, MgErr* err);
    static MgErr CheckLibraryFileVersion(uint32_t version);
    static bool IsLibraryFile(Path_t** path);
    // Files read by FindOrLoadLibrary in the process.
    static int32_t FileReads() { return s_fileReads; }
    static int32_t LiveCount() { return s_live; }

    // Members and nesting.
    LibraryFolder* GetContentsFolder() { return &m_contents; }
    std::vector<LibraryItem*> const& GetMembers() const { return m_contents.GetChildren(); }
    MgErr AddMember(LibraryItem* item) { return m_contents.AddItem(item); }
    MgErr RemoveMember(LibraryItem* item) { return m_contents.RemoveItem(item); }
    LibraryAttributeBag& GetAttributeBag() { return m_contents.Attributes(); }
    LinkRef* GetContainingLibRef() const;
    // 42 for the library itself.
    MgErr SetContainingLibrary(ZBLibrary* container);
    MgErr CreateContainingLibRef();
    LibraryDocItem* FindMemberVIItem(unsigned char const* name) const;
    LibraryDocItem* FindVIRefItem(LinkIdentity const& id) const;
    LibraryDocItem* FindSubLibRefItem(LinkIdentity const& id) const;

    // Names.
    MgErr SetLocalName(LStrHandle name);
    LStrHandle GetLocalName() const { return m_localName; }
    bool IsLocalNameDefault() const;
    // Appends "Container:...:Name"; 42 for null.
    MgErr GetFullDisplayName(LStrHandle* out) const;
    // "Top:Outer:Name" as a Pascal string of at most 255 bytes; enclosing
    // is set in the calls for the containing libraries.
    void GetDelimitedDisplayName(unsigned char* out, bool enclosing = false) const;
    LStrHandle GetDescription() const { return m_description; }
    MgErr SetDescription(LStrHandle text) { return ReplaceText(&m_description, text); }
    LStrHandle GetHelpTag() const { return m_helpTag; }
    MgErr SetHelpTag(LStrHandle text) { return ReplaceText(&m_helpTag, text); }
    Path_t** GetHelpPath() const { return m_helpPath; }
    MgErr SetHelpPath(Path_t** path);
    LibVersion const& Version() const { return m_version; }
    void ResetVersion() { m_version = LibVersion(); }
    uint32_t FileVersion() const { return m_fileVersion; }
    MD5Digest const& FileDigest() const { return m_fileDigest; }

    // State.
    static MgErr RecalculateLibState(ZBLibrary* library);
    MgErr DeferProjectUpdates(int32_t begin);
    int32_t DeferralDepth() const { return m_deferDepth; }
    LibLockState GetLockState() const;
    MD5Digest* GetPasswordDigest() { return &m_passwordDigest; }
    void SetLocked(int32_t locked) { m_locked = locked; }

private:
    static MgErr ReplaceText(LStrHandle* field, LStrHandle text);
    // This library and its loaded containers, innermost first; *cyclic when
    // the walk up comes back or goes deeper than kLibMaxNesting.
    std::vector<ZBLibrary const*> ContainerChain(bool* cyclic) const;
    bool NestingIsCyclic() const;

    int32_t m_deferDepth = 0;
    uint32_t m_fileVersion;
    LibraryFolder m_contents;
    LibVersion m_version;
    LStrHandle m_localName = nullptr;
    LStrHandle m_description = nullptr;
    Path_t** m_helpPath = nullptr;
    LStrHandle m_helpTag = nullptr;
    int32_t m_locked = 0;
    MD5Digest m_passwordDigest;
    MD5Digest m_fileDigest;
    int32_t m_suppressDepth = 0;

    static int32_t s_fileReads;
    static int32_t s_live;
};

// Builds the member tree below target from the project item's children.
MgErr LoadLibraryMembers(ZBLibrary* library, LoadState* ls, IzbProjectDataItem* projectItem, LibraryFolder* target,
                         int32_t reload, Path_t** containerPath);

// The notice to a development host that a library it downloaded is gone
// (kOpZBLibClosed), sent by the host-target protocol, which installs it.
struct LibraryHostHooks {
    HookSlot<void (*)(ZBLibrary* library, int32_t channel)> tellHostLibraryClosed{
        "LibraryHostHooks.tellHostLibraryClosed"};
};
extern LibraryHostHooks gLibraryHostHooks;
// Sends it when installed; without the protocol nothing happens.
void TellHostLibraryClosed(ZBLibrary* library);
