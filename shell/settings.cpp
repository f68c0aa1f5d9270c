// Placeholder definitions until the module is written.
#include "shell/settings.h"

int playerCount{};
int controls[5]{};
int gameMode{};
int difficulty{};
int soundOn{};
int startLevel{};
int cursorVisible{};
int spareByte{};
int background{};
int maxLevel{};
void loadSettings() {}
void saveSettings() {}
