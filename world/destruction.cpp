// Placeholder definitions until the module is written.
#include "world/destruction.h"

void destroyObject(int slot) {}
int chooseGoodie() { return {}; }
bool thiefBecomesGoodie() { return {}; }
void scoreShipLoss(int slot) {}
