// The SDL scancode table, checked against SDL's own scancode names: every key
// the game reads, the extended codes, and keys that must stay apart; and the
// US labels the other backends give the codes, against SDL's names for them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_keycode.h>

#include "platform/key_names.h"
#include "platform/sdl/sdl_keys.h"

TEST(SdlKeys, EveryKeyTheGameReadsHasItsCode)
{
    struct Case {
        int scancode;
        int code;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},  {SDL_SCANCODE_W, 17},         {SDL_SCANCODE_A, 30},     {SDL_SCANCODE_S, 31},
        {SDL_SCANCODE_D, 32},      {SDL_SCANCODE_I, 23},         {SDL_SCANCODE_J, 36},     {SDL_SCANCODE_K, 37},
        {SDL_SCANCODE_L, 38},      {SDL_SCANCODE_P, 25},         {SDL_SCANCODE_H, 35},     {SDL_SCANCODE_X, 45},
        {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_KP_ENTER, 284}, {SDL_SCANCODE_LCTRL, 29}, {SDL_SCANCODE_RCTRL, 285},
        {SDL_SCANCODE_LSHIFT, 42}, {SDL_SCANCODE_RSHIFT, 54},    {SDL_SCANCODE_F12, 88},   {SDL_SCANCODE_PAUSE, 69},
        {SDL_SCANCODE_UP, 328},    {SDL_SCANCODE_DOWN, 336},     {SDL_SCANCODE_LEFT, 331}, {SDL_SCANCODE_RIGHT, 333},
        {SDL_SCANCODE_S, 31},      {SDL_SCANCODE_F4, 62},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sdlScancodeToKeyCode(c.scancode), c.code) << SDL_GetScancodeName((SDL_Scancode)c.scancode);
}

TEST(SdlKeys, TheRestOfTheMainBlockByPosition)
{
    struct Case {
        int scancode;
        int code;
    };
    const Case cases[] = {
        {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_BACKSPACE, 14}, {SDL_SCANCODE_TAB, 15},
        {SDL_SCANCODE_Q, 16},         {SDL_SCANCODE_RIGHTBRACKET, 27},
        {SDL_SCANCODE_GRAVE, 41},     {SDL_SCANCODE_BACKSLASH, 43},
        {SDL_SCANCODE_Z, 44},         {SDL_SCANCODE_M, 50},
        {SDL_SCANCODE_SLASH, 53},     {SDL_SCANCODE_LALT, 56},
        {SDL_SCANCODE_SPACE, 57},     {SDL_SCANCODE_CAPSLOCK, 58},
        {SDL_SCANCODE_F1, 59},        {SDL_SCANCODE_F10, 68},
        {SDL_SCANCODE_F11, 87},       {SDL_SCANCODE_NONUSBACKSLASH, 86},
        {SDL_SCANCODE_RALT, 312},     {SDL_SCANCODE_HOME, 327},
        {SDL_SCANCODE_DELETE, 339},   {SDL_SCANCODE_NUMLOCKCLEAR, 325},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sdlScancodeToKeyCode(c.scancode), c.code) << SDL_GetScancodeName((SDL_Scancode)c.scancode);
}

// The keypad's arrows must not steer the right cluster, and the two Enters,
// Ctrls and Shifts must stay apart; a key the table lacks is 0.
TEST(SdlKeys, KeypadAndDuplicatesStayApart)
{
    const int cursorBlock[] = {328, 336, 331, 333};
    const int keypadArrows[] = {SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_6};
    const int keypadCodes[] = {72, 80, 75, 77};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(sdlScancodeToKeyCode(keypadArrows[i]), keypadCodes[i]);
        EXPECT_NE(sdlScancodeToKeyCode(keypadArrows[i]), cursorBlock[i]);
    }
    EXPECT_EQ(sdlScancodeToKeyCode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(sdlScancodeToKeyCode(SDL_SCANCODE_AUDIOPLAY), 0);
    // No two scancodes share a code, except the ISO and ANSI backslash keys in the same place.
    int owner[512];
    for (int &o : owner)
        o = -1;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; scancode++) {
        int code = sdlScancodeToKeyCode(scancode);
        ASSERT_GE(code, 0);
        ASSERT_LT(code, 512);
        if (code == 0 || scancode == SDL_SCANCODE_NONUSHASH)
            continue;
        EXPECT_EQ(owner[code], -1) << "code " << code << " for " << SDL_GetScancodeName((SDL_Scancode)scancode)
                                   << " and " << SDL_GetScancodeName((SDL_Scancode)owner[code]);
        owner[code] = scancode;
    }
}

// The headless and web backends and the game's fallback label a code as SDL
// names the key in that place: a label under the wrong code would name
// another key in the menu than the one that steers. Both ways round: every
// key SDL knows the game names as SDL does, and every code the game names
// is a key SDL knows.
TEST(SdlKeys, TheUsLabelsAreSdlsNamesForTheSameKeys)
{
    bool fromSdl[512] = {};
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; scancode++) {
        const int code = sdlScancodeToKeyCode(scancode);
        // The ISO key beside Enter shares the backslash's place and code.
        if (code == 0 || scancode == SDL_SCANCODE_NONUSHASH)
            continue;
        fromSdl[code] = true;
        char label[32];
        if (usKeyName(code, label, sizeof label)) {
            EXPECT_STREQ(label, SDL_GetScancodeName((SDL_Scancode)scancode)) << "code " << code;
        }
    }
    int named = 0;
    for (int code = 0; code < 512; code++) {
        char label[32];
        if (!usKeyName(code, label, sizeof label))
            continue;
        named++;
        EXPECT_TRUE(fromSdl[code]) << label << " under code " << code << ", where SDL has no key";
    }
    // The letters, figures and signs of the main block and the named keys.
    EXPECT_EQ(named, 47 + 36);
}

// A French layout, with one key of a Cyrillic one, as the layout's table gives them.
int fakeLayout(int scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_W:
        return SDLK_z;
    case SDL_SCANCODE_A:
        return SDLK_q;
    case SDL_SCANCODE_S:
        return SDLK_s;
    case SDL_SCANCODE_D:
        return SDLK_d;
    case SDL_SCANCODE_Q:
        return 0x446;  // the Cyrillic small letter tse
    case SDL_SCANCODE_UP:
        return SDLK_UP;
    default:
        return SDLK_UNKNOWN;
    }
}

TEST(SdlKeys, LabelsComeFromTheLayoutByPosition)
{
    struct Case {
        int code;
        bool named;
        const char *label;
    };
    const Case cases[] = {
        {17, true, "Z"},        {30, true, "Q"},   {31, true, "S"}, {32, true, "D"},
        {16, true, "\xd1\x86"}, {328, true, "Up"}, {45, false, ""},  // the layout gives this key nothing
        {0, false, ""},         {511, false, ""},  {-1, false, ""},
    };
    for (const Case &c : cases) {
        char label[16] = "?";
        EXPECT_EQ(sdlKeyLabel(c.code, label, sizeof label, fakeLayout), c.named) << c.code;
        EXPECT_STREQ(label, c.label) << c.code;
    }
    // A label is cut to the buffer, never written past it.
    char small[2] = {'x', 'x'};
    EXPECT_TRUE(sdlKeyLabel(328, small, sizeof small, fakeLayout));
    EXPECT_STREQ(small, "U");
}
