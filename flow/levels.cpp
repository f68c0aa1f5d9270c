// Placeholder definitions until the module is written.
#include "flow/levels.h"

int level{};
int spitEnabled{};
int spitOdds{};
const DifficultyParams difficultyTable[5] = {};
void setupLevel() {}
