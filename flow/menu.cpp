// Placeholder definitions until the module is written.
#include "flow/menu.h"

MenuItem menuItems[MENU_CAPACITY]{};
int menuItemCount{};
int menuSelected{};
MenuValue menuValues[2]{};
int menuValueCount{};
char playersText[12]{};
char levelText[12]{};
char controlTexts[5][50]{};
int navRepeat{};
int valueRepeatDelay{};
int valueRepeatCountdown{};
int valueKeyHeld{};
int activateHeld{};
const char *const controlLabels[11] = {};
void initMenu() {}
void buildMainMenu() {}
void buildControlsMenu() {}
void buildGameModeMenu() {}
void buildDifficultyMenu() {}
void updatePlayersText() {}
void updateLevelText() {}
void cycleControl() {}
void cycleBackground() {}
void startGame() {}
void drawTitleScreen() {}
void menuInput() {}
void menuValueUp(int k) {}
void menuValueDown(int k) {}
