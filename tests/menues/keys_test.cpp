// Key names and the capture's progress from row to row.
#include "menues/keys.h"

#include <gtest/gtest.h>

#include <string>

#include "core/input.h"
#include "core/settings.h"
#include "menues/pages.h"
#include "menues_fixture.h"

namespace {

using menues::KeyDisplayName;

// Names are compared byte for byte, with umlauts as single Latin-1 bytes such as \xFC. They need
// not be unique: 12 and 101 both give "Num 5". Code 254 reads "..." because that value fills a
// slot while its capture waits for a key.
TEST(KeyDisplayName, NamedKeys) {
    const struct {
        int code;
        const char* name;
    } rows[] = {
        {8, "Backspace"},      {9, "Tabulator"},       {12, "Num 5"},        {13, "Enter"},
        {16, "Shift"},         {17, "STRG"},           {18, "ALT"},          {19, "Pause"},
        {20, "Caps Lock"},     {32, "Leertaste"},      {33, "Seite rauf"},   {34, "Seite runter"},
        {35, "Ende"},          {36, "Position 1"},     {37, "Cursor Links"}, {38, "Cursor Rauf"},
        {39, "Cursor Rechts"}, {40, "Cursor Runter"},  {45, "Einf\xFCgen"},  {46, "Entfernen"},
        {96, "Num 0"},         {97, "Num 1"},          {98, "Num 2"},        {99, "Num 3"},
        {100, "Num 4"},        {101, "Num 5"},         {102, "Num 6"},       {103, "Num 7"},
        {104, "Num 8"},        {105, "Num 9"},         {106, "Num Mal"},     {107, "Num Plus"},
        {109, "Num Minus"},    {110, "Num Entfernen"}, {111, "Num Div"},     {144, "Num Lock"},
        {145, "Scroll Lock"},  {192, "Tilde"},         {220, "Raute"},       {254, "..."},
        {255, "---"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(KeyDisplayName(static_cast<uint8_t>(r.code)), r.name) << r.code;
}

// These names carry their quotation marks as part of the text, so a row showing a comma or a full
// stop stays readable.
TEST(KeyDisplayName, QuotedCharactersAndFunctionKeys) {
    // Codes of digits and letters equal their ASCII values, so 65 must give "A" in quotes. The
    // std::string comes first to make + join text instead of moving a pointer.
    for (int c = '0'; c <= '9'; ++c)
        EXPECT_EQ(KeyDisplayName(static_cast<uint8_t>(c)), std::string("\"") + char(c) + "\"");
    for (int c = 'A'; c <= 'Z'; ++c)
        EXPECT_EQ(KeyDisplayName(static_cast<uint8_t>(c)), std::string("\"") + char(c) + "\"");
    const struct {
        int code;
        const char* name;
    } rows[] = {
        {186, "\"\xD6\""}, {188, "\",\""},    {189, "\"?\""},   {190, "\".\""},
        {191, "\"-\""},    {219, "\"\xDC\""}, {221, "\"+\""},   {222, "\"\xC4\""},
        {112, "\"F1\""},   {113, "\"F2\""},   {121, "\"F10\""}, {123, "\"F12\""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(KeyDisplayName(static_cast<uint8_t>(r.code)), r.name) << r.code;
}

// Most of these codes sit right beside a named range, to catch bounds that are off by one: 47 and
// 58 enclose the digits, 64 and 91 the letters, 124 follows F12 at 123, and 108 is the gap between
// Num Plus and Num Minus.
TEST(KeyDisplayName, EverythingElseIsItsNumber) {
    for (int c :
         {0, 1, 10, 27, 41, 47, 58, 64, 91, 95, 108, 124, 146, 185, 187, 193, 200, 223, 253})
        EXPECT_EQ(KeyDisplayName(static_cast<uint8_t>(c)), std::to_string(c)) << c;
}

// The window layer writes an accepted key into the waiting slot, or on Escape sets the flag
// and puts the old key back; the menus then move the capture on.
void Accept(uint8_t code) {
    *shell::KeyBeingBound = code;
}
// Needs a capture in progress, since it writes through KeyBeingBound. KeyCaptureProgress then sees
// a slot that no longer holds 254, and only the flag tells this apart from an accepted key.
void Escape() {
    shell::BindingCancelled = 1;
    *shell::KeyBeingBound = shell::KeyBeforeBinding;
}

class KeyCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        menues_test::ResetMenuState();  // no display: the page redraws draw nothing
        menues::CurrentPage = menues::PageKeys;
    }
    // A reference to the global record, so the slot addresses compared below are the ones the
    // capture itself points at.
    shell::SettingsData& s = shell::SettingsRecord;
};

TEST_F(KeyCapture, StartedOnLeftRunsThroughAllFourRows) {
    menues::SelectedItem = 0;
    menues::StartKeyCapture(0);
    EXPECT_EQ(shell::KeyBeingBound, &s.KeyLeft);
    EXPECT_EQ(s.KeyLeft, 254);
    EXPECT_EQ(shell::KeyBeforeBinding, 37);

    // The slot still holds 254, so the call must neither advance nor end the capture.
    menues::KeyCaptureProgress();  // nothing pressed yet
    EXPECT_EQ(shell::KeyBeingBound, &s.KeyLeft);
    EXPECT_EQ(menues::SelectedItem, 0);

    const uint8_t keys[4] = {'A', 'D', 'W', 'S'};
    // The slot expected to wait after each accepted key; nullptr means the fourth key ended the
    // capture.
    uint8_t* const order[4] = {&s.KeyRight, &s.KeyUp, &s.KeyDown, nullptr};
    // Old codes in row order right, up, down, hence 39, 38, 40. The last 0 is never compared,
    // because order[3] is null.
    const uint8_t before[4] = {39, 38, 40, 0};
    for (int i = 0; i < 4; ++i) {
        shell::PendingCommand = shell::CmdDown;  // whatever was pending is dropped
        Accept(keys[i]);
        menues::KeyCaptureProgress();
        EXPECT_EQ(menues::SelectedItem, i + 1);
        EXPECT_EQ(shell::KeyBeingBound, order[i]);
        EXPECT_EQ(shell::PendingCommand, 0);
        if (order[i]) {
            EXPECT_EQ(*order[i], 254);
            EXPECT_EQ(shell::KeyBeforeBinding, before[i]);
        }
    }
    EXPECT_EQ(s.KeyLeft, 'A');
    EXPECT_EQ(s.KeyRight, 'D');
    EXPECT_EQ(s.KeyUp, 'W');
    EXPECT_EQ(s.KeyDown, 'S');
    EXPECT_EQ(menues::SelectedItem, 4);  // the back entry
}

// A capture runs from its starting row to the last one and does not wrap round, so left and right
// keep 37 and 39.
TEST_F(KeyCapture, StartedOnUpTakesUpAndDown) {
    menues::SelectedItem = 2;
    menues::StartKeyCapture(2);
    Accept('W');
    menues::KeyCaptureProgress();
    EXPECT_EQ(shell::KeyBeingBound, &s.KeyDown);
    Accept('S');
    menues::KeyCaptureProgress();
    EXPECT_EQ(shell::KeyBeingBound, nullptr);
    EXPECT_EQ(menues::SelectedItem, 4);
    EXPECT_EQ(s.KeyLeft, 37);
    EXPECT_EQ(s.KeyRight, 39);
}

// Cancelling undoes the waiting row only. Up returns to 38, down was never reached and keeps 40,
// and the two keys already accepted stay.
TEST_F(KeyCapture, EscapeMidSequenceKeepsTheNewKeysAndRestoresTheRow) {
    menues::SelectedItem = 0;
    menues::StartKeyCapture(0);
    Accept('A');
    menues::KeyCaptureProgress();
    Accept('D');
    menues::KeyCaptureProgress();
    ASSERT_EQ(shell::KeyBeingBound, &s.KeyUp);
    Escape();
    menues::KeyCaptureProgress();
    EXPECT_EQ(shell::KeyBeingBound, nullptr);
    // The flag must be used up here, or the next capture would start out cancelled.
    EXPECT_EQ(shell::BindingCancelled, 0);
    EXPECT_EQ(menues::SelectedItem, 2);  // stays on "Rauf"
    EXPECT_EQ(s.KeyLeft, 'A');
    EXPECT_EQ(s.KeyRight, 'D');
    EXPECT_EQ(s.KeyUp, 38);
    EXPECT_EQ(s.KeyDown, 40);
}

// Without the restore, the placeholder 254 would stay in the settings as if it were the chosen
// key.
TEST_F(KeyCapture, InterruptedCaptureGetsItsOldKeyBack) {
    menues::StartKeyCapture(3);
    ASSERT_EQ(s.KeyDown, 254);
    menues::RestoreInterruptedCapture();
    EXPECT_EQ(s.KeyDown, 40);
    EXPECT_EQ(shell::KeyBeingBound, nullptr);
    menues::RestoreInterruptedCapture();  // nothing waiting: nothing changes
    EXPECT_EQ(s.KeyDown, 40);
}

TEST_F(KeyCapture, OnlyTheFourRowsHaveBindings) {
    EXPECT_EQ(menues::BindingOfRow(0), &s.KeyLeft);
    EXPECT_EQ(menues::BindingOfRow(3), &s.KeyDown);
    EXPECT_EQ(menues::BindingOfRow(4), nullptr);
    EXPECT_EQ(menues::BindingOfRow(-1), nullptr);
    // Row 4 is the back entry and has no slot, so starting there must leave nothing waiting.
    menues::StartKeyCapture(4);
    EXPECT_EQ(shell::KeyBeingBound, nullptr);
}

}  // namespace
