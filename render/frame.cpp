// The two halves of each frame's picture, back to front: the world (field,
// particles, spit lines, objects), then the pause notice, the status bar and
// the present. drawStatusBar is shared with the level banner.
#include "render/frame.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "render/backgrounds.h"
#include "render/blit.h"
#include "services/text.h"
#include "services/framebuffer.h"
#include "services/controls.h"
#include "services/game_state.h"
#include "services/settings.h"
#include "services/window.h"
#include "world/objects.h"
#include "world/particles.h"

namespace {

char letterText[2];

// Formatted texts kept by the values they show: the figures change on few
// frames and the ship labels never, so most frames format nothing.
struct CachedText {
    bool made;
    int a, b;
    char text[32];
};

CachedText shipLabels[MAX_OBJECTS];
CachedText levelFigure;
CachedText figureTexts[5][4];

const char *shipLabel(int slot)
{
    CachedText &c = shipLabels[slot];
    if (!c.made) {
        std::snprintf(c.text, sizeof c.text, "Player %d", slot + 1);
        c.made = true;
    }
    return c.text;
}

const char *cachedInteger(CachedText &c, const char *format, int value)
{
    if (!c.made || c.a != value) {
        std::snprintf(c.text, sizeof c.text, format, value);
        c.made = true;
        c.a = value;
    }
    return c.text;
}

// Accel and mass show their tenths by truncation of the stored value.
const char *cachedTenths(CachedText &c, float value)
{
    const int whole = (int)value;
    const int tenth = (int)(value * 10.0) % 10;
    if (!c.made || c.a != whole || c.b != tenth) {
        std::snprintf(c.text, sizeof c.text, "%5d.%1d", whole, tenth);
        c.made = true;
        c.a = whole;
        c.b = tenth;
    }
    return c.text;
}

// pi/6 either side of the heading.
const double EYE_SPREAD = 0.5235987755982988;

void drawShipEyes(const GameObject &o, int slot)
{
    for (int side = 0; side < 2; side++) {
        const double a = side == 0 ? o.angle - EYE_SPREAD : o.angle + EYE_SPREAD;
        const double ex = o.x + 10.0 * std::sin(a);
        const double ey = o.y + 10.0 * std::cos(a);
        if (o.thiefToolkit == 0)
            drawEyeSprite((int)(ex - 5.0), (int)(ey - 5.0), slot);
        else
            drawLetterSprite((int)(ex - 8.0), (int)(ey - 8.0), 2);
    }
}

int letterSpriteIndex(char letter)
{
    switch (letter) {
    case 'A':
        return 0;
    case 'M':
        return 1;
    case 'T':
        return 2;
    case 'G':
        return 3;
    case 'S':
        return 4;
    default:
        return -1;
    }
}

const char *const letterLabels[5] = {"Acceleration", "Weight", "Thief", "Goodie", "Thief toolkit"};

void drawObject(const GameObject &o, int slot)
{
    const float X = o.x;
    const float Y = o.y;
    const int x = (int)X;
    const int y = (int)Y;
    const int r = o.radius;
    switch (o.type) {
    case OBJ_SHIP:
        drawLabel(x, y, r, shipLabel(slot), slot);
        drawShipSprite((int)(X - 14), (int)(Y - 14), slot);
        drawShipEyes(o, slot);
        break;
    case OBJ_BALL:
        drawBallSprite((int)(X - 8), (int)(Y - 8));
        drawLabel(x, y, r, "Orbels", -1);
        break;
    case OBJ_LETTER: {
        const int s = letterSpriteIndex(o.letter);
        if (s >= 0) {
            drawLetterSprite((int)(X - 8), (int)(Y - 8), s);
            drawLabel(x, y, r, letterLabels[s], -1);
        }
        letterText[0] = o.letter;
        letterText[1] = 0;
        drawTextBlack(x - 4, y - 3, letterText);
        break;
    }
    case OBJ_BLACKHOLE:
        drawHoleSprite((int)(X - 12), (int)(Y - 12), 0);
        drawLabel(x, y, r, "Black hole", -1);
        break;
    case OBJ_BBALL:
        drawBBallSprite((int)(X - 16), (int)(Y - 16));
        drawLabel(x, y, r, "BBALL!", -1);
        break;
    case OBJ_APPLEPOLISHER:
        drawApplepolisherSprite((int)(X - 32), (int)(Y - 32));
        drawEyeSprite((int)(X - 5), (int)(Y + 32 - 15), 0);
        drawLabel(x, y, r, "APPLEPOLISHER", -1);
        break;
    case OBJ_INSPECTOR:
        drawInspectorSprite((int)(X - 14), (int)(Y - 14));
        drawLabel(x, y, r, "Inspector", -1);
        break;
    case OBJ_MAGNETHOLE:
        drawHoleSprite((int)(X - 12), (int)(Y - 12), 1);
        drawLabel(x, y, r, "Magnetic hole", -1);
        break;
    case OBJ_LUNATIC:
        drawLunaticSprite((int)(X - 5), (int)(Y - 5));
        drawLabel(x, y, r, "Lunatic", -1);
        break;
    default:  // creators show only through their particles
        break;
    }
}

void drawSpitLines()
{
    for (int i = 0; i < objectCount; i++) {
        const GameObject &o = objects[i];
        if (!o.live || o.target < 0 || o.target >= MAX_OBJECTS)
            continue;
        const GameObject &t = objects[o.target];
        if (!t.live)
            continue;
        drawLine((int)o.x, (int)o.y, (int)t.x, (int)t.y, palette[1]);
        drawLabel((int)((t.x + o.x) * 0.5), (int)((t.y + o.y) * 0.5), 2, "Spit", -1);
    }
}

}  // namespace

namespace {

// The line steps along its major axis one pixel at a time and takes a minor
// step whenever the error term is not negative; the caller has made sure
// every point is inside the buffer, so the walk needs no test. The minor
// step is taken by a mask, not a branch: which steps take it follows the
// slope and would defeat a predictor. Each error term waits for the one
// before it, so a long line is walked as two halves side by side: after n
// steps the walk has taken (majorGain * n + major) / minorCost minor steps,
// which gives the state at the middle without walking there.
void walkLine(int at, int count, int majorStep, int minorStep, int e, int minorCost, int majorGain, uint32_t colour)
{
    uint32_t *const p = frameBuffer.pixels;
    const int bothSteps = majorStep + minorStep;
    const int gainLessCost = majorGain - minorCost;
    if (count >= 16) {
        const int half = count / 2;
        const int major = count - 1;
        const int k = (majorGain * half + major) / minorCost;
        int at2 = at + majorStep * half + minorStep * k;
        int e2 = e + majorGain * half - minorCost * k;
        for (int n = 0; n < half; n++) {
            p[at] = colour;
            p[at2] = colour;
            const int stay = e >> 31;  // all ones when e < 0: no minor step
            const int stay2 = e2 >> 31;
            at += bothSteps - (minorStep & stay);
            e += gainLessCost + (minorCost & stay);
            at2 += bothSteps - (minorStep & stay2);
            e2 += gainLessCost + (minorCost & stay2);
        }
        // An odd count leaves the last point to the second half.
        if (count & 1)
            p[at2] = colour;
        return;
    }
    for (int n = 0; n < count; n++) {
        p[at] = colour;
        const int stay = e >> 31;
        at += bothSteps - (minorStep & stay);
        e += gainLessCost + (minorCost & stay);
    }
}

}  // namespace

void drawLine(int x0, int y0, int x1, int y1, uint32_t colour)
{
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    const int ax = dx < 0 ? -dx : dx;
    const int ay = dy < 0 ? -dy : dy;
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    markDrawn(x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, ax + 1, ay + 1);
    // Both end points inside: the whole line is, since it stays within their box.
    if ((unsigned int)x0 < (unsigned int)SCREEN_WIDTH && (unsigned int)x1 < (unsigned int)SCREEN_WIDTH &&
        (unsigned int)y0 < (unsigned int)SCREEN_HEIGHT && (unsigned int)y1 < (unsigned int)SCREEN_HEIGHT) {
        const int start = y0 * SCREEN_WIDTH + x0;
        if (ax > ay)
            walkLine(start, ax + 1, sx, sy * SCREEN_WIDTH, 2 * ay - ax, 2 * ax, 2 * ay, colour);
        else
            walkLine(start, ay + 1, sy * SCREEN_WIDTH, sx, 2 * ax - ay, 2 * ay, 2 * ax, colour);
        return;
    }
    int x = x0;
    int y = y0;
    uint32_t *p = frameBuffer.pixels;
    if (ax > ay) {
        int e = 2 * ay - ax;
        for (int n = 0; n <= ax; n++) {
            if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT)
                p[y * SCREEN_WIDTH + x] = colour;
            if (e >= 0) {
                y += sy;
                e -= 2 * ax;
            }
            e += 2 * ay;
            x += sx;
        }
    } else {
        int e = 2 * ax - ay;
        for (int n = 0; n <= ay; n++) {
            if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT)
                p[y * SCREEN_WIDTH + x] = colour;
            if (e >= 0) {
                x += sx;
                e -= 2 * ay;
            }
            e += 2 * ax;
            y += sy;
        }
    }
}

void drawLabel(int x, int y, int r, const char *text, int p)
{
    if (helpMode == 0)
        return;
    const int lx = x + r + 2;
    const int ly = y - 4;
    const int width = 8 * (int)std::strlen(text);
    if (lx < 0 || lx + width >= SCREEN_WIDTH || ly < 0 || ly + 8 >= FIELD_HEIGHT)
        return;
    if (p == -1)
        drawTextWhite(lx, ly, text);
    else
        drawTextPlayer(lx, ly, text, p);
}

namespace {

// The status bar's texts as drawn: each at its place, white or in a
// player's colour, the unused bytes of each text zero so that two lists
// compare whole.
struct StatusText {
    int x, y, player;  // player -1: white
    char text[32];
};

struct StatusBar {
    int count;
    StatusText texts[5 + 4 * 5];
};

StatusBar drawnStatus;  // as drawStatusBar last drew it
bool statusStands;      // this frame's composition left those standing

void addStatusText(StatusBar &bar, int x, int y, int player, const char *text)
{
    StatusText &t = bar.texts[bar.count++];
    t.x = x;
    t.y = y;
    t.player = player;
    for (size_t i = 0; i + 1 < sizeof t.text && text[i] != 0; i++)
        t.text[i] = text[i];
}

void listStatusBar(StatusBar &bar)
{
    std::memset(&bar, 0, sizeof bar);
    if (gameMode == 1 && appMode == MODE_GAME)
        addStatusText(bar, 50, 482, -1, cachedInteger(levelFigure, "Level: %3i", level + 1));
    addStatusText(bar, 180, 467, -1, "Lives:");
    addStatusText(bar, 180, 477, -1, "Score:");
    addStatusText(bar, 180, 487, -1, "Accel.:");
    addStatusText(bar, 180, 497, -1, "Mass:");
    for (int i = 0; i < playerCount && i < 5; i++) {
        const GameObject &ship = objects[i];
        const int x = 244 + 64 * i;
        addStatusText(bar, x, 467, i, cachedInteger(figureTexts[i][0], "%7i", ship.lives));
        addStatusText(bar, x, 477, i, cachedInteger(figureTexts[i][1], "%7i", ship.score));
        addStatusText(bar, x, 487, i, cachedTenths(figureTexts[i][2], ship.accel));
        addStatusText(bar, x, 497, i, cachedTenths(figureTexts[i][3], ship.mass));
    }
}

bool sameStatusBar(const StatusBar &a, const StatusBar &b)
{
    return a.count == b.count && std::memcmp(a.texts, b.texts, sizeof a.texts[0] * (size_t)a.count) == 0;
}

}  // namespace

void drawStatusBar()
{
    listStatusBar(drawnStatus);
    drawnAreas.statusMarking = true;
    for (int k = 0; k < drawnStatus.count; k++) {
        const StatusText &t = drawnStatus.texts[k];
        if (t.player < 0)
            drawTextWhite(t.x, t.y, t.text);
        else
            drawTextPlayer(t.x, t.y, t.text, t.player);
    }
    drawnAreas.statusMarking = false;
}

void drawWorld()
{
    // The status bar is drawn last, from the same world; when its texts are
    // the ones standing there, the restore may leave them.
    static StatusBar coming;
    listStatusBar(coming);
    statusStands = restorePlayfield(sameStatusBar(coming, drawnStatus));
    updateParticles();
    drawLabel(5, 11, 0, "HELP - PRESS 'H' TO DISABLE", -1);
    drawSpitLines();
    for (int i = 0; i < objectCount; i++)
        if (objects[i].live)
            drawObject(objects[i], i);
}

void finishFrame()
{
    if (paused)
        drawTextWhite(296, 140, "PAUSED");
    // Texts drawn over the standing ones (something else drew below the
    // field since the restore) leave the pixels a fresh bar would have.
    if (!statusStands || drawnAreas.statusDisturbed)
        drawStatusBar();
    statusStands = false;
    presentFrame();
}
