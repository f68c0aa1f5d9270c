// What happens to an object at a wall (checkWalls) or in a hole
// (collideObjects): it is put back inside and bounced, then dies, becomes a
// goodie letter or respawns by its type. Also the deathmatch survivor points.
#include "world/destruction.h"

#include "services/game_state.h"
#include "services/random.h"
#include "services/settings.h"
#include "services/sound.h"
#include "world/objects.h"
#include "world/particles.h"
#include "world/ships.h"

static const char goodieLetters[6] = {' ', 'A', 'M', 'T', 'G', 'S'};

static void pushBack(GameObject &o)
{
    float r = (float)o.radius;
    if (o.x - r < 0.0f) {
        o.x = r + 1;
        o.vx = -o.vx;
    }
    if (o.y - r < 0.0f) {
        o.y = r + 1;
        o.vy = -o.vy;
    }
    if (o.x + r > 640.0f) {
        o.x = 639 - r;
        o.vx = -o.vx;
    }
    if (o.y + r > 460.0f) {
        o.y = 459 - r;
        o.vy = -o.vy;
    }
}

void destroyObject(int slot)
{
    if (slot < 0 || slot >= MAX_OBJECTS)
        return;
    GameObject &o = objects[slot];
    pushBack(o);
    switch (o.type) {
    case OBJ_SHIP:
        // A ship that went out of the game earlier in this collision pass
        // (two holes at once) is still met as i; losing another life would
        // bring it back with -1 lives, for ever.
        if (o.live == 0)
            break;
        playSound(SND_DESTROY2);
        // Under the menu the world keeps running, but nobody loses anything.
        if (appMode == MODE_GAME) {
            o.lives--;
            o.live--;
        }
        spawnExplosion(truncateToInt(o.x), truncateToInt(o.y), OBJ_SHIP, o.letter, slot);
        scoreShipLoss(slot);
        if (o.live != 0) {
            o.vx = 0.0f;
            o.vy = 0.0f;
            o.angle = 0.0f;
            o.type = OBJ_SHIP;
            o.accel = difficultyParams.shipAccel;
            respawnShip(slot);
        }
        break;
    case OBJ_BALL:
    case OBJ_BBALL:
    case OBJ_INSPECTOR:
    case OBJ_MAGNETHOLE:
    case OBJ_LUNATIC: {
        playSound(SND_DESTROY1);
        int g = chooseGoodie();
        if (g > GOODIE_NONE && g <= GOODIE_S) {
            // The creature lives on as a letter, moving off with its bounce.
            o.type = OBJ_LETTER;
            o.mass = difficultyParams.letterMass;
            o.letter = goodieLetters[g];
        } else {
            o.live = 0;
            spawnExplosion(truncateToInt(o.x), truncateToInt(o.y), o.type, o.letter, slot);
        }
        break;
    }
    case OBJ_LETTER:
        playSound(SND_DESTROY1);
        o.live = 0;
        spawnExplosion(truncateToInt(o.x), truncateToInt(o.y), OBJ_LETTER, o.letter, slot);
        if (o.letter == 'T' && thiefBecomesGoodie()) {
            o.live = 1;
            o.letter = 'G';
        }
        break;
    case OBJ_APPLEPOLISHER:
        playSound(SND_DESTROY2);
        o.live = 0;
        spawnExplosion(truncateToInt(o.x), truncateToInt(o.y), OBJ_APPLEPOLISHER, o.letter, slot);
        break;
    default:
        // Black holes cannot be destroyed; they only bounce.
        break;
    }
}

int chooseGoodie()
{
    if (gameMode == 1) {
        int r = gameRandom() % 4;
        if (r < 3)
            return r;
        if (level > 40 && gameRandom() % 400 < level)
            return GOODIE_T;
        if (level > 60 && gameRandom() % 600 < level - 20)
            return GOODIE_S;
        if (level > 50 && spawnHoldOff < 0 && gameRandom() % 700 < level - 10)
            return GOODIE_G;
        return GOODIE_NONE;
    }
    if (gameRandom() % 100 >= 80)
        return GOODIE_NONE;
    int a = gameRandom() % 100;
    if (a < 30)
        return GOODIE_A;
    if (a < 60)
        return GOODIE_M;
    if (a < 70)
        return GOODIE_S;
    if (a < 80)
        return GOODIE_T;
    return GOODIE_G;
}

bool thiefBecomesGoodie()
{
    return level > 50 || gameMode == 0;
}

void scoreShipLoss(int slot)
{
    if (appMode != MODE_GAME || gameMode != 0 || playerCount == 1)
        return;
    int ships = playerCount < 0 ? 0 : playerCount > 5 ? 5 : playerCount;
    int rewarded = 0, last = -1;
    for (int c = 0; c < ships; c++) {
        GameObject &s = objects[c];
        if (c == slot || s.type != OBJ_SHIP || s.live == 0)
            continue;
        s.score += 100;
        rewarded++;
        last = c;
    }
    // A lone survivor gets a bonus on top.
    if (rewarded == 1)
        objects[last].score += 50;
}
