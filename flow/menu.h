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
extern char controlTexts[5][50];
extern int navRepeat;
extern int valueRepeatDelay;
extern int valueRepeatCountdown;
extern int valueKeyHeld;
extern const char *const controlLabels[11];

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
