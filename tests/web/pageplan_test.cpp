// The page's plan: the picture as large as the viewport allows, the full-screen button never
// over it, touch controls large enough for a thumb beside, below or over the picture.
#include "platform/web/pageplan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace {

using platform::web::ControlsPlace;
using platform::web::kThumb;
using platform::web::Overlap;
using platform::web::PageBox;
using platform::web::PagePlan;
using platform::web::PlanPage;

bool Inside(const PageBox& inner, const PageBox& outer) {
    constexpr double e = 1e-6;
    return inner.left >= outer.left - e && inner.top >= outer.top - e &&
           inner.left + inner.width <= outer.left + outer.width + e &&
           inner.top + inner.height <= outer.top + outer.height + e;
}

std::string Describe(const PageBox& b) {
    std::ostringstream s;
    s << b.left << "," << b.top << " " << b.width << "x" << b.height;
    return s.str();
}

TEST(WebPagePlan, PhonesTabletsAndWindows) {
    struct Case {
        double w, h, ratio;
        bool touch;
        ControlsPlace place;
        double pictureHeight;  // CSS pixels
    };
    const Case cases[] = {
        {390, 844, 3, true, ControlsPlace::Below, 292},      // a phone upright: full width
        {844, 390, 3, true, ControlsPlace::Beside, 390},     // turned: full height
        {667, 375, 2, true, ControlsPlace::Over, 375},       // margins for the button, not the pad
        {1024, 768, 2, true, ControlsPlace::Over, 712},    // a 4:3 tablet: a strip for the button
        {1180, 820, 2, true, ControlsPlace::Over, 763.5},
        {844, 390, 3, false, ControlsPlace::None, 320},      // a window: the desktop's 2x
        {800, 600, 1, false, ControlsPlace::None, 480},      // 1x, the button in the margin
        {1024, 768, 1, false, ControlsPlace::None, 728},     // the button's strip, not its corner
        {800, 457, 1, false, ControlsPlace::None, 457},      // a narrower button in the margin
        {1920, 1080, 1, false, ControlsPlace::None, 960},
        {640, 520, 1, false, ControlsPlace::None, 480},      // 1x kept: moved up off the button
        {640, 520, 2, false, ControlsPlace::None, 480},      // 2x kept: moved up off the button
    };
    for (const Case& c : cases) {
        const PagePlan p = PlanPage(c.w, c.h, c.ratio, c.touch);
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_EQ(p.place, c.place) << at;
        EXPECT_NEAR(p.picture.height, c.pictureHeight, 1.0) << at << " " << Describe(p.picture);
        EXPECT_EQ(p.turnHint, c.touch && c.h > c.w) << at;
    }
}

// Over many viewports: nothing leaves the viewport, the button never covers the picture, a
// thumb's buttons are never smaller than 48 CSS pixels, and controls outside the picture stay
// outside it while controls over it stay in its corners.
TEST(WebPagePlan, NothingCoversThePictureButControlsMeantToBeOverIt) {
    for (const bool touch : {false, true}) {
        for (const double ratio : {1.0, 1.5, 2.0, 3.0}) {
            for (double w = 280; w < 2600; w += 53) {
                for (double h = 280; h < 1700; h += 47) {
                    const PagePlan p = PlanPage(w, h, ratio, touch);
                    const PageBox view{0, 0, w, h};
                    const std::string at = std::to_string(w) + "x" + std::to_string(h) + "@" +
                                           std::to_string(ratio) + (touch ? " touch" : "");
                    ASSERT_TRUE(Inside(p.picture, view)) << at << " " << Describe(p.picture);
                    ASSERT_TRUE(Inside(p.fullscreen, view)) << at << " " << Describe(p.fullscreen);
                    ASSERT_FALSE(Overlap(p.fullscreen, p.picture)) << at;
                    ASSERT_GT(p.fullscreen.width, 0) << at;
                    if (!touch) {
                        ASSERT_EQ(p.place, ControlsPlace::None) << at;
                        continue;
                    }
                    ASSERT_NE(p.place, ControlsPlace::None) << at;
                    // A phone's picture gives up at most a strip for the button (and the
                    // rounding to whole device pixels) of the height it could have had.
                    ASSERT_GE(p.picture.height, std::min(h, w * 3 / 4) - 64 - 1) << at;
                    ASSERT_GE(p.pad.width / 3, kThumb) << at;
                    ASSERT_GE((p.actions.height - 8) / 2, kThumb) << at;
                    ASSERT_GE(p.fullscreen.height, kThumb) << at;
                    for (const PageBox* b : {&p.pad, &p.actions}) {
                        ASSERT_TRUE(Inside(*b, view)) << at << " " << Describe(*b);
                        ASSERT_FALSE(Overlap(*b, p.fullscreen)) << at;
                        if (p.place == ControlsPlace::Over) {
                            ASSERT_TRUE(Inside(*b, p.picture)) << at << " " << Describe(*b);
                        } else {
                            ASSERT_FALSE(Overlap(*b, p.picture)) << at << " " << Describe(*b);
                        }
                    }
                    ASSERT_FALSE(Overlap(p.pad, p.actions)) << at;
                    ASSERT_FALSE(Overlap(p.hint, p.picture)) << at << " " << Describe(p.hint);
                    ASSERT_FALSE(Overlap(p.hint, p.fullscreen)) << at;
                }
            }
        }
    }
}

TEST(WebPagePlan, NonsenseViewportsStillGiveAPlan) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const bool touch : {false, true}) {
        for (const auto& [w, h, r] : {std::tuple{0.0, 0.0, 1.0}, {-50.0, 300.0, 1.0},
                                      {nan, nan, nan}, {inf, 480.0, 1.0}, {30.0, 2000.0, 3.0}}) {
            const PagePlan p = PlanPage(w, h, r, touch);
            for (const PageBox* b : {&p.picture, &p.fullscreen, &p.pad, &p.actions, &p.hint}) {
                EXPECT_TRUE(std::isfinite(b->left) && std::isfinite(b->top) &&
                            std::isfinite(b->width) && std::isfinite(b->height));
                EXPECT_GE(b->width, 0);
                EXPECT_GE(b->height, 0);
            }
            EXPECT_GT(p.picture.width, 0);
        }
    }
}

}  // namespace
