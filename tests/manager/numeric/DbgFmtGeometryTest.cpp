// Rectangles and points in reports.
#include <gtest/gtest.h>

#include "manager/numeric/DbgFmtGeometry.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// The comparisons are exact, so the order of the fields, the commas and the absence of blanks are
// all fixed.
TEST(DbgFmtGeometryTest, RectanglesAndPointsAreWrittenFieldByField) {
    CapturedReports reports;
    DebugStream("test", 1, "", kDPrintf) << DbgFmtRect(Rect{1, 2, 3, 4});
    EXPECT_EQ("tlbr(1,2,3,4)", reports.last().text);
    // Uses the extremes of a signed 16-bit coordinate, and shows that text streamed before and
    // after the rectangle joins the same report.
    DebugStream("test", 1, "", kDPrintf) << "r=" << DbgFmtRect(Rect{-32768, -1, 0, 32767}) << ";";
    EXPECT_EQ("r=tlbr(-32768,-1,0,32767);", reports.last().text);
    // The horizontal coordinate, the point's second field, comes first.
    DebugStream("test", 1, "", kDPrintf) << DbgFmtPoint(Point{10, 20});
    EXPECT_EQ("hv(20,10)", reports.last().text);
    DebugStream("test", 1, "", kDPrintf) << DbgFmtPoint(Point{-5, 32767});
    EXPECT_EQ("hv(32767,-5)", reports.last().text);
}

}  // namespace ZB_FILE_LOCAL
