// The page's gamepads merged into one clean press and release per button, the left stick with
// the desktop's hysteresis.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/padmerge.h"

namespace {

using platform::EventKind;
using platform::web::PadReading;

// Shared log of what the merging code reports, in order, as signed button numbers: a press of
// button 4 is "+4", its release "-4". Update empties it before a reading, but tests that call the
// touch functions directly must clear it themselves, or older entries spoil the comparison.
std::vector<std::string> changes;
// Anything other than PadButtonDown is logged as a release.
void Record(EventKind kind, int button) {
    changes.push_back((kind == EventKind::PadButtonDown ? "+" : "-") + std::to_string(button));
}

class WebPads : public ::testing::Test {
  protected:
    // What is held lives in the platform module and outlasts a fixture, so it is forgotten before
    // and after a test; otherwise a button left down would show up as a release in the next one.
    // Tests set connected themselves.
    void SetUp() override {
        platform::web::ForgetPads();
        changes.clear();
        for (PadReading& p : pads) {
            p = PadReading{};
            p.buttonCount = 17;
            p.axisCount = 2;
            p.standard = true;
        }
    }
    void TearDown() override { platform::web::ForgetPads(); }
    // Returns the changes caused by this one reading, so an unchanged set of pads gives an empty
    // list. The pads array keeps its values between calls, and a test alters just what should
    // differ.
    std::vector<std::string> Update() {
        changes.clear();
        platform::web::UpdatePads(pads, platform::web::kMaxPads, Record);
        return changes;
    }
    PadReading pads[platform::web::kMaxPads];
};

using Changes = std::vector<std::string>;

TEST_F(WebPads, TwoPadsHoldingOneButtonGiveOnePressAndOneRelease) {
    pads[0].connected = pads[1].connected = true;
    pads[0].buttons[0] = true;  // A
    EXPECT_EQ(Update(), Changes({"+" + std::to_string(platform::PadA)}));
    pads[1].buttons[0] = true;
    EXPECT_EQ(Update(), Changes({}));
    // The second pad still holds the button, so no release may be reported until it lets go as
    // well.
    pads[0].buttons[0] = false;
    EXPECT_EQ(Update(), Changes({}));
    pads[1].buttons[0] = false;
    EXPECT_EQ(Update(), Changes({"-" + std::to_string(platform::PadA)}));
}

TEST_F(WebPads, TheStandardButtonsAndTheDpad) {
    pads[0].connected = true;
    const std::pair<int, platform::PadButton> table[] = {
        {0, platform::PadA},     {1, platform::PadB},      {8, platform::PadBack},
        {9, platform::PadStart}, {12, platform::PadUp},    {13, platform::PadDown},
        {14, platform::PadLeft}, {15, platform::PadRight},
    };
    for (const auto& [index, button] : table) {
        pads[0].buttons[index] = true;
        EXPECT_EQ(Update(), Changes({"+" + std::to_string(button)})) << index;
        pads[0].buttons[index] = false;
        EXPECT_EQ(Update(), Changes({"-" + std::to_string(button)})) << index;
    }
    pads[0].buttons[3] = true;  // Y means nothing to the game
    EXPECT_EQ(Update(), Changes({}));
}

TEST_F(WebPads, TheStickPressesBeyondHalfAndLetsGoBelowThirtyPercent) {
    pads[0].connected = true;
    const std::string right = std::to_string(platform::PadRight);
    const std::string left = std::to_string(platform::PadLeft);
    // 0.45 lies between the two thresholds: from rest it presses nothing, while 0.35 further down,
    // in the same band, keeps a held direction down.
    pads[0].axes[0] = 0.45;
    EXPECT_EQ(Update(), Changes({}));
    pads[0].axes[0] = 0.6;
    EXPECT_EQ(Update(), Changes({"+" + right}));
    pads[0].axes[0] = 0.35;  // resting near the threshold: still held
    EXPECT_EQ(Update(), Changes({}));
    pads[0].axes[0] = 0.2;
    EXPECT_EQ(Update(), Changes({"-" + right}));
    pads[0].axes[0] = 0.9;
    // The result is dropped; this call just makes right held again for the throw to the other
    // side.
    Update();
    pads[0].axes[0] = -1.0;  // flung across: the old side lets go first
    EXPECT_EQ(Update(), Changes({"-" + right, "+" + left}));
    // Axis 0 stays at -1.0, so left remains held and down is the one new entry. Positive is down
    // on this axis.
    pads[0].axes[1] = 1.0;
    EXPECT_EQ(Update(), Changes({"+" + std::to_string(platform::PadDown)}));
}

TEST_F(WebPads, APadThatGoesAwayLetsGoAndUnknownMappingsSteerByStickOnly) {
    pads[2].connected = true;
    pads[2].buttons[12] = true;
    EXPECT_EQ(Update(), Changes({"+" + std::to_string(platform::PadUp)}));
    // buttons[12] stays true on purpose: the lost connection alone has to cause the release.
    pads[2].connected = false;
    EXPECT_EQ(Update(), Changes({"-" + std::to_string(platform::PadUp)}));

    pads[1].connected = true;
    pads[1].standard = false;
    pads[1].buttons[0] = true;
    EXPECT_EQ(Update(), Changes({}));
    pads[1].axes[1] = -0.8;
    EXPECT_EQ(Update(), Changes({"+" + std::to_string(platform::PadUp)}));
    // buttons[0] is still true and axes[1] still -0.8, yet with both counts at zero neither may be
    // read: up is released and A is not pressed, although the mapping is now standard.
    pads[1].buttonCount = 0;  // a pad reporting fewer buttons than the table names
    pads[1].standard = true;
    pads[1].axisCount = 0;
    EXPECT_EQ(Update(), Changes({"-" + std::to_string(platform::PadUp)}));

    changes.clear();
    platform::web::UpdatePads(nullptr, 0, Record);  // no readings: nothing held, no crash
    EXPECT_TRUE(changes.empty());
}

// A finger on the page's direction button and a pad on the same button are one held button;
// a repeat presses again only while the finger is still there.
TEST_F(WebPads, TouchButtonsMergeWithThePadsAndRepeatOnlyWhileHeld) {
    using platform::web::RepeatTouchButton;
    using platform::web::SetTouchButton;
    const std::string up = std::to_string(platform::PadUp);
    changes.clear();
    SetTouchButton(platform::PadUp, true, Record);
    EXPECT_EQ(changes, Changes({"+" + up}));
    pads[0].connected = true;
    pads[0].buttons[12] = true;
    EXPECT_EQ(Update(), Changes({}));
    changes.clear();
    // A repeat logs a second press with no release in between.
    RepeatTouchButton(platform::PadUp, Record);
    EXPECT_EQ(changes, Changes({"+" + up}));
    changes.clear();
    // Neither call logs anything: the pad keeps the button down, and the repeat follows the
    // finger, not the merged state.
    SetTouchButton(platform::PadUp, false, Record);  // the pad still holds it
    RepeatTouchButton(platform::PadUp, Record);
    EXPECT_EQ(changes, Changes({}));
    pads[0].buttons[12] = false;
    EXPECT_EQ(Update(), Changes({"-" + up}));

    // A pad reading while the finger holds on keeps the touch button down.
    changes.clear();
    // Update clears the press logged here, so the empty list below shows that a reading without
    // this button does not release it.
    SetTouchButton(platform::PadLeft, true, Record);
    EXPECT_EQ(Update(), Changes({}));
    changes.clear();
    SetTouchButton(platform::PadLeft, false, Record);
    EXPECT_EQ(changes, Changes({"-" + std::to_string(platform::PadLeft)}));

    changes.clear();
    // Numbers outside the button range, kPadButtonCount being the first past its end, must be
    // ignored by both calls.
    for (const int nonsense : {-1, platform::kPadButtonCount, 1 << 30}) {
        SetTouchButton(nonsense, true, Record);
        RepeatTouchButton(nonsense, Record);
    }
    EXPECT_EQ(changes, Changes({}));
}

TEST_F(WebPads, ForgettingReportsNothing) {
    pads[0].connected = true;
    pads[0].buttons[9] = true;
    Update();
    platform::web::SetTouchButton(platform::PadRight, true, Record);
    platform::web::ForgetPads();
    // Had the held state survived ForgetPads, this reading would report a release of Start, which
    // is index 9.
    pads[0].buttons[9] = false;
    EXPECT_EQ(Update(), Changes({}));
    changes.clear();
    platform::web::RepeatTouchButton(platform::PadRight, Record);  // forgotten, not held
    EXPECT_EQ(changes, Changes({}));
}

}  // namespace
