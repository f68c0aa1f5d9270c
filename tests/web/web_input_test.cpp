// The page's key names and which keys it keeps from the browser, and the
// seed of the page's address; natively, since neither needs a browser.
#include <gtest/gtest.h>

#include "platform/web/web_keys.h"
#include "platform/web/web_seed.h"

TEST(WebKeys, NamesTheGameReadsAndUnknownOnes)
{
    struct Case {
        const char *name;
        int code;
    };
    const Case cases[] = {
        {"KeyW", 17},
        {"KeyA", 30},
        {"KeyS", 31},
        {"KeyD", 32},
        {"KeyI", 23},
        {"KeyJ", 36},
        {"KeyK", 37},
        {"KeyL", 38},
        {"ArrowUp", 328},
        {"ArrowDown", 336},
        {"ArrowLeft", 331},
        {"ArrowRight", 333},
        {"Enter", 28},
        {"NumpadEnter", 284},
        {"Escape", 1},
        {"Pause", 69},
        {"Numpad8", 72},
        {"OSLeft", 347},
        // Names are case-sensitive, and the layout's characters are no names.
        {"keyw", 0},
        {"w", 0},
        {"", 0},
        {"Unidentified", 0},
        {"MediaPlayPause", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(webKeyCodeFromName(c.name), c.code) << c.name;
    EXPECT_EQ(webKeyCodeFromName(nullptr), 0);
}

// Scrolling and the browser's Ctrl+S and Ctrl+X would take keys the game
// uses; reloading, closing tabs and the developer tools must stay the player's.
TEST(WebKeys, KeptFromTheBrowserOnlyWhereTheGameUsesThem)
{
    struct Case {
        int code;
        bool ctrl, alt, meta;
        bool kept;
    };
    const Case cases[] = {
        {328, false, false, false, true},  // cursor up would scroll
        {57, false, false, false, true},   // Space would scroll
        {17, false, false, false, true},   // W of the left cluster
        {53, false, false, false, true},   // / opens a quick find
        {31, true, false, false, true},    // Ctrl+S switches sound, not "save page"
        {45, true, false, false, true},    // Ctrl+X switches the cursor
        {88, true, false, false, true},    // Ctrl+F12 iconifies
        {331, true, false, false, true},   // a player steering while another holds Ctrl
        {28, false, true, false, true},    // Alt+Enter: fullscreen
        {63, false, false, false, false},  // F5 reloads
        {87, false, false, false, false},  // F11: the browser's fullscreen
        {88, false, false, false, false},  // F12: developer tools
        {19, true, false, false, false},   // Ctrl+R reloads
        {17, true, false, false, false},   // Ctrl+W closes the tab
        {331, false, true, false, false},  // Alt+Left: back
        {30, false, false, true, false},   // Meta shortcuts
        {0, false, false, false, false},   // an unknown key
    };
    for (const Case &c : cases)
        EXPECT_EQ(webKeyKeptFromPage(c.code, c.ctrl, c.alt, c.meta), c.kept)
            << "code " << c.code << " ctrl " << c.ctrl << " alt " << c.alt << " meta " << c.meta;
}

// The same numbers orbels-sim's --seed takes, so a page and the runner agree.
TEST(WebSeed, ReadAsTheHeadlessRunnerReadsIt)
{
    struct Case {
        const char *text;
        bool accepted;
        int64_t seconds;
    };
    const Case cases[] = {
        {"4242", true, 4242},
        {"0", true, 0},
        {"-17", true, -17},
        {" 5", true, 5},  // "?seed=+5" arrives as " 5"
        {"9223372036854775807", true, INT64_MAX},
        {"9223372036854775808", false, 0},
        {"", false, 0},
        {"12x", false, 0},
        {"x12", false, 0},
        {"1.5", false, 0},
        {"-", false, 0},
    };
    for (const Case &c : cases) {
        int64_t seconds = 99;
        EXPECT_EQ(webParseSeed(c.text, &seconds), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(seconds, c.accepted ? c.seconds : 99) << '"' << c.text << '"';
    }
    int64_t seconds = 99;
    EXPECT_FALSE(webParseSeed(nullptr, &seconds));
}
