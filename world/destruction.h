// What happens to an object at a wall or in a hole: push back and bounce,
// then by type; the choice of goodie and the deathmatch survivor points.
#pragma once

enum {
    GOODIE_NONE = 0,
    GOODIE_A = 1,
    GOODIE_M = 2,
    GOODIE_T = 3,
    GOODIE_G = 4,
    GOODIE_S = 5
};

void destroyObject(int slot);
int chooseGoodie();
bool thiefBecomesGoodie();
void scoreShipLoss(int slot);
