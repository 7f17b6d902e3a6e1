// Primitive tests of data connections: nodes with an int64 data terminal,
// texts for their URL inputs, and refnums opened and connected through the
// fake library, released after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DiagramSWTestSupport.h"
#include "execsupp/sharewire/SharewireClient.h"
#include "execsupp/sharewire/SharewirePrims.h"
#include "manager/text/StringLStr.h"
#include "typedesc/core/dstm/DSTM.h"

inline constexpr int32_t kPrimsLong = 60000;

struct SWText {
    explicit SWText(std::string const& s) { LStrFromPtr(&h, static_cast<int32_t>(s.size()), s.data()); }
    ~SWText() {
        if (h)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
    }
    SWText(SWText const&) = delete;
    SWText& operator=(SWText const&) = delete;
    std::string str() const {
        return h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<std::size_t>(LHStrLen(h))) : "";
    }
    LStrHandle h = nullptr;
};

// A node's parameter block with an int64 data terminal.
struct SWNode {
    SWNode() {
        uint32_t index = 0;
        EXPECT_EQ(map.AppendEntry(DSTMEntry(NumericBuiltInTD(kInt64Code), 0), &index), mgNoErr);
        pb.data = &data;
        pb.typeMap = &map;
        pb.typeIndex = static_cast<int32_t>(index);
        pb.timedOut = &timedOut;
        // Compiled code fills the access word of a read node.
        pb.accessMode = kSWRead;
    }
    DSTM map;
    DiagramSWParamBlock pb{};
    int64_t data = -1;
    uint8_t timedOut = kNotWoken;
};

class SharewirePrimsTest : public DiagramSWTest {
protected:
    void SetUp() override {
        DiagramSWTest::SetUp();
        gDiagramSWHooks.doWrite.store(SWDoWrite);
    }
    void TearDown() override {
        for (uint32_t refnum : m_opened)
            if (IsSharewireRefnum(refnum))
                DiagramSW::HandleReleaseRefNum(refnum);
        DiagramSWTest::TearDown();
    }
    // The value takes the type of the nodes' data, as a first write gives it.
    static void TypeValue(uint32_t refnum) {
        DiagramSW* const object = ObjectOf(refnum);
        ThMutexLock lock(gDiagramSWMutex);
        int64_t const zero = 0;
        EXPECT_EQ(object->m_value.SetContents(&zero, NumericBuiltInTD(kInt64Code), 0, 0, 0), mgNoErr);
    }
    static DiagramSW* ObjectOf(uint32_t refnum) {
        DiagramSW* object = nullptr;
        ThMutexLock lock(gDiagramSWMutex);
        gSWCookieJar.GetCookieInfo(refnum, &object);
        return object;
    }
    // An opened refnum whose connection is up.
    uint32_t OpenConnected(int32_t mode, std::string const& url = "ni://h/item") {
        SWText text(url);
        SWNode node;
        uint32_t refnum = 0;
        EXPECT_EQ(RTSWireRefOpen(&refnum, &text.h, kSWInputURL, mode, kPrimsLong, &node.pb), kSWPending);
        m_opened.push_back(refnum);
        TypeValue(refnum);
        RunPosted();
        m_connections.push_back(LastConnection());
        Status(m_connections.size() - 1, kSWStatusActive, S_OK);
        EXPECT_EQ(node.timedOut, 0);
        EXPECT_EQ(node.pb.result, mgNoErr);
        return refnum;
    }
    std::vector<uint32_t> m_opened;
};
