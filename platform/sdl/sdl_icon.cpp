// The icon picture: two shaded discs lit from the upper left like the game's own
// sprites, supersampled so that their edges stay smooth at 16x16. Drawn by the
// tray's pixmaps and by tools/genicons, which makes the window's and the installed icons.
#include "platform/sdl/sdl_icon.h"

#include <cmath>

struct Disc {
    float x, y, radius;
    float red, green, blue;  // the main colour, 0..1
};

// In units of the icon's side. The ship sits low and left, the ball it pushes
// high and right, touching it, so the two read as one scene even at 16 pixels.
static const Disc SHIP = {0.40f, 0.60f, 0.37f, 1.0f, 0.92f, 0.10f};
static const Disc BALL = {0.77f, 0.25f, 0.21f, 0.92f, 0.08f, 0.06f};
static const float OUTLINE = 0.055f;

struct Sample {
    float red, green, blue, alpha;
};

static bool shadeDisc(const Disc *disc, float x, float y, float outline, Sample *out)
{
    float dx = x - disc->x;
    float dy = y - disc->y;
    float distance = std::sqrt(dx * dx + dy * dy);
    if (distance > disc->radius)
        return false;
    if (distance > disc->radius - outline) {
        out->red = disc->red * 0.25f;
        out->green = disc->green * 0.25f;
        out->blue = disc->blue * 0.25f;
        out->alpha = 1;
        return true;
    }
    // Bright towards the highlight at the upper left, darker towards the far rim.
    float hx = x - (disc->x - disc->radius * 0.38f);
    float hy = y - (disc->y - disc->radius * 0.38f);
    float f = std::sqrt(hx * hx + hy * hy) / (disc->radius * 1.38f);
    float light = 1.05f - 0.75f * f;
    float shine = f < 0.28f ? (0.28f - f) / 0.28f * 0.8f : 0;
    out->red = disc->red * light + shine;
    out->green = disc->green * light + shine;
    out->blue = disc->blue * light + shine;
    out->alpha = 1;
    return true;
}

// The ship's two eyes look up and right, at the ball.
static bool shadeEyes(float x, float y, float size, Sample *out)
{
    static const float EYES[2][2] = {{0.40f, 0.49f}, {0.60f, 0.51f}};
    float eyeRadius = 0.075f;
    float pupilRadius = 0.040f;
    if (size < 24)
        return false;  // too small to round: stampSmallEyes draws them pixel by pixel
    for (const float *eye : EYES) {
        float dx = x - eye[0];
        float dy = y - eye[1];
        float distance = std::sqrt(dx * dx + dy * dy);
        if (distance > eyeRadius)
            continue;
        float px = x - (eye[0] + eyeRadius * 0.35f);
        float py = y - (eye[1] - eyeRadius * 0.35f);
        bool pupil = std::sqrt(px * px + py * py) <= pupilRadius;
        float value = pupil ? 0.05f : 1.0f;
        out->red = value;
        out->green = value;
        out->blue = pupil ? 0.12f : 1.0f;
        out->alpha = 1;
        return true;
    }
    return false;
}

static float clamp01(float value)
{
    return value < 0 ? 0 : value > 1 ? 1 : value;
}

// Below 24 pixels a round eye blurs into the highlight, so each eye is a
// hand-placed 2x2 block: white, with the pupil in its upper right corner
// looking at the ball. The blocks sit where the 16-pixel picture has them,
// (6, 7) and (9, 7), scaled to the size drawn.
static void stampSmallEyes(int size, uint32_t *argb)
{
    static const int EYES[2][2] = {{6, 7}, {9, 7}};
    for (const int *eye : EYES) {
        int left = (eye[0] * size + 8) / 16;
        int top = (eye[1] * size + 8) / 16;
        for (int y = 0; y < 2; y++) {
            for (int x = 0; x < 2; x++) {
                bool pupil = x == 1 && y == 0;
                // An icon of a few pixels has no room for the blocks' far side.
                if (top + y < size && left + x < size)
                    argb[(top + y) * size + left + x] = pupil ? 0xFF10101Eu : 0xFFFFFFFFu;
            }
        }
    }
}

void drawIcon(int size, uint32_t *argb)
{
    const int SUB = 8;
    // Thin lines must stay at least about a pixel wide at the small sizes.
    float outline = OUTLINE * 16.0f / size;
    if (outline < 0.03f)
        outline = 0.03f;
    if (outline > OUTLINE)
        outline = OUTLINE;
    for (int py = 0; py < size; py++) {
        for (int px = 0; px < size; px++) {
            float red = 0, green = 0, blue = 0, alpha = 0;
            for (int sy = 0; sy < SUB; sy++) {
                for (int sx = 0; sx < SUB; sx++) {
                    float x = (px + (sx + 0.5f) / SUB) / size;
                    float y = (py + (sy + 0.5f) / SUB) / size;
                    Sample sample;
                    if (shadeEyes(x, y, (float)size, &sample) || shadeDisc(&SHIP, x, y, outline, &sample) ||
                        shadeDisc(&BALL, x, y, outline, &sample)) {
                        red += clamp01(sample.red);
                        green += clamp01(sample.green);
                        blue += clamp01(sample.blue);
                        alpha += 1;
                    }
                }
            }
            uint32_t pixel = 0;
            if (alpha > 0) {
                uint32_t a = (uint32_t)(alpha * 255 / (SUB * SUB) + 0.5f);
                uint32_t r = (uint32_t)(red / alpha * 255 + 0.5f);
                uint32_t g = (uint32_t)(green / alpha * 255 + 0.5f);
                uint32_t b = (uint32_t)(blue / alpha * 255 + 0.5f);
                pixel = a << 24 | r << 16 | g << 8 | b;
            }
            argb[py * size + px] = pixel;
        }
    }
    if (size < 24)
        stampSmallEyes(size, argb);
}
