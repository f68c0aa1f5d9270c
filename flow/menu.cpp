// The title screen's menu: the main page and its three sub-pages, the
// per-frame menu input (called from pollPlayerInput in the menu) and the
// title screen drawn by renderFrame over the demonstration creatures.
#include "flow/menu.h"

#include <cstdio>
#include <cstring>

#include "flow/levels.h"
#include "platform/platform.h"
#include "services/text.h"
#include "services/controls.h"
#include "services/game_state.h"
#include "services/shutdown.h"
#include "services/settings.h"
#include "services/sound.h"
#include "services/window.h"
#include "world/objects.h"

MenuItem menuItems[MENU_CAPACITY] = {};
int menuItemCount = 0;
int menuSelected = 0;
MenuValue menuValues[2] = {};
int menuValueCount = 0;
char playersText[12] = "1 PLAYER";
char levelText[12] = "LEVEL 000";
char controlTexts[5][CONTROL_TEXT_SIZE] = {};
// The controls page is on screen: a pad coming or going rewrites it.
static bool controlsPageShown;
int navRepeat = 2;
int valueRepeatDelay = 7;
int valueRepeatCountdown = 0;
int valueKeyHeld = 0;

const char *const controlLabels[11] = {
    "RELATIVE LEFT KEYBOARD (W/A/D)",
    "ABSOLUTE LEFT KEYBOARD (W/A/S/D)",
    "RELATIVE MIDDLE KEYBOARD (I/J/L)",
    "ABSOLUTE MIDDLE KEYBOARD (I/J/K/L)",
    "RELATIVE RIGHT KEYBOARD (CURSOR KEYS)",
    "ABSOLUTE RIGHT KEYBOARD (CURSOR KEYS)",
    "JOYSTICK 1",
    "JOYSTICK 2",
    "JOYSTICK 3",
    "JOYSTICK 4",
    "MOUSE",
};

// A pad's name in what the font can draw: upper case, each character it
// lacks (a UTF-8 sequence counts as one) a '?', cut to PAD_NAME_SHOWN.
static void padNameText(const char *name, char *out, int size)
{
    int length = 0;
    int limit = size - 1 < PAD_NAME_SHOWN ? size - 1 : PAD_NAME_SHOWN;
    for (const unsigned char *c = (const unsigned char *)name; *c && length < limit; c++) {
        if ((*c & 0xC0) == 0x80)
            continue;  // the rest of a UTF-8 sequence
        char shown = *c >= 32 && *c < 127 ? char(*c) : '?';
        if (shown >= 'a' && shown <= 'z')
            shown = char(shown - 'a' + 'A');
        if (shown == ' ' && (length == 0 || out[length - 1] == ' '))
            continue;
        out[length++] = shown;
    }
    while (length > 0 && out[length - 1] == ' ')
        length--;
    out[length] = '\0';
}

// "JOYSTICK n", and whether its pad is there when the backend can tell.
static void joystickText(int id, char *out, int size)
{
    char name[64] = "";
    int status =
        platform->joystickStatus != nullptr ? platform->joystickStatus(id, name, sizeof name) : JOYSTICK_UNREPORTED;
    name[sizeof name - 1] = '\0';
    char shown[PAD_NAME_SHOWN + 1];
    padNameText(name, shown, sizeof shown);
    const char *label = controlLabels[CONTROL_JOYSTICK1 + id];
    const bool reported = status != JOYSTICK_UNREPORTED;
    if (reported && (!joystickConnected[id] || status != JOYSTICK_PRESENT))
        std::snprintf(out, size, "%s (NOT CONNECTED)", label);
    else if (reported && shown[0] != '\0')
        std::snprintf(out, size, "%s (%s)", label, shown);
    else
        std::snprintf(out, size, "%s", label);
}

void controlSchemeText(int scheme, char *out, int size)
{
    char keys[64];
    switch (scheme) {
    case CONTROL_RELATIVE_LEFT:
    case CONTROL_ABSOLUTE_LEFT:
    case CONTROL_RELATIVE_MIDDLE:
    case CONTROL_ABSOLUTE_MIDDLE: {
        bool absolute = scheme == CONTROL_ABSOLUTE_LEFT || scheme == CONTROL_ABSOLUTE_MIDDLE;
        clusterKeysText(scheme / 2, absolute, keys, sizeof keys);
        std::snprintf(out, size, "%s %s KEYBOARD (%s)", absolute ? "ABSOLUTE" : "RELATIVE",
                      scheme / 2 == 0 ? "LEFT" : "MIDDLE", keys);
        break;
    }
    case CONTROL_JOYSTICK1:
    case CONTROL_JOYSTICK2:
    case CONTROL_JOYSTICK3:
    case CONTROL_JOYSTICK4:
        joystickText(scheme - CONTROL_JOYSTICK1, out, size);
        break;
    default:
        // The settings reader replaces a scheme outside the table with the
        // default and the menu cycles within it, so none reaches here; one
        // stored by other code reads UNKNOWN instead of past the labels.
        std::snprintf(out, size, "%s",
                      scheme >= 0 && scheme < CONTROL_SCHEME_COUNT ? controlLabels[scheme] : "UNKNOWN");
        break;
    }
}

// The player lines and their tables hold five players at most.
static int playersShown()
{
    if (playerCount < 0)
        return 0;
    return playerCount > 5 ? 5 : playerCount;
}

static void playClick()
{
    if (soundOn)
        playSound(SND_CREATOR2);
}

static void quitProgram()
{
    shutdownProgram(0);
}

static void chooseDeathMatch()
{
    gameMode = 0;
    buildMainMenu();
}

static void chooseCooperative()
{
    gameMode = 1;
    buildMainMenu();
}

static void chooseDifficulty(int d)
{
    difficulty = d;
    buildMainMenu();
}

static void chooseVeryHard()
{
    chooseDifficulty(0);
}
static void chooseHard()
{
    chooseDifficulty(1);
}
static void chooseMedium()
{
    chooseDifficulty(2);
}
static void chooseEasy()
{
    chooseDifficulty(3);
}
static void chooseVeryEasy()
{
    chooseDifficulty(4);
}

void updatePlayersText()
{
    playersText[0] = char('0' + playerCount);
    playersText[8] = playerCount != 1 ? 'S' : '\0';
    playersText[9] = '\0';
}

void updateLevelText()
{
    // startLevel is 0..99; the clamp only keeps the buffer's size obvious.
    int shown = startLevel + 1;
    if (shown < 0 || shown > 999)
        shown = 0;
    std::snprintf(levelText, sizeof levelText, "LEVEL %03i", shown);
}

void initMenu()
{
    playersText[0] = char('0' + playerCount);
    buildMainMenu();
}

void buildMainMenu()
{
    controlsPageShown = false;
    menuItems[0] = {"START GAME", startGame};
    // The two value entries change with left and right; Enter on them does nothing
    // visible. The level entry runs the players' routine, as it always has: it only
    // rewrites the players' text as it stands, and the title redraws the level's.
    menuItems[1] = {playersText, updatePlayersText};
    menuItems[2] = {levelText, updatePlayersText};
    menuItems[3] = {"CONTROLS", buildControlsMenu};
    menuItems[4] = {"GAME MODE", buildGameModeMenu};
    menuItems[5] = {"DIFFICULTY", buildDifficultyMenu};
    menuItems[6] = {soundOn ? "SOUND ON (CTRL+S)" : "SOUND OFF (CTRL+S)", toggleSound};
    menuItems[7] = {"BACKGROUND", cycleBackground};
    menuItems[8] = {"QUIT", quitProgram};
    menuItemCount = 9;
    menuValues[0] = {&playerCount, 1, 5, 1, updatePlayersText};
    menuValues[1] = {&startLevel, 0, maxLevel, 2, updateLevelText};
    menuValueCount = 2;
    updatePlayersText();
    updateLevelText();
    menuSelected = 0;
}

void buildControlsMenu()
{
    int players = playersShown();
    menuItems[0] = {"BACK TO MAIN MENU", buildMainMenu};
    for (int i = 0; i < players; i++) {
        char label[64];
        controlSchemeText(controls[i], label, sizeof label);
        // The player's figure as one character: with a whole int there, the
        // line might not fit its table in the compiler's eyes.
        std::snprintf(controlTexts[i], sizeof controlTexts[i], "PLAYER %c: %s", (char)('1' + i), label);
        menuItems[i + 1] = {controlTexts[i], cycleControl};
    }
    menuValueCount = 0;
    menuItemCount = players + 1;
    controlsPageShown = true;
    // Coming from the main page the index carries over: entry 3 there is
    // player 3's line here.
    if (menuSelected >= menuItemCount)
        menuSelected = 0;
}

void buildGameModeMenu()
{
    controlsPageShown = false;
    menuItems[0] = {"DEATH MATCH", chooseDeathMatch};
    menuItems[1] = {"COOPERATIVE", chooseCooperative};
    menuValueCount = 0;
    menuItemCount = 2;
    menuSelected = gameMode != 0 ? 1 : 0;
}

void buildDifficultyMenu()
{
    controlsPageShown = false;
    menuItems[0] = {"VERY HARD", chooseVeryHard};
    menuItems[1] = {"HARD", chooseHard};
    menuItems[2] = {"MEDIUM", chooseMedium};
    menuItems[3] = {"EASY", chooseEasy};
    menuItems[4] = {"VERY EASY", chooseVeryEasy};
    menuValueCount = 0;
    menuItemCount = 5;
    menuSelected = difficulty >= 0 && difficulty < 5 ? difficulty : 0;
}

void cycleControl()
{
    int slot = menuSelected - 1;
    if (slot < 0 || slot >= playersShown())
        return;
    int scheme = controls[slot];
    controls[slot] = scheme >= 0 && scheme < CONTROL_MOUSE ? scheme + 1 : 0;
    buildControlsMenu();
}

void cycleBackground()
{
    background = background >= 0 && background < 2 ? background + 1 : 0;
}

void startGame()
{
    for (int i = 0; i < playersShown(); i++)
        objects[i].score = 0;
    appMode = MODE_GAME;
    level = startLevel;
    setupLevel();
    if (appMode != MODE_GAME)
        return;  // Esc on the briefing
    for (int i = 0; i < playersShown(); i++) {
        if (controls[i] == CONTROL_MOUSE) {
            clipCursorToField();
            break;
        }
    }
}

void drawTitleScreen()
{
    updateLevelText();
    drawTextWhite(260, 50, "* O R B E L S *");
    drawTextWhite(220, 70, "LINUX VERSION BY MORLITEX");
    drawTextWhite(196, 80, "WINDOWS PORT BY VERDANIQUETRONS");
    drawTextWhite(176, 100, "VERSION 1.4 RELEASE 1.4: 14 MAR 2021");
    drawTextWhite(200, 120, "PRESS P FOR PAUSE / H FOR HELP");
    // 8-pixel glyphs centre each entry on x = 320; the list is centred on y = 250.
    int n = menuItemCount;
    for (int i = 0; i < n; i++) {
        const char *text = menuItems[i].text;
        if (text == nullptr)
            continue;
        int x = (80 - int(std::strlen(text))) * 4;
        int y = 250 + 10 * i - 5 * n;
        if (i == menuSelected)
            drawTextRed(x, y, text);
        else
            drawTextWhite(x, y, text);
    }
}

static void runEntry(int i)
{
    if (i >= 0 && i < menuItemCount && menuItems[i].action != nullptr)
        menuItems[i].action();
}

// Left and right: the sound entry toggles, the value entries step.
static void sideStep(void (*step)(int))
{
    if (menuSelected == 6) {
        playClick();
        runEntry(6);
        return;
    }
    for (int k = 0; k < menuValueCount; k++) {
        if (menuValues[k].item == menuSelected)
            step(k);
    }
}

void menuInput()
{
    if (menuValues[1].maximum != maxLevel)
        buildMainMenu();
    // A pad plugged in or pulled out shows on the controls page at once.
    if (joysticksChanged) {
        joysticksChanged = false;
        if (controlsPageShown)
            buildControlsMenu();
    }
    valueKeyHeld = 0;
    if (leftHeld)
        sideStep(menuValueDown);
    if (rightHeld)
        sideStep(menuValueUp);

    // An Esc that went down in the game and is still held when the menu takes over.
    if (escapeHeld)
        shutdownProgram(0);

    // A press moves at once, a held key every third frame; no wrapping.
    if (upHeld && menuSelected > 0) {
        if (navRepeat == 2) {
            menuSelected--;
            navRepeat = 0;
        } else {
            navRepeat++;
        }
    }
    if (downHeld && menuSelected < menuItemCount - 1) {
        if (navRepeat == 2) {
            menuSelected++;
            navRepeat = 0;
        } else {
            navRepeat++;
        }
    }
    if (!upHeld && !downHeld)
        navRepeat = 2;

    // A wheel notch that cannot move the highlight waits until it can.
    if (wheelUp && menuSelected > 0) {
        menuSelected--;
        wheelUp = false;
    }
    if (wheelDown && menuSelected < menuItemCount - 1) {
        menuSelected++;
        wheelDown = false;
    }

    // Entries run when Enter or the button is released, so the key that
    // starts a game is up again before the first frame of play.
    bool held = enterHeld || mouseButton;
    if (!held && activateHeld) {
        playClick();
        runEntry(menuSelected);
    }
    activateHeld = held;

    if (!valueKeyHeld) {
        valueRepeatDelay = 7;
        valueRepeatCountdown = 0;
    }
}

// Held from rest the value moves at frames 1, 9, 16, 22, 27 and 31 with a
// click each (but the last), then silently by 3 every second frame.
static void stepValue(int k, int direction)
{
    valueKeyHeld = 1;
    if (valueRepeatCountdown != 0) {
        valueRepeatCountdown--;
        return;
    }
    valueRepeatCountdown = valueRepeatDelay;
    MenuValue &v = menuValues[k];
    if (valueRepeatDelay > 1)
        valueRepeatDelay--;
    else
        *v.value += 2 * direction;
    *v.value += direction;
    if (direction > 0 && *v.value > v.maximum)
        *v.value = v.maximum;
    if (direction < 0 && *v.value < v.minimum)
        *v.value = v.minimum;
    if (soundOn && valueRepeatDelay != 1)
        playSound(SND_CREATOR2);
    if (v.change != nullptr)
        v.change();
}

void menuValueUp(int k)
{
    stepValue(k, 1);
}

void menuValueDown(int k)
{
    stepValue(k, -1);
}

// Ctrl+S and the sound entry both show the new state at once: the main page
// is rebuilt so that its sound entry carries the new label.
void checkSoundHotkey()
{
    const int KEY_S = 31;
    bool sDown = (keyState[KEY_S / 8] >> (KEY_S % 8)) & 1;
    if (sDown && ctrlHeld) {
        if (soundToggleArmed) {
            switchSound();
            buildMainMenu();
            soundToggleArmed = false;
        }
    } else {
        soundToggleArmed = true;
    }
}

void toggleSound()
{
    switchSound();
    buildMainMenu();
}
