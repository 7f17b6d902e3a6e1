// The machine-alias table over its alias file: sections named after their
// alias with the address under the key of the same name; the file's place
// by configuration, default directory or application file; the default
// table shared by threads and read again after its last reference.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "context/app/ZBHierarchy.h"
#include "linker/LinkerServices.h"
#include "linker/linkobj/LinkObj.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MemoryManager.h"
#include "platform/HostRootSandbox.h"
#include "platform/VRQExceptions.h"
#include "project/aliases/AliasFile.h"
#include "project/aliases/DefaultMachineAliases.h"
#include "project/aliases/MachineAliases.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/LStrTestSupport.h"
#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// Section N holds its address under the key N and resolves. M has no key of its own name, so it is
// listed but has no address.
constexpr char kFixture[] = "[N]\nN=10.1.2.3\n[M]\nK=unused\n";

// The application's alias file follows from this path: /c/app/startup.aliases.
std::string AppFileText() {
    return "/c/app/startup.rtexe";
}

// Replaces the query for the application's path once SetUp has put it into gStartupAppPathHook.
// The size has to leave room for the terminator: the path has 20 characters, so a buffer of 20 is
// refused and one of 21 is enough.
MgErr FixtureAppPath(char* buf, int32_t size) {
    std::string const text = AppFileText();
    if (size <= static_cast<int32_t>(text.size()))
        return mgArgErr;
    text.copy(buf, text.size());
    buf[text.size()] = 0;
    return mgNoErr;
}

std::vector<std::string> Listed(MachineAliases& table, MgErr* err) {
    LStrArrayHandle names = nullptr;
    *err = table.ListAliases(&names);
    std::vector<std::string> out;
    // names may still be null when ListAliases stores nothing; the result is then an empty list.
    for (int32_t i = 0; names && i < (*names)->dimSize; ++i)
        out.push_back(LStrText((*names)->elt[i]));
    // The array is given up only after its texts have been copied into out.
    LStrArraySetSize(&names, 0);
    return out;
}

std::pair<MgErr, std::string> Resolved(MachineAliases& table, std::string const& name) {
    LStrHolder const h = HeldLStr(name);
    LStrHandle out = nullptr;
    MgErr const err = table.Resolve(h.get(), &out);
    // The holder keeps the handle until the function returns, and the returned pair is built
    // before locals are destroyed, so LStrText reads a live string.
    LStrHolder const held(out);
    return {err, LStrText(out)};
}

// Answers only "AliasFilePath", with the path it is given.
class AliasPathCfg final : public CfgAccess {
public:
    explicit AliasPathCfg(std::string path) : CfgAccess(nullptr), m_path(std::move(path)) {}
    // Another type or key gets the error 20, so this one path is the whole configuration. For
    // kCfgPath the caller passes the address of a path handle, hence the cast of out.
    MgErr CfgGetDefault(int32_t type, unsigned char const* key, void* out) override {
        if (type != kCfgPath || FromPStr(key) != "AliasFilePath")
            return 20;
        return FTextToPath(m_path.c_str(), static_cast<int32_t>(m_path.size()), static_cast<Path_t***>(out));
    }

private:
    std::string m_path;
};

// A context with the state flags and, when given, a default directory path
// and an alias-file setting.
class FlaggedContext {
public:
    FlaggedContext(uint32_t stateFlags, char const* defaultDir, char const* configured) {
        ZBContextBindingHolder binding(new LocalHostBinding(nullptr));
        // A Pascal string, with its length of 5 in front. The literal is split because the a of
        // alias would otherwise be read as another hex digit of the escape.
        unsigned char const name[] = "\x05" "alias";
        m_context = new ZBContext(nullptr, name, binding, 0, stateFlags, nullptr);
        // The destructor gives this reference back with ReleaseRef.
        m_context->AddRef();
        if (defaultDir) {
            Path_t** dir = nullptr;
            EXPECT_EQ(FTextToPath(defaultDir, static_cast<int32_t>(std::strlen(defaultDir)), &dir), mgNoErr);
            EXPECT_EQ(m_context->SetDefaultDirPathAndRF(dir, 1), mgNoErr);
            FDestroyPath(&dir);
        }
        if (configured)
            m_context->SetCfgAccess(new AliasPathCfg(configured));
    }
    ~FlaggedContext() {
        // The configuration is taken off first. The reference is then released between
        // StartCloseOp and FinishCloseOp, so the context goes within a close operation; the linker
        // services from SetUp have to be installed by then.
        m_context->SetCfgAccess(nullptr);
        LinkObj::StartCloseOp(1, 0, 0);
        m_context->ReleaseRef();
        LinkObj::FinishCloseOp(0);
    }
    // A copy would release the same context a second time.
    FlaggedContext(FlaggedContext const&) = delete;
    FlaggedContext& operator=(FlaggedContext const&) = delete;
    ZBContext* get() const { return m_context; }

private:
    ZBContext* m_context;
};

// Gives each test a host root of its own, a fixed application path, and no default table left over
// from elsewhere.
class MachineAliasesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        // The contexts learn of the close operation through the linker's services.
        InstallLinkerServices();
        gStartupAppPathHook.store(FixtureAppPath);
        // The default table outlives a test, so one loaded earlier would hide the alias files that
        // this test writes.
        DisposeDefaultMachineAliases();
    }
    void TearDown() override { DisposeDefaultMachineAliases(); }
    // Takes an engine path and writes the file at its place under the sandbox. The folders are
    // made first because ofstream creates none, and binary mode keeps the bytes as given. The
    // stream is a temporary, so the file is closed when the statement ends and can be read at
    // once.
    void Put(std::string const& enginePath, std::string const& text) {
        std::filesystem::create_directories(m_root.Host(enginePath).parent_path());
        std::ofstream(m_root.Host(enginePath), std::ios::binary) << text;
    }
    // An empty text means that the call succeeded but named no file; a failed call is reported by
    // the check inside.
    std::string AliasFileOf(ZBContext* context) {
        OwnedPath out(FEmptyPath(nullptr));
        EXPECT_EQ(GetAliasFilePath(context, out.get()), mgNoErr);
        return FIsEmptyPath(out.get()) ? "" : Text(out.get());
    }

    // Built before SetUp changes the hook and destroyed after m_root, since members go in reverse
    // order.
    HookSlotsRestored m_hooks;
    HostRootSandbox m_root;
};

TEST_F(MachineAliasesTest, ListsSectionsInFileOrderAndResolvesOnlyTheirOwnKey) {
    Put("/c/a.aliases", kFixture);
    MachineAliases table("/c/a.aliases");
    // Starting from 1 keeps a call that never sets err from passing as mgNoErr.
    MgErr err = 1;
    EXPECT_EQ(Listed(table, &err), (std::vector<std::string>{"N", "M"}));
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(Resolved(table, "N"), (std::pair<MgErr, std::string>{0, "10.1.2.3"}));
    // A name that doesn't resolve gives the error 1 and comes back unchanged as the text.
    EXPECT_EQ(Resolved(table, "M"), (std::pair<MgErr, std::string>{1, "M"})) << "no key M in M";
    EXPECT_EQ(Resolved(table, "unknown"), (std::pair<MgErr, std::string>{1, "unknown"}));
    EXPECT_EQ(Resolved(table, ""), (std::pair<MgErr, std::string>{1, ""}));
    EXPECT_EQ(table.Lookup("N"), "10.1.2.3");
    // GetValue takes the section and then the key, and throws where Resolve would return an error.
    EXPECT_THROW(table.GetValue("M", "N"), ql::vrq::exception::NotFound);
    EXPECT_THROW(table.GetValue("", "K"), ql::vrq::exception::NotFound);
    EXPECT_EQ(table.GetValue("M", "K"), "unused");
}

TEST_F(MachineAliasesTest, SetAliasCreatesReplacesAndRemovesAndSaveReadsBackEqual) {
    MachineAliases table;
    table.SetAlias("C", "host-c");
    table.SetAlias("D", "1.1.1.1");
    // The second call replaces the address; D must not be listed twice.
    table.SetAlias("D", "2.2.2.2");
    table.SetAlias("", "ignored");
    table.SetValue("D", "extra", "x");
    MgErr err = 1;
    EXPECT_EQ(Listed(table, &err), (std::vector<std::string>{"C", "D"}));
    EXPECT_EQ(table.Lookup("D"), "2.2.2.2");
    // An empty value removes the key. For SetAlias below, an empty address removes the whole
    // section, so C is no longer listed.
    table.SetValue("D", "extra", "");
    EXPECT_THROW(table.GetValue("D", "extra"), ql::vrq::exception::NotFound);
    table.SetAlias("C", "");
    EXPECT_EQ(Listed(table, &err), (std::vector<std::string>{"D"}));
    // Adding E puts a blank line ahead of its section and removing it takes the section alone,
    // which is why the saved text ends in two newlines.
    table.SetAlias("E", "e");
    table.RemoveAlias("E");
    table.Save("/c/saved.aliases");
    EXPECT_EQ(m_root.Read("/c/saved.aliases"), "[D]\nD=2.2.2.2\n\n") << "the blank line before E stays";
    MachineAliases back("/c/saved.aliases");
    EXPECT_EQ(Listed(back, &err), (std::vector<std::string>{"D"}));
    EXPECT_EQ(back.Lookup("D"), "2.2.2.2");
}

TEST_F(MachineAliasesTest, AFailingSaveThrowsAndLeavesTheLockFree) {
    MachineAliases table;
    table.SetAlias("A", "a");
    // A folder standing where the file should go makes the write fail.
    std::filesystem::create_directories(m_root.Host("/c/folder"));
    CapturedReports reports;
    try {
        table.Save("/c/folder");
        ADD_FAILURE() << "no exception";
    } catch (ql::vrq::exception::FileWriteFailed const& e) {
        // getErrorCode is signed, so the cast compares bit patterns.
        EXPECT_EQ(static_cast<uint32_t>(e.getErrorCode()), 0x8ABC7011u);
        EXPECT_STREQ(e.what(), "Write file operation failed");
    }
    EXPECT_TRUE(reports.contains("Failed to write to alias file"));
    // Another thread takes the lock at once.
    std::string seen;
    // A lock still held by this thread could go unnoticed here if it were recursive, so the lookup
    // runs on another thread; it would block there and the join would not return.
    std::thread([&] { seen = table.Lookup("A"); }).join();
    EXPECT_EQ(seen, "a");
}

TEST_F(MachineAliasesTest, AMissingOrUnnamedFileLeavesTheTableEmptyWithItsReport) {
    struct Case {
        char const* file;
        char const* report;
    } const cases[] = {{"/c/none.aliases", "File /c/none.aliases does not exist"},
                       {"", "Missing file name for aliases"}};
    for (Case const& c : cases) {
        // The capture has to exist before the table, because the constructor does the reporting.
        CapturedReports reports;
        MachineAliases table(c.file);
        MgErr err = 1;
        EXPECT_TRUE(Listed(table, &err).empty()) << c.file;
        EXPECT_TRUE(reports.contains(c.report)) << c.file;
    }
    Put("/c/two.aliases", kFixture);
    CapturedReports reports;
    MachineAliases table("/c/two.aliases");
    // The report counts sections, N and M, though M has no address.
    EXPECT_TRUE(reports.contains("no Aliases = 2"));
}

TEST_F(MachineAliasesTest, TheAliasFileIsTheBaseNameWithItsExtensionReplaced) {
    struct Case {
        std::string base;
        std::string file;
    } const cases[] = {{"/c/app/startup.rtexe", "/c/app/startup.aliases"},
                       {"/c/app/app", "/c/app/app.aliases"},
                       {"/c/app/a.b.c", "/c/app/a.b.aliases"}};
    for (Case const& c : cases) {
        Path_t** base = nullptr;
        ASSERT_EQ(FTextToPath(c.base.c_str(), static_cast<int32_t>(c.base.size()), &base), mgNoErr);
        OwnedPath const held(base);
        OwnedPath out(FEmptyPath(nullptr));
        ASSERT_EQ(MakeAliasFilePath(base, out.get()), mgNoErr) << c.base;
        EXPECT_EQ(Text(out.get()), c.file);
    }
    OwnedPath empty(FEmptyPath(nullptr));
    OwnedPath out(FEmptyPath(nullptr));
    // An empty path has no file name to build on, so this must fail.
    EXPECT_NE(MakeAliasFilePath(empty.get(), out.get()), mgNoErr);
}

TEST_F(MachineAliasesTest, TheConfiguredFileComesFirstThenTheDefaultDirectorysThenTheApplicationsFile) {
    EXPECT_EQ(AliasFileOf(nullptr), "/c/app/startup.aliases") << "the application's, though missing";
    {
        // The flag and the default directory are both given as well, so this shows the setting
        // winning over them.
        FlaggedContext configured(0x10, "/c/dir/proj.rtexe", "/c/elsewhere/my.aliases");
        EXPECT_EQ(AliasFileOf(configured.get()), "/c/elsewhere/my.aliases") << "unchecked";
    }
    {
        // The same context is asked twice. While proj.aliases is missing the application's file is
        // named, and once Put has written it the directory's file is; the answer is worked out
        // anew on each call.
        FlaggedContext flagged(0x10, "/c/dir/proj.rtexe", nullptr);
        EXPECT_EQ(AliasFileOf(flagged.get()), "/c/app/startup.aliases") << "its file does not exist";
        Put("/c/dir/proj.aliases", kFixture);
        EXPECT_EQ(AliasFileOf(flagged.get()), "/c/dir/proj.aliases");
    }
    {
        // proj.aliases exists by now, written in the block above, so the missing bit alone
        // accounts for the application's file.
        FlaggedContext unflagged(0, "/c/dir/proj.rtexe", nullptr);
        EXPECT_EQ(AliasFileOf(unflagged.get()), "/c/app/startup.aliases") << "without bit 0x10";
    }
    {
        // With the bit set and no stored path there is no fallback to the application's file,
        // unlike the case above where the path was there but its file was not.
        FlaggedContext noDir(0x10, nullptr, nullptr);
        EXPECT_EQ(AliasFileOf(noDir.get()), "") << "flagged without a stored path";
    }
}

TEST_F(MachineAliasesTest, ThreadsShareTheDefaultTableAndTheLastReferenceLetsItGo) {
    // The file has to be in place before the first thread starts, because the first use loads the
    // table that they all share.
    Put("/c/app/startup.aliases", kFixture);
    // The worker threads just count mismatches, atomically, and the main thread checks the total
    // after joining them.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                LStrHolder const name = HeldLStr("N");
                // The callback's result is passed on as the return value, so err covers a failing
                // Resolve as well as a table that could not be had. One failure may count twice,
                // which does no harm where zero is expected.
                MgErr const err = WithDefaultMachineAliases(nullptr, [&](MachineAliases& table) {
                    LStrHandle out = nullptr;
                    MgErr const e = table.Resolve(name.get(), &out);
                    if (e || LStrText(out) != "10.1.2.3")
                        ++wrong;
                    LStrHolder const held(out);
                    return e;
                });
                if (err)
                    ++wrong;
            }
        });
    threads.emplace_back([] {
        for (int i = 0; i < 20; ++i)
            WithDefaultMachineAliases(nullptr, [i](MachineAliases& table) {
                table.SetAlias("S", "s" + std::to_string(i));
                return MgErr{mgNoErr};
            });
    });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);

    MachineAliases* const held = AcquireDefaultMachineAliases(nullptr);
    ASSERT_NE(held, nullptr);
    // s19 is the last value the writer set. It is still there although no callback is running, so
    // the table doesn't end with a WithDefaultMachineAliases call.
    EXPECT_EQ(held->Lookup("S"), "s19");
    EXPECT_EQ(AcquireDefaultMachineAliases(nullptr), held) << "the same table, whatever the context";
    ReleaseDefaultMachineAliases();
    EXPECT_EQ(held->Lookup("S"), "s19") << "one reference is left";
    // This balances the second of the two acquires and lets the table go; held must not be used
    // from here on.
    ReleaseDefaultMachineAliases();
    // Read again: what was set in memory is gone.
    Put("/c/app/startup.aliases", "[S]\nS=from-file\n");
    MgErr const err = WithDefaultMachineAliases(nullptr, [](MachineAliases& table) {
        // A table that had survived would still answer s19, so from-file proves that the file was
        // read again.
        return table.Lookup("S") == "from-file" ? MgErr{mgNoErr} : MgErr{mgArgErr};
    });
    EXPECT_EQ(err, mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
