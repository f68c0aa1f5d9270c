// The title screen's menu: four pages of entries, their build routines and
// actions, the per-frame menu input and the drawing of the title screen.
#pragma once

struct MenuItem {
    const char *text;
    void (*action)();
};

struct MenuValue {
    int *value;
    int minimum;
    int maximum;
    int item;
    void (*change)();
};

const int MENU_CAPACITY = 9;

extern MenuItem menuItems[MENU_CAPACITY];
extern int menuItemCount;
extern int menuSelected;
extern MenuValue menuValues[2];
extern int menuValueCount;
extern char playersText[12];
extern char levelText[12];
// A player's line: 80 glyphs span the screen's width.
const int CONTROL_TEXT_SIZE = 81;
// The longest pad name a line shows, so that every line stays on the screen.
const int PAD_NAME_SHOWN = 40;
extern char controlTexts[5][CONTROL_TEXT_SIZE];
extern int navRepeat;
extern int valueRepeatDelay;
extern int valueRepeatCountdown;
extern int valueKeyHeld;
// The labels as a US keyboard names the keys; the page names them as the
// player's layout does, and says whether each joystick's pad is there.
extern const char *const controlLabels[11];
// The label of a scheme as the controls page shows it.
void controlSchemeText(int scheme, char *out, int size);

void initMenu();
void buildMainMenu();
void buildControlsMenu();
void buildGameModeMenu();
void buildDifficultyMenu();
void updatePlayersText();
void updateLevelText();
void cycleControl();
void cycleBackground();
void startGame();
void drawTitleScreen();
void menuInput();
void menuValueUp(int k);
void menuValueDown(int k);
// Ctrl+S, once per press; the menu's sound entry. Both rebuild the main page.
void checkSoundHotkey();
void toggleSound();
