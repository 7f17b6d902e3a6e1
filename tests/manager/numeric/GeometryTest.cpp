/*
 * Checks point and rectangle arithmetic on 16-bit coordinates, mostly with small hand-worked
 * cases. Rectangles are half-open: top and left belong to them, bottom and right do not. Many
 * routines write their result over an argument, often the last one, so later checks in a test can
 * depend on earlier calls.
 */
#include <gtest/gtest.h>

#include "manager/numeric/Geometry.h"

namespace ZB_FILE_LOCAL {

// Vertical comes before horizontal here, as in Point, whereas DSetRect takes the horizontal value
// first.
Rect R(int16_t top, int16_t left, int16_t bottom, int16_t right) { return Rect{top, left, bottom, right}; }

void ExpectRect(Rect const& r, int top, int left, int bottom, int right) {
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.bottom, bottom);
    EXPECT_EQ(r.right, right);
}

TEST(Geometry, PointInRectExcludesRightAndBottomEdges) {
    Rect r = R(0, 0, 10, 10);
    struct Case { int16_t v, h; int32_t in; } cases[] = {
        {0, 10, 0}, {0, 9, 1}, {9, 9, 1}, {10, 0, 0}, {-1, 0, 0}, {0, 0, 1}};
    for (auto const& c : cases) {
        Point p{c.v, c.h};
        EXPECT_EQ(DPtInRect(&p, &r), c.in) << c.v << "," << c.h;
    }
}

TEST(Geometry, SetRectTakesHorizontalFirstAndCentredForm) {
    Rect r;
    DSetRect(&r, 1, 2, 3, 4);
    ExpectRect(r, 2, 1, 4, 3);
    DSetRectCtr(&r, 10, 20, 5, -3);
    // Left is 10 - (5 >> 1) = 8 and right 8 + 5 = 13; top is 20 - (-2) = 22 and bottom 22 - 3 =
    // 19, so a negative height is kept.
    ExpectRect(r, 22, 8, 19, 13);  // -3 >> 1 is -2
    EXPECT_EQ(RectWidth(&r), 5);
    EXPECT_EQ(RectHeight(&r), -3);
    Point c;
    Rect n = R(-3, -3, 0, 0);
    RectCentroid(&n, &c);
    EXPECT_EQ(c.v, -2);  // rounds towards minus infinity
    EXPECT_EQ(c.h, -2);
}

TEST(Geometry, SectRectOfDisjointRectanglesIsNeverNegative) {
    Rect a = R(0, 0, 10, 10);
    Rect b = R(20, 30, 40, 50);
    Rect out;
    EXPECT_EQ(DSectRect(&a, &b, &out), 0);
    EXPECT_GE(RectWidth(&out), 0);
    EXPECT_GE(RectHeight(&out), 0);
    // The output may be null when only the yes-or-no answer is wanted.
    EXPECT_EQ(DSectRect(&a, &b, nullptr), 0);
    Rect c = R(5, 5, 15, 15);
    EXPECT_EQ(DSectRect(&a, &c, &c), 1);  // output aliases an input
    ExpectRect(c, 5, 5, 10, 10);
    Rect d = R(5, 5, 15, 15);
    EXPECT_EQ(DSectRect(&a, &d, &a), 1);
    ExpectRect(a, 5, 5, 10, 10);
}

TEST(Geometry, UnionRectWithEmptySides) {
    Rect a = R(1, 2, 3, 4);
    Rect empty = R(0, 0, 0, 0);
    DUnionRect(&a, &empty);
    // The result lands in the second argument. An empty side is ignored; otherwise its corner at
    // 0,0 would pull top and left down to 0.
    ExpectRect(empty, 1, 2, 3, 4);
    Rect b = R(10, 10, 20, 20);
    Rect e = R(5, 5, 5, 5);
    DUnionRect(&e, &b);
    ExpectRect(b, 10, 10, 20, 20);
    DUnionRect(&a, &b);
    ExpectRect(b, 1, 2, 20, 20);
}

TEST(Geometry, OffsetPinsAndInsetWraps) {
    Rect r = R(0, 0, 10, 32000);
    DOffsetRect(&r, 1000, -40000);
    // Each edge is pinned separately, so the size can be lost: right 33000 becomes 32767, and top
    // -40000 and bottom -39990 both become -32768.
    ExpectRect(r, -32768, 1000, -32768, 32767);
    Rect w = R(0, 32767, 0, 0);
    DInsetRect(&w, 1, 0);
    EXPECT_EQ(w.left, -32768);
    EXPECT_EQ(w.right, -1);
}

TEST(Geometry, MapPtStaysWithinFifteenThousand) {
    Rect from = R(0, 0, 1, 1);
    Rect to = R(0, 0, 30000, 30000);
    Point p{20, -20};
    DMapPt(&p, &from, &to);
    // Scaling by 30000 gives 600000, which is cut to the limit of 15000.
    EXPECT_EQ(p.v, 15000);
    EXPECT_EQ(p.h, -15000);
    Point q{5, 5};
    Rect f2 = R(0, 0, 10, 10);
    Rect t2 = R(100, 200, 120, 240);
    DMapPt(&q, &f2, &t2);
    // v is 100 + 5 * 20 / 10 = 110 and h is 200 + 5 * 40 / 10 = 220.
    EXPECT_EQ(q.v, 110);
    EXPECT_EQ(q.h, 220);
    DMapPt(&q, &f2, nullptr);
    EXPECT_EQ(q.v, 110);
}

TEST(Geometry, MapWithEmptySourceGoesToTargetCorner) {
    Rect from = R(3, 3, 3, 3);
    Rect to = R(10, 20, 30, 40);
    Point p{7, 9};
    DMapPt(&p, &from, &to);
    EXPECT_EQ(p.v, 10);
    EXPECT_EQ(p.h, 20);
    Rect r = R(1, 1, 5, 5);
    DMapRect(&r, &from, &to);
    // An empty source gives no scale, so the rectangle goes to the target's corner and keeps one
    // pixel each way.
    ExpectRect(r, 10, 20, 11, 21);
}

TEST(Geometry, MapRectKeepsOnePixelExtent) {
    Rect from = R(0, 0, 1000, 1000);
    Rect to = R(0, 0, 10, 10);
    Rect r = R(500, 500, 501, 501);
    DMapRect(&r, &from, &to);
    // Both 500 and 501 scale down to 5, so the far edges are pushed to 6 to keep the rectangle
    // from vanishing.
    ExpectRect(r, 5, 5, 6, 6);
    Rect flat = R(500, 500, 500, 600);
    DMapRect(&flat, &from, &to);
    // A side that was already flat stays flat; only a nonzero extent is held at one pixel.
    EXPECT_EQ(flat.bottom, flat.top);
    EXPECT_EQ(RectWidth(&flat), 1);
}

TEST(Geometry, PinRectInRectMovesWithoutResizing) {
    Rect bounds = R(0, 0, 100, 100);
    Rect r = R(-10, 90, 10, 120);
    PinRectInRect(&bounds, &r);
    ExpectRect(r, 0, 70, 20, 100);
    Rect wide = R(0, -50, 10, 150);
    PinRectInRect(&bounds, &wide);
    // A rectangle wider than the bounds cannot fit, so its left edge is aligned and the right one
    // sticks out.
    EXPECT_EQ(wide.left, 0);
    EXPECT_EQ(RectWidth(&wide), 200);
}

TEST(Geometry, PointOperations) {
    Point a{1, 2};
    Point b{10, 20};
    DAddPt(a, &b);
    EXPECT_EQ(b.v, 11);
    EXPECT_EQ(b.h, 22);
    DSubPt(a, &b);
    EXPECT_EQ(b.v, 10);
    Point p{-5, 50}, out;
    Rect r = R(0, 0, 10, 10);
    DPinRect(&p, &r, &out);
    EXPECT_EQ(out.v, 0);
    // 50 is pinned to 9, the last column inside, because the right edge at 10 is excluded.
    EXPECT_EQ(out.h, 9);
    Rect two;
    Point c{5, 1}, d{2, 8};
    DPt2Rect(&c, &d, &two);
    ExpectRect(two, 2, 1, 5, 8);
    Point far{-3, 20};
    DPtAndRect(&far, &two);
    ExpectRect(two, -3, 1, 5, 20);
    Rect cr = R(10, 10, 15, 21);
    CenterRect(&cr);
    // Height 5 and width 11 are centred on the origin: top is -2 and left -5, with the odd pixel
    // going to bottom and right.
    ExpectRect(cr, -2, -5, 3, 6);
    EXPECT_EQ(DPtManhattanDist(&c, &d), 10);
    Point e{0, 0}, f{3, 4};
    EXPECT_DOUBLE_EQ(DPtDistance(&e, &f), 5.0);
    Point s{3, -3};
    double sv = 0.5, sh = 0.5;
    DScalePt(&s, &sv, &sh);
    EXPECT_EQ(s.v, 2);
    EXPECT_EQ(s.h, -2);
}

TEST(Geometry, FurtherRectangleOperations) {
    Rect a = R(0, 0, 10, 10);
    Rect b = R(10, 10, 20, 20);
    EXPECT_EQ(DRectsTouch(&a, &b), 1);
    Rect far = R(11, 11, 20, 20);
    EXPECT_EQ(DRectsTouch(&a, &far), 0);
    Point onRight{0, 10};
    // Column 10 lies just outside, one step from column 9, the last one inside.
    EXPECT_EQ(DPtRectDistance(&onRight, &a), 1);
    Point inside{5, 5};
    EXPECT_EQ(DPtRectDistance(&inside, &a), 0);
    Rect shared = R(0, 0, 5, 5);
    EXPECT_EQ(DSharedCorner(&a, &shared), 0);
    EXPECT_EQ(DSharedCorner(&a, nullptr), -1);
    Point tileOut;
    Point q{-1, 25};
    DPtTileIndex(&q, &a, &tileOut);
    // Tile indices round down, so -1 over a tile height of 10 is tile -1, not 0.
    EXPECT_EQ(tileOut.v, -1);
    EXPECT_EQ(tileOut.h, 2);
    Rect32 big{-100000, 0, 5, 70000};
    Rect small;
    DRectTo16(&big, &small);
    ExpectRect(small, -32768, 0, 5, 32767);
    Rect rot = R(0, 0, 10, 20);
    DRotateRect90(&rot);
    EXPECT_EQ(RectWidth(&rot), 10);
    EXPECT_EQ(RectHeight(&rot), 20);
    Point centre{0, 0};
    Point p{0, 5};
    DRotatePtAbout(&p, &centre, 0);
    DRotatePtAbout(&p, &centre, 1);
    EXPECT_EQ(p.v, 0);
    EXPECT_EQ(p.h, 5);
    EXPECT_EQ(DEqualRect(&a, &a), 1);
    EXPECT_EQ(DRectInRect(&shared, &a), 1);
    EXPECT_EQ(DRectInRect(&a, &shared), 0);
}

}  // namespace ZB_FILE_LOCAL
