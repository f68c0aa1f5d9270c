// What moves the world each frame: bindings, shields and magnetic pull,
// homing, slowdown; then creators materialise and objects move; then the
// wall test hands whatever touches a wall to destroyObject. Called by the frame loop.
#include "world/forces.h"

#include <cfloat>
#include <cmath>

#include "services/random.h"
#include "services/settings.h"
#include "services/sound.h"
#include "world/destruction.h"
#include "world/objects.h"

// Every float and double operation must round to its own type, as it does on
// 64-bit targets: one kept wider in a register (the x87 unit of 32-bit x86)
// moves the objects differently, and a recording no longer replays.
#if FLT_EVAL_METHOD != 0
#error "floating point is evaluated with excess precision here; build for SSE2 (-msse2 -mfpmath=sse)"
#endif

void scaleVector(float &x, float &y, float length)
{
    float len = std::sqrt(x * x + y * y);
    if (len == 0.0f)
        len = 1.0f;
    float factor = length / len;
    float nx = x * factor, ny = y * factor;
    // An infinite or undefined length (a zero mass in a ratio) would turn the
    // velocity it is added to into inf or NaN for ever; such a push is dropped.
    if (!std::isfinite(nx) || !std::isfinite(ny)) {
        nx = 0.0f;
        ny = 0.0f;
    }
    x = nx;
    y = ny;
}

static bool isHomingType(int type)
{
    return type == OBJ_BALL || type == OBJ_LETTER || type == OBJ_BBALL || type == OBJ_LUNATIC;
}

// Ships are in slots 0 to playerCount - 1, and there are at most five of them.
static int shipSlotLimit()
{
    return playerCount < 0 ? 0 : playerCount > 5 ? 5 : playerCount;
}

static void applyBinding(int i)
{
    GameObject &o = objects[i];
    int t = o.target;
    // A target outside the table is as good as a dead one.
    if (t < 0 || t >= objectLimit() || t == i || objects[t].live == 0) {
        o.target = -1;
        return;
    }
    GameObject &tg = objects[t];
    float dx = o.x - tg.x, dy = o.y - tg.y;
    int d = truncateToInt(std::sqrt(dx * dx + dy * dy));
    if (d < 128 && gameMode == 0)
        return;
    int w = d - 64;
    if (w < 0)
        w = 3 * w;
    int s = w / 8;
    scaleVector(dx, dy, s * difficultyParams.ballAccel / o.mass);
    o.vx -= dx;
    o.vy -= dy;
    // The second scaling starts from the already scaled vector: for s < 0 it
    // reverses it again, so the target is still pulled in.
    scaleVector(dx, dy, s * difficultyParams.ballAccel / tg.mass);
    tg.vx += dx;
    tg.vy += dy;
}

static void applyShieldAndMagnets(int i)
{
    GameObject &o = objects[i];
    if (o.timer != 0)
        o.timer--;
    if (o.timer != 0)
        return;
    int end = objectLimit();
    float cap = (float)(difficultyParams.ballAccel * 0.8);
    float k = gameMode == 1 ? 200.0f : 50.0f;
    for (int j = 0; j < end; j++) {
        const GameObject &h = objects[j];
        if (h.live == 0 || h.timer != 0 || h.type != OBJ_MAGNETHOLE)
            continue;
        float dx = h.x - o.x, dy = h.y - o.y;
        int d = truncateToInt(std::sqrt(dx * dx + dy * dy));
        float f = d != 0 ? k * difficultyParams.ballAccel / d : cap;
        if (f > cap)
            f = cap;
        scaleVector(dx, dy, f);
        o.vx += dx;
        o.vy += dy;
    }
}

static void applyHoming(int i)
{
    GameObject &o = objects[i];
    int best = -1;
    float bestD2 = 409600.0f;
    int ships = shipSlotLimit();
    for (int j = 0; j < ships; j++) {
        const GameObject &s = objects[j];
        if (s.live == 0 || s.timer != 0)
            continue;
        float ex = s.x - o.x, ey = s.y - o.y;
        float d2 = ex * ex + ey * ey;
        if (d2 < bestD2) {
            bestD2 = d2;
            best = j;
        }
    }
    float dx, dy;
    if (best >= 0) {
        dx = objects[best].x - o.x;
        dy = objects[best].y - o.y;
    } else {
        dx = 320.0f - o.x;
        dy = 230.0f - o.y;
    }
    if (o.type == OBJ_LUNATIC && gameRandom() == 0) {
        dx = (float)gameRandom();
        dy = (float)(gameRandom() + 1);
    }
    scaleVector(dx, dy, o.type == OBJ_BBALL ? difficultyParams.bballAccel : difficultyParams.ballAccel);
    o.vx += dx;
    o.vy += dy;
}

void applyForces()
{
    for (int i = 0; i < objectLimit(); i++) {
        GameObject &o = objects[i];
        if (o.live == 0)
            continue;
        if (o.target != -1)
            applyBinding(i);
        if (o.type == OBJ_SHIP)
            applyShieldAndMagnets(i);
        if (isHomingType(o.type))
            applyHoming(i);
        o.vx = o.vx * difficultyParams.slowdown;
        o.vy = o.vy * difficultyParams.slowdown;
    }
}

void advanceObjects()
{
    for (int i = 0; i < objectLimit(); i++) {
        GameObject &o = objects[i];
        if (o.type == OBJ_CREATOR) {
            o.timer--;
            if (o.timer <= 0) {
                playSound(SND_CREATOR2);
                o.live = o.lives;
                o.type = o.pendingType;
                if (o.type == OBJ_SHIP)
                    o.timer = SHIP_SHIELD_FRAMES;
                o.radius = objectRadius(o.type);
                o.mass = objectMass(o.type);
            }
        } else if (o.live != 0) {
            o.x = o.x + o.vx;
            o.y = o.y + o.vy;
        }
    }
}

void checkWalls()
{
    for (int i = 0; i < objectLimit(); i++) {
        GameObject &o = objects[i];
        if (o.live == 0)
            continue;
        float r = (float)o.radius;
        if (o.x - r <= 0.0f || o.x + r >= 640.0f || o.y - r <= 0.0f || o.y + r >= 460.0f)
            destroyObject(i);
    }
}
