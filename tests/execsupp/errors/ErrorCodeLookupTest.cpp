// The error-code lookup: where the files are, which count, when they are
// read, the texts a host sends and the family queries.
#include "execsupp/errors/ErrorCodeLookup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/appres/VersionCheck.h"
#include "execsupp/errors/ErrorFileLocations.h"
#include "manager/text/StringLStr.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"
#include "support/TestThreads.h"
#include "support/ZoneTest.h"

namespace ZB_FILE_LOCAL {

// Each test lays out error files under a sandbox root or sends a host's list, then asks for codes,
// families or the load state. The first lookup reads the files into a cache shared by the whole
// process, and later lookups use that cache, so files and gZBLanguage have to be in place before
// the first query. A host's list fills the same cache and stops the files from being read. The
// engine's own error file can also be loaded alone, ahead of the others. The fixture clears the
// cache on both sides of a test so that no texts carry over.
std::string const kErrorsDir = "/c/ql-rt/system/errors";

std::string File(std::vector<std::pair<int32_t, std::string>> const& entries) {
    std::string text = "<?xml version=\"1.0\"?>\n<qldocument>\n";
    for (auto const& [code, message] : entries)
        text += "<qlerror code=\"" + std::to_string(code) + "\">\n" + message + "\n</qlerror>\n";
    return text + "</qldocument>\n";
}

// The big-endian bytes of a host's list of {code, text}.
std::vector<unsigned char> HostList(std::vector<std::pair<int32_t, std::string>> const& entries) {
    // The layout is a count, then for each entry its code, its text length and the text bytes,
    // with no padding between them. {5, "five"} alone takes 4 + 8 + 4 = 16 bytes.
    std::vector<unsigned char> bytes;
    auto word = [&bytes](uint32_t v) {
        // Shifts of 24, 16, 8 and 0 put the highest byte first on every machine. The cast to
        // unsigned lets a negative code through as its bit pattern: -9 becomes FF FF FF F7.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<unsigned char>(v >> shift));
    };
    word(static_cast<uint32_t>(entries.size()));
    for (auto const& [code, text] : entries) {
        word(static_cast<uint32_t>(code));
        word(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    return bytes;
}

// The caller owns the handle and disposes it after use.
UHandle Handle(std::vector<unsigned char> const& bytes) {
    UHandle h = nullptr;
    EXPECT_EQ(DSNewHandleFromPtr(bytes.data(), &h, static_cast<uint32_t>(bytes.size())), mgNoErr);
    return h;
}

// Disposes the handle it reads. A caller that took it from an array must set that element to null
// afterwards, or the array's clean-up would dispose it a second time.
std::string Take(LStrHandle h) {
    if (!h)
        return "<none>";
    std::string text(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt));
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    return text;
}

class ErrorLookupTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        // The language is global and tests change it freely, so it is saved here and put back in
        // TearDown.
        m_language = gZBLanguage;
        ClearErrorCaches();
    }
    void TearDown() override {
        ClearErrorCaches();
        gZBLanguage = m_language;
        ZoneTest::TearDown();
    }
    // Takes a path as the engine sees it and maps it into the sandbox. Folders are made on demand,
    // so a language folder exists only if a test writes into it.
    void Write(std::string const& enginePath, std::string const& text) {
        std::filesystem::create_directories(m_root.Host(enginePath).parent_path());
        // Binary mode keeps the line ends as given, and the temporary stream closes before the
        // next lookup can read the file.
        std::ofstream(m_root.Host(enginePath), std::ios::binary) << text;
    }
    std::string Look(int32_t code) {
        LStrHandle text = nullptr;
        int32_t const found = LookUpErrorCode(code, &text);
        std::string const result = Take(text);
        EXPECT_EQ(found != 0, result != "<none>");
        return result;
    }
    // SetErrorCodeData doesn't take over the handle, so it is disposed here after the call.
    void SetHostTexts(std::vector<std::pair<int32_t, std::string>> const& entries) {
        UHandle const data = Handle(HostList(entries));
        EXPECT_EQ(SetErrorCodeData(data), mgNoErr);
        DSDisposeHandle(data);
    }

    HostRootSandbox m_root;
    int32_t m_language = 0;
};

TEST_F(ErrorLookupTest, LanguageFileWinsOverEnglishAndBase) {
    gZBLanguage = 3;
    Write(kErrorsDir + "/foo-errors.txt", File({{5000, "base"}, {5001, "base only"}}));
    Write(kErrorsDir + "/English/foo-errors.txt", File({{5000, "English"}}));
    Write(kErrorsDir + "/German/foo-errors.txt", File({{5000, "German"}}));
    CapturedReports reports;
    EXPECT_EQ(Look(5000), "German");
    // One file replaces another of the same name as a whole, with no merging by code. The German
    // file lacks 5001, and the base file that has it was ignored.
    EXPECT_EQ(Look(5001), "<none>");
    size_t ignored = 0;
    // Adds one for each matching report. Two are expected, for the base file and the English one.
    for (CapturedReport const& r : reports.all())
        ignored += r.text == "Ignoring file foo-errors.txt";
    EXPECT_EQ(ignored, 2u);
    EXPECT_EQ(ErrorCacheState(), kErrorsAllLoaded);
}

TEST_F(ErrorLookupTest, EnglishHasNoFallbackFolder) {
    gZBLanguage = 0;
    Write(kErrorsDir + "/a-errors.txt", File({{7, "base"}}));
    // The name differs from a-errors.txt only in case and still counts as the same file, so the
    // English text for code 7 wins below.
    Write(kErrorsDir + "/English/A-ERRORS.TXT", File({{7, "English"}}));
    Write(kErrorsDir + "/b.err", File({{8, "b"}}));
    PathArrayHandle paths = nullptr;
    ASSERT_EQ(GetErrorPaths(&paths), mgNoErr);
    ASSERT_EQ((*paths)->dimSize, kErrorFolderCount);
    // The fallback slots stand three apart and stay empty here, since the language folder is
    // already the English one.
    for (int32_t fallback : {1, 4, 7, 10})
        EXPECT_FALSE(FIsAPath((*paths)->elt[fallback])) << fallback;
    EXPECT_EQ(Text((*paths)->elt[0]), kErrorsDir);
    EXPECT_EQ(Text((*paths)->elt[2]), kErrorsDir + "/English");
    // The caller owns each path as well as the array, and the paths have to go first, while the
    // array can still be read.
    for (int32_t i = 0; i < (*paths)->dimSize; ++i)
        FDestroyPath(&(*paths)->elt[i]);
    DSDisposeHandle(reinterpret_cast<UHandle>(paths));
    EXPECT_EQ(GetErrorPaths(nullptr), mgArgErr);
    EXPECT_EQ(Look(7), "English");
    EXPECT_EQ(Look(8), "b");
}

TEST_F(ErrorLookupTest, LanguageNamesAndFallbacks) {
    struct Row {
        int32_t code;
        char const* name;
    };
    for (Row const& row : {Row{0, "English"}, Row{1, "French"}, Row{3, "German"}, Row{14, "Japanese"},
                           Row{23, "Korean"}, Row{33, "ChineseS"}}) {
        EXPECT_EQ(ErrorLanguageName(row.code), row.name);
        // A language other than English falls back to English; English has nothing to fall back
        // to, so its name is empty.
        EXPECT_EQ(ErrorFallbackName(row.code), row.code ? "English" : "");
        gZBLanguage = row.code;
        // GetLangStr writes a Pascal string: one length byte and at most 255 characters, which 256
        // bytes can hold.
        unsigned char name[256] = {};
        GetLangStr(name);
        EXPECT_EQ(FromPStr(name), row.name);
    }
    CapturedReports reports;
    // An unknown language code doesn't fail. It is reported and treated as English.
    EXPECT_EQ(ErrorLanguageName(99), "English");
    EXPECT_TRUE(reports.contains("We must have added a language and not fixed this function."));
}

TEST_F(ErrorLookupTest, NamesThatCount) {
    struct Row {
        char const* name;
        bool taken;
        bool engine;
    };
    // Names count by their ending, whatever the case: ".err", even with nothing before it, or
    // "-errors.txt". "err" lacks the dot and "errors.txt" the hyphen, so both are passed over. A
    // name marked as the engine's is also taken as an error file.
    for (Row const& row : {Row{"x.err", true, false}, Row{"x.txt", false, false}, Row{"MY-ERRORS.TXT", true, false},
                           Row{"ZEMBROL.ERR", true, true}, Row{"zembrol.err", true, true}, Row{"err", false, false},
                           Row{"errors.txt", false, false}, Row{".ERR", true, false}}) {
        EXPECT_EQ(IsErrorFileName(row.name), row.taken) << row.name;
        EXPECT_EQ(IsEngineErrorFile(row.name), row.engine) << row.name;
    }
}

TEST_F(ErrorLookupTest, MissingFoldersDoNotMakeLookupsParseAgain) {
    gZBLanguage = 3;
    Write(kErrorsDir + "/one-errors.txt", File({{1, "one"}}));
    EXPECT_EQ(Look(1), "one");
    // Neither a German nor an English folder exists, yet the load counts as complete. If missing
    // folders left it unfinished, each lookup would parse the files again.
    EXPECT_EQ(ErrorCacheState(), kErrorsAllLoaded);
    // Files are read once: one that comes later is not seen.
    Write(kErrorsDir + "/two-errors.txt", File({{2, "two"}}));
    EXPECT_EQ(Look(2), "<none>");
    ClearErrorCaches();
    EXPECT_EQ(Look(2), "two");
}

TEST_F(ErrorLookupTest, NullHandleLoadsNothing) {
    Write(kErrorsDir + "/one-errors.txt", File({{1, "one"}}));
    // Without a place for the text the call returns before it loads anything, as the unchanged
    // state on the next line shows.
    EXPECT_EQ(LookUpErrorCode(1, nullptr), 0);
    EXPECT_EQ(ErrorCacheState(), kErrorsNotLoaded);
    LStrHandle old = nullptr;
    ASSERT_EQ(LStrFromPtr(&old, 3, "old"), mgNoErr);
    // A second copy of the handle, to compare with after the call: a miss must leave the caller's
    // handle as it was.
    LStrHandle kept = old;
    EXPECT_EQ(LookUpErrorCode(99, &kept), 0);
    EXPECT_EQ(kept, old);
    EXPECT_EQ(LookUpErrorCode(1, &kept), 1);
    EXPECT_EQ(Take(kept), "one");
}

TEST_F(ErrorLookupTest, ValidationChecksTheEngineRanges) {
    std::vector<std::pair<int32_t, std::string>> texts;
    // Gives a text to all 509 codes from 1000 to 1508.
    for (int32_t code = 1000; code <= 1508; ++code)
        texts.emplace_back(code, "t");
    SetHostTexts(texts);
    EXPECT_EQ(GValidateErrorCodes(200), 0);
    EXPECT_EQ(GValidateErrorCodes(1), 1);
    EXPECT_EQ(GValidateErrorCodes(2000), 0);
    // A text of question marks counts as no text, so the same call that returned 0 now returns
    // 1504.
    SetHostTexts({{1504, "???"}});
    EXPECT_EQ(GValidateErrorCodes(200), 1504);
}

TEST_F(ErrorLookupTest, HostTextsCompleteTheCache) {
    Write(kErrorsDir + "/file-errors.txt", File({{1, "from file"}}));
    // The explicit length of 7 keeps the NUL and the three letters after it in the string; a plain
    // literal would end at "cut" before it reached the list.
    std::vector<unsigned char> bytes = HostList({{-9, "minus nine"}, {56, "%s%n%p"}, {57, std::string("cut\0off", 7)}});
    UHandle const data = Handle(bytes);
    EXPECT_EQ(SetErrorCodeData(data), mgNoErr);
    DSDisposeHandle(data);
    // The host's list counts as a full load, so the file written above is never read and code 1
    // stays unknown.
    EXPECT_EQ(ErrorCacheState(), kErrorsAllLoaded);
    EXPECT_EQ(Look(-9), "minus nine");
    // The text comes back unchanged, so its percent signs were not used as a format.
    EXPECT_EQ(Look(56), "%s%n%p");
    EXPECT_EQ(Look(57), "cut");
    EXPECT_EQ(Look(1), "<none>");
    CapturedReports reports;
    EXPECT_EQ(SetErrorCodeData(nullptr), mgArgErr);
    EXPECT_TRUE(reports.contains("errorCodeData cannot be NULL"));
}

TEST_F(ErrorLookupTest, HostListThatDoesNotFitIsRefused) {
    std::vector<unsigned char> const whole = HostList({{5, "five"}, {6, "six"}});
    // The whole list is 4 + 12 + 11 = 27 bytes. The sizes cut it to nothing, inside the count, two
    // bytes into "five", and one byte before the end.
    for (size_t size : {size_t{0}, size_t{3}, size_t{4 + 8 + 2}, whole.size() - 1}) {
        SCOPED_TRACE(size);
        // A good list goes in first, so the state checked below shows that a refused list also
        // drops the texts that were there.
        SetHostTexts({{1, "kept until a bad list"}});
        // Size 0 needs an empty handle, not a null one, which is refused as a bad argument in
        // another test.
        UHandle const data = size ? Handle(std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<long>(size)))
                                  : DSNewHandle(0);
        EXPECT_NE(SetErrorCodeData(data), mgNoErr);
        DSDisposeHandle(data);
        EXPECT_EQ(ErrorCacheState(), kErrorsNotLoaded);
    }
    std::vector<unsigned char> huge = whole;
    // Turns the count from 2 into 0x7F000002, over two billion entries, while the list still has
    // 27 bytes. The count must be checked against the size before it is used.
    huge[0] = 0x7F;
    UHandle const data = Handle(huge);
    EXPECT_NE(SetErrorCodeData(data), mgNoErr);
    DSDisposeHandle(data);
}

TEST_F(ErrorLookupTest, FamilyQueriesFillOnlyTheCallersRoom) {
    Write(kErrorsDir + "/a-errors.txt",
          "<?xml version=\"1.0\"?>\n<qldocument>\n<qlcomment>\n<qlfamily familyname=\"A\" displayname=\"Ay\">\n"
          "</qlcomment>\n<qlerror code=\"1\">\none\n</qlerror>\n<qlerror code=\"2\">\ntwo\n</qlerror>\n"
          "<qlerror code=\"3\">\nthree\n</qlerror>\n");
    Write(kErrorsDir + "/b-errors.txt",
          "<?xml version=\"1.0\"?>\n<qldocument>\n<qlcomment>\n<qlfamily familyname=\"B\" displayname=\"Bee\">\n"
          "</qlcomment>\n<qlerror code=\"4\">\nfour\n</qlerror>\n");
    int32_t families = 0;
    // Returns the number of families and stores it too, unlike the next query, which returns an
    // error code and gives its count through the pointer alone.
    EXPECT_EQ(GGetNumErrorFamilies(&families), 2);
    EXPECT_EQ(families, 2);
    LStrHandle family = nullptr;
    ASSERT_EQ(LStrFromPtr(&family, 1, "A"), mgNoErr);
    int32_t codes = 0;
    EXPECT_EQ(GGetNumErrorCodesInFamily(&family, &codes), mgNoErr);
    EXPECT_EQ(codes, 3);

    // Arrays of one element each where the family has three codes.
    auto newStrings = [](int32_t n) {
        // The cleared memory makes each element start as null. offsetof includes any padding
        // between dimSize and the first pointer, and dimSize is set by hand because it tells the
        // queries how much room there is.
        auto h = reinterpret_cast<LStrArrayHandle>(DSNewHClr(static_cast<uint32_t>(offsetof(LStrArray, elt) + sizeof(LStrHandle) * size_t(n))));
        (*h)->dimSize = n;
        return h;
    };
    // Elements go before the array that holds them. Those already taken by the test must be null
    // by now.
    auto freeStrings = [](LStrArrayHandle h) {
        for (int32_t i = 0; i < (*h)->dimSize; ++i)
            DSDisposeHandle(reinterpret_cast<UHandle>((*h)->elt[i]));
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
    };
    // Two words: one for dimSize and one for the single element.
    auto numbers = reinterpret_cast<Int32ArrayHandle>(DSNewHClr(static_cast<uint32_t>(sizeof(int32_t) * 2)));
    (*numbers)->dimSize = 1;
    LStrArrayHandle texts = newStrings(1);
    // Family A has three codes but the arrays have room for one, so just the first is written and
    // nothing is stored past the end.
    EXPECT_EQ(GGetErrorCodes(&family, &numbers, &texts), 1);
    EXPECT_EQ((*numbers)->elt[0], 1);
    EXPECT_EQ(Take((*texts)->elt[0]), "one");
    (*texts)->elt[0] = nullptr;
    freeStrings(texts);
    DSDisposeHandle(reinterpret_cast<UHandle>(numbers));

    LStrArrayHandle names = newStrings(1);
    // One element longer than names, so each array must be filled to its own size: one name but
    // both display names. The mismatch is reported and doesn't stop the call.
    LStrArrayHandle displays = newStrings(2);
    {
        CapturedReports reports;
        EXPECT_EQ(GGetAllErrorFamilies(&names, &displays), 1);
        EXPECT_TRUE(reports.contains("Array handles have different sizes"));
    }
    EXPECT_EQ(Take((*names)->elt[0]), "A");
    (*names)->elt[0] = nullptr;
    EXPECT_EQ(Take((*displays)->elt[0]), "Ay");
    EXPECT_EQ(Take((*displays)->elt[1]), "Bee");
    (*displays)->elt[0] = (*displays)->elt[1] = nullptr;
    freeStrings(names);
    freeStrings(displays);
    DSDisposeHandle(reinterpret_cast<UHandle>(family));
}

TEST_F(ErrorLookupTest, NullArgumentsOfTheFamilyQueriesAreReported) {
    CapturedReports reports;
    // The address of this null handle tests a different check from a null pointer: the report then
    // names "*inputFamilyName" and not "inputFamilyName".
    LStrHandle none = nullptr;
    int32_t count = 0;
    LStrArrayHandle strings = nullptr;
    Int32ArrayHandle numbers = nullptr;
    EXPECT_EQ(GGetNumErrorFamilies(nullptr), 1);
    EXPECT_EQ(GGetNumErrorCodesInFamily(nullptr, &count), mgArgErr);
    EXPECT_EQ(GGetNumErrorCodesInFamily(&none, &count), mgArgErr);
    EXPECT_EQ(GGetAllErrorFamilies(&strings, &strings), 1);
    EXPECT_EQ(GGetErrorCodes(&none, &numbers, &strings), 1);
    for (char const* text : {"numFamilies cannot be NULL", "inputFamilyName cannot be NULL",
                             "*inputFamilyName cannot be NULL", "*familyNames cannot be NULL"}) {
        EXPECT_TRUE(reports.contains(text)) << text;
    }
    // One warning for each of the five calls above, so no call reports twice or goes unreported.
    EXPECT_EQ(reports.count(kDWarn), 5u);
    EXPECT_EQ(ErrorCacheState(), kErrorsNotLoaded);
}

TEST_F(ErrorLookupTest, EngineFileAloneFirstThenTheRest) {
    gZBLanguage = 3;
    Write(kErrorsDir + "/German/zembrol.err", File({{1, "engine"}}));
    Write(kErrorsDir + "/other-errors.txt", File({{2, "other"}}));
    unsigned char text[256] = {};
    // Loads the engine's file alone, which leaves the state at kErrorsEngineOnly until a general
    // lookup asks for the rest.
    EXPECT_EQ(GetEngineErrorText(1, text, nullptr), 1);
    EXPECT_EQ(FromPStr(text), "engine");
    EXPECT_EQ(ErrorCacheState(), kErrorsEngineOnly);
    EXPECT_EQ(GetEngineErrorText(2, text, nullptr), 0);
    // A miss also empties the Pascal string, so "engine" from the call before doesn't linger.
    EXPECT_EQ(FromPStr(text), "");
    // The general load adds the others without the engine's file again.
    EXPECT_EQ(Look(1), "engine");
    EXPECT_EQ(Look(2), "other");
    LStrHandle handle = nullptr;
    // The text can go to a Pascal string or to a handle; the output that isn't wanted is null.
    EXPECT_EQ(GetEngineErrorText(1, nullptr, &handle), 1);
    EXPECT_EQ(Take(handle), "engine");
}

TEST_F(ErrorLookupTest, LongEngineTextIsCutForAPascalString) {
    Write(kErrorsDir + "/English/zembrol.err", File({{1, std::string(300, 'x')}}));
    unsigned char text[256] = {};
    CapturedReports reports;
    EXPECT_EQ(GetEngineErrorText(1, text, nullptr), 1);
    // The length byte can't go above 255, so the last 45 of the 300 characters are cut and the
    // report gives the full length.
    EXPECT_EQ(text[0], 255);
    EXPECT_TRUE(reports.contains("Error code text truncated when converting to PStr. Original LStr length=300"));
}

TEST_F(ErrorLookupTest, EightThreadsLookUpAtOnce) {
    Write(kErrorsDir + "/many-errors.txt", File({{1, "one"}, {2, "two"}, {3, "three"}}));
    // Misses are counted across the threads and checked once after they have run.
    std::atomic<int> wrong{0};
    RunOnThreads(8, [&wrong](int i) {
        for (int n = 0; n < 20; ++n) {
            LStrHandle text = nullptr;
            // Stays within 1 to 3, all of which the file defines, so any miss is an error. The
            // offset by thread makes the threads ask for different codes at the same time.
            int32_t const code = 1 + (i + n) % 3;
            if (!LookUpErrorCode(code, &text) || !text)
                ++wrong;
            DSDisposeHandle(reinterpret_cast<UHandle>(text));
            // Clears the cache once while the other threads may be in the middle of a lookup,
            // which forces a reload. No lookup may see the cache empty or half filled.
            if (i == 0 && n == 10)
                ClearErrorCaches();
        }
    });
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace ZB_FILE_LOCAL
