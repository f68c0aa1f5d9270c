// The page's key names and which keys it keeps from the browser, the names
// and slots of its gamepads, and the seed of the page's address; natively,
// since none of it needs a browser.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_pads.h"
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

// The layout's label is asked for by the key's page name: every code the
// page can send must lead back to a name that sends it.
TEST(WebKeys, EveryCodeLeadsBackToAName)
{
    struct Case {
        int code;
        const char *name;
    };
    const Case cases[] = {
        {17, "KeyW"},    {16, "KeyQ"},     {39, "Semicolon"}, {2, "Digit1"},
        {72, "Numpad8"}, {328, "ArrowUp"}, {347, "MetaLeft"},  // the current name, not the older "OSLeft"
        {0, nullptr},    {-1, nullptr},    {511, nullptr},
    };
    for (const Case &c : cases) {
        const char *name = webKeyNameOfCode(c.code);
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr) << c.code;
        } else {
            EXPECT_STREQ(name, c.name) << c.code;
        }
    }
    for (int code = 1; code < 512; code++) {
        const char *name = webKeyNameOfCode(code);
        if (name != nullptr) {
            EXPECT_EQ(webKeyCodeFromName(name), code) << name;
        }
    }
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

// The same numbers orbels-sim's --seed takes, so a page and the runner agree;
// an address that names the seed twice plays neither.
TEST(WebSeed, ReadAsTheHeadlessRunnerReadsIt)
{
    struct Case {
        const char *text;
        size_t length;  // of the whole value; 0: the text's own
        int count;      // times the address names the seed
        bool accepted;
        int64_t seconds;
    };
    // 63 zeros: what the page's buffer holds of a 7 after them.
    const char *const zeros = "000000000000000000000000000000000000000000000000000000000000000";
    const Case cases[] = {
        {"4242", 0, 1, true, 4242},
        {"0", 0, 1, true, 0},
        {"-17", 0, 1, true, -17},
        {" 5", 0, 1, true, 5},  // "?seed=+5" arrives as " 5"
        {"9223372036854775807", 0, 1, true, INT64_MAX},
        {"9223372036854775808", 0, 1, false, 0},
        {"", 0, 1, false, 0},
        {"", 0, 0, false, 0},  // no seed in the address
        {"12x", 0, 1, false, 0},
        {"x12", 0, 1, false, 0},
        {"1.5", 0, 1, false, 0},
        {"-", 0, 1, false, 0},
        {zeros, 64, 1, false, 0},  // the whole would be 7, the part that fitted 0
        {"5", 3, 1, false, 0},     // "?seed=5%00x": a NUL ends the copy early
        {"1", 0, 2, false, 0},     // "?seed=1&seed=2": orbels-sim would play 2
        {"7", 0, 3, false, 0},     // "?seed=7&seed=7&seed=7"
    };
    for (const Case &c : cases) {
        int64_t seconds = 99;
        size_t length = c.length ? c.length : std::strlen(c.text);
        EXPECT_EQ(webParseSeed(c.text, length, c.count, &seconds), c.accepted)
            << '"' << c.text << "\" of " << length << ", named " << c.count << " times";
        EXPECT_EQ(seconds, c.accepted ? c.seconds : 99)
            << '"' << c.text << "\" of " << length << ", named " << c.count << " times";
    }
    int64_t seconds = 99;
    EXPECT_FALSE(webParseSeed(nullptr, 0, 1, &seconds));
}

// The menu shows a pad's name as the desktop would, without the numbers the
// browsers wrap it in.
TEST(WebPads, NamesWithoutTheBrowsersNumbers)
{
    struct Case {
        const char *id;
        int size;
        const char *name;
    };
    const Case cases[] = {
        {"Xbox 360 Controller (XInput STANDARD GAMEPAD)", 64, "Xbox 360 Controller"},
        {"Stick (left) (Vendor: 0001 Product: 0002)", 64, "Stick (left)"},
        {"Stick (left)", 64, "Stick (left)"},
        {"USB Gamepad (STANDARD GAMEPAD Vendor: 0079 Product: 0011)", 64, "USB Gamepad"},
        {"Logitech Dual Action (Vendor: 046d Product: c216)", 64, "Logitech Dual Action"},
        {"046d-c216-Logitech Dual Action", 64, "Logitech Dual Action"},
        {"045e-028e-Microsoft X-Box 360 pad", 64, "Microsoft X-Box 360 pad"},
        {"45e-28e-Short numbers stay", 64, "45e-28e-Short numbers stay"},
        {"Plain Stick", 64, "Plain Stick"},
        {"(Vendor: 0079 Product: 0011)", 64, ""},
        {"", 64, ""},
        {"A long pad name", 7, "A long"},
        {nullptr, 64, ""},
    };
    for (const Case &c : cases) {
        char out[64] = "junk";
        webPadName(c.id, out, c.size);
        EXPECT_STREQ(out, c.name) << (c.id ? c.id : "(null)");
    }
}

TEST(WebPads, StatusAndEventsOfTheSlotsTheGameReads)
{
    struct Case {
        int slot;
        bool connected;
        const char *id;
        int status;
        const char *name;
    };
    const Case cases[] = {
        {0, true, "Pad (Vendor: 0001 Product: 0002)", JOYSTICK_PRESENT, "Pad"},
        {3, true, "", JOYSTICK_PRESENT, ""},
        {1, false, nullptr, JOYSTICK_ABSENT, ""},
        {4, true, "Fifth pad", JOYSTICK_ABSENT, ""},
        {-1, true, "Pad", JOYSTICK_ABSENT, ""},
    };
    for (const Case &c : cases) {
        char out[32] = "junk";
        EXPECT_EQ(webPadStatus(c.slot, c.connected, c.id, out, sizeof out), c.status) << c.slot;
        EXPECT_STREQ(out, c.name) << c.slot;
        int id = -7;
        bool read = c.slot >= 0 && c.slot < WEB_PAD_SLOTS;
        EXPECT_EQ(webPadEventId(c.slot, &id), read) << c.slot;
        EXPECT_EQ(id, read ? c.slot : -7) << c.slot;
    }
    EXPECT_EQ(webPadStatus(0, true, "Pad", nullptr, 0), JOYSTICK_PRESENT);
}
