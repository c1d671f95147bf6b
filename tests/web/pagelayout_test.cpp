// The page's scaling: the desktop's layout on whole device pixels, and pointer positions back
// into the 640 x 480 picture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/web/pagelayout.h"

namespace {

using platform::web::FitPicture;
using platform::web::PageBox;
using platform::web::PagePointToPicture;

bool Whole(double v) { return std::fabs(v - std::round(v)) < 1e-6; }

// The page scales as the desktop does: a whole multiple where it covers 4/5 of the largest
// 4:3 area, that area otherwise, on whole device pixels either way.
TEST(WebPage, ThePictureBoxFollowsTheDesktopsRuleInDevicePixels) {
    struct Case {
        double w, h, ratio;
        double left, top, width, height;
    };
    const Case cases[] = {
        {640, 480, 1, 0, 0, 640, 480},
        {800, 600, 1, 80, 60, 640, 480},        // 1x covers exactly 4/5: kept
        {1024, 768, 1, 0, 0, 1024, 768},        // 1x would cover 62 %
        {1920, 1080, 1, 320, 60, 1280, 960},
        {1000, 600, 1, 180, 60, 640, 480},
        {641, 479, 1, 1, 0, 638, 479},          // no whole multiple fits
        {800, 600, 2, 80, 60, 640, 480},        // 2x on 1600 x 1200 device pixels
        {1366, 768, 1.25, 170.4, 0, 1024, 768}, // 1707 x 960 device pixels: 2x
        {1366, 768, 1, 171, 0, 1024, 768},
    };
    for (const Case& c : cases) {
        const PageBox b = FitPicture(c.w, c.h, c.ratio);
        EXPECT_NEAR(b.width, c.width, 1e-6) << c.w << "x" << c.h << "@" << c.ratio;
        EXPECT_NEAR(b.height, c.height, 1e-6) << c.w << "x" << c.h << "@" << c.ratio;
        EXPECT_NEAR(b.left, c.left, 1e-6) << c.w << "x" << c.h << "@" << c.ratio;
        EXPECT_NEAR(b.top, c.top, 1e-6) << c.w << "x" << c.h << "@" << c.ratio;
    }
    // Over many windows and pixel ratios: inside the viewport, on whole device pixels.
    for (const double ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        for (double w = 37; w < 2600; w += 97) {
            for (double h = 29; h < 1700; h += 83) {
                const PageBox b = FitPicture(w, h, ratio);
                ASSERT_TRUE(Whole(b.width * ratio) && Whole(b.height * ratio) &&
                            Whole(b.left * ratio) && Whole(b.top * ratio))
                    << w << "x" << h << "@" << ratio;
                EXPECT_LE(b.left + b.width, w + 1e-6);
                EXPECT_LE(b.top + b.height, h + 1e-6);
            }
        }
    }
}

TEST(WebPage, AViewportWithoutRoomOrWithNonsenseStillGivesOneStep) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [w, h, r] : {std::tuple{0.0, 0.0, 1.0}, {-50.0, 300.0, 1.0}, {nan, nan, nan},
                                  {inf, 480.0, 1.0}, {800.0, 600.0, 0.0}, {800.0, 600.0, -2.0}}) {
        const PageBox b = FitPicture(w, h, r);
        EXPECT_TRUE(std::isfinite(b.width) && std::isfinite(b.height) && b.width > 0 && b.height > 0);
        EXPECT_TRUE(std::isfinite(b.left) && std::isfinite(b.top) && b.left >= 0 && b.top >= 0);
    }
}

TEST(WebPage, PointerPositionsMapIntoThePictureAndClampAtItsEdges) {
    const PageBox twice{0, 0, 1280, 960};
    struct Case {
        double x, y;
        int px, py;
    };
    const Case cases[] = {
        {0, 0, 0, 0},          {1, 1, 0, 0},         {2, 3, 1, 1},
        {640, 480, 320, 240},  {1279.9, 959.9, 639, 479}, {1280, 960, 639, 479},
        {-40, 5000, 0, 479},   {5000, -1, 639, 0},
    };
    for (const Case& c : cases) {
        int x = -1, y = -1;
        PagePointToPicture(c.x, c.y, twice, x, y);
        EXPECT_EQ(x, c.px) << c.x;
        EXPECT_EQ(y, c.py) << c.y;
    }
    int x = -1, y = -1;
    PagePointToPicture(300, 200, PageBox{0, 0, 480, 360}, x, y);  // three quarters
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 266);
    PagePointToPicture(10, 10, PageBox{}, x, y);  // an empty box divides by nothing
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

}  // namespace
