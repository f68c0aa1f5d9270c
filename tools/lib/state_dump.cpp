// Writes the game's state as JSON for orbels-sim's --dump, which the tests read.
// Floats carry 9 significant digits, so each reads back to the same float.
#include "tools/lib/state_dump.h"

#include <cmath>

#include "flow/menu.h"
#include "flow/progression.h"
#include "platform/files.h"
#include "services/controls.h"
#include "services/game_state.h"
#include "services/settings.h"
#include "services/sound.h"
#include "services/window.h"
#include "world/objects.h"
#include "world/particles.h"

namespace {

void writeString(std::FILE *out, const char *text)
{
    // A null pointer becomes a bare null, which a reader can tell from the empty string "".
    if (text == nullptr) {
        std::fputs("null", out);
        return;
    }
    std::fputc('"', out);
    // Read as unsigned: where char is signed, a byte from 0x80 up would be negative, pass the test
    // for below 0x20 and print as eight hex digits instead of four.
    for (const unsigned char *p = (const unsigned char *)text; *p != '\0'; p++) {
        // The quote and the backslash are printable, so they must be caught before the last branch
        // would write them raw.
        if (*p == '"' || *p == '\\')
            std::fprintf(out, "\\%c", *p);
        else if (*p < 0x20 || *p >= 0x7F)
            std::fprintf(out, "\\u%04x", *p);
        else
            std::fputc(*p, out);
    }
    std::fputc('"', out);
}

// JSON has no NaN or infinity; they are written as strings so the dump stays valid.
void writeFloat(std::FILE *out, float value)
{
    if (std::isnan(value))
        std::fputs("\"nan\"", out);
    else if (std::isinf(value))
        std::fputs(value > 0 ? "\"inf\"" : "\"-inf\"", out);
    else
        std::fprintf(out, "%.9g", (double)value);
}

// The words go out through %s without quotes, as JSON booleans; fields printed with %d stay
// numbers.
const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// The separator goes before every value but the first, so 1, 2, 3 gives [1, 2, 3] and a count of
// zero or less gives [].
void writeIntArray(std::FILE *out, const int *values, int count)
{
    std::fputc('[', out);
    for (int i = 0; i < count; i++)
        std::fprintf(out, "%s%d", i ? ", " : "", values[i]);
    std::fputc(']', out);
}

void writeObject(std::FILE *out, const GameObject &o)
{
    std::fprintf(out,
                 "{\"type\": %d, \"thiefToolkit\": %d, \"pendingType\": %d, \"live\": %d, "
                 "\"timer\": %d, \"score\": %d, \"target\": %d, \"lives\": %d, \"radius\": %d, ",
                 o.type, o.thiefToolkit, o.pendingType, o.live, o.timer, o.score, o.target, o.lives, o.radius);
    // The floats go through writeFloat and not the format above, because printf would put a bare
    // nan or inf into the JSON.
    const struct {
        const char *name;
        float value;
    } floats[] = {
        {"x", o.x}, {"y", o.y}, {"vx", o.vx}, {"vy", o.vy}, {"angle", o.angle}, {"mass", o.mass}, {"accel", o.accel},
    };
    for (const auto &f : floats) {
        std::fprintf(out, "\"%s\": ", f.name);
        writeFloat(out, f.value);
        std::fputs(", ", out);
    }
    // Every float leaves a comma behind it, so a field must follow them; this one also closes the
    // object. The letter is written as its code, 65 for 'A', and the unsigned cast keeps codes
    // above 127 from turning negative.
    std::fprintf(out, "\"letter\": %d}", (int)(unsigned char)o.letter);
}

void writeDifficulty(std::FILE *out, const DifficultyParams &d)
{
    const struct {
        const char *name;
        float value;
    } fields[] = {
        {"shipAccel", d.shipAccel},         {"ballAccel", d.ballAccel},     {"bballAccel", d.bballAccel},
        {"slowdown", d.slowdown},           {"bounce", d.bounce},           {"ballMass", d.ballMass},
        {"letterMass", d.letterMass},       {"holeMass", d.holeMass},       {"applepolisherMass", d.applepolisherMass},
        {"inspectorMass", d.inspectorMass}, {"lunaticMass", d.lunaticMass}, {"shipMass", d.shipMass},
    };
    std::fputc('{', out);
    // Here the floats are the whole object, so the comma goes before each field but the first and
    // none is left hanging at the end.
    bool first = true;
    for (const auto &f : fields) {
        std::fprintf(out, "%s\"%s\": ", first ? "" : ", ", f.name);
        writeFloat(out, f.value);
        first = false;
    }
    std::fputc('}', out);
}

}  // namespace

// Writes to a stream the caller has opened, and neither closes it nor reports errors. Each section
// ends with the comma that leads to the next, so a section added or moved must keep that up; the
// sound section comes last and has none.
void writeStateDumpTo(std::FILE *out, int frame, uint32_t virtualTime)
{
    std::fprintf(out, "{\n  \"frame\": %d,\n  \"virtualTime\": %u,\n", frame, (unsigned)virtualTime);
    std::fprintf(out, "  \"appMode\": %d,\n  \"level\": %d,\n  \"maxLevel\": %d,\n", appMode, level, maxLevel);
    std::fprintf(out, "  \"paused\": %s,\n  \"helpMode\": %d,\n  \"iconified\": %s,\n", boolText(paused), helpMode,
                 boolText(iconified));

    std::fprintf(out, "  \"settings\": {\"playerCount\": %d, \"controls\": ", playerCount);
    // All five entries are written, whatever playerCount says.
    writeIntArray(out, controls, 5);
    std::fprintf(out,
                 ", \"gameMode\": %d, \"difficulty\": %d, \"soundOn\": %d, \"startLevel\": %d, "
                 "\"cursorVisible\": %d, \"spareByte\": %d, \"background\": %d},\n",
                 gameMode, difficulty, soundOn, startLevel, cursorVisible, spareByte, background);

    // A count outside the table is shown as it is, but only real slots are listed.
    int listed = objectCount < 0 ? 0 : (objectCount > MAX_OBJECTS ? MAX_OBJECTS : objectCount);
    std::fprintf(out, "  \"objectCount\": %d,\n  \"objects\": [", objectCount);
    for (int i = 0; i < listed; i++) {
        std::fputs(i ? ",\n    " : "\n    ", out);
        writeObject(out, objects[i]);
    }
    // With nothing listed the bracket closes on the same line, giving "objects": [].
    std::fputs(listed ? "\n  ],\n" : "],\n", out);

    std::fprintf(out,
                 "  \"counters\": {\"shipCount\": %d, \"ballCount\": %d, \"blackHoleCount\": %d, "
                 "\"magnetHoleCount\": %d, \"bballCount\": %d, \"applepolisherCount\": %d, "
                 "\"inspectorCount\": %d, \"lunaticCount\": %d},\n",
                 shipCount, ballCount, blackHoleCount, magnetHoleCount, bballCount, applepolisherCount, inspectorCount,
                 lunaticCount);
    std::fputs("  \"difficultyParams\": ", out);
    writeDifficulty(out, difficultyParams);
    std::fputs(",\n", out);

    std::fprintf(out, "  \"spawnHoldOff\": %d,\n  \"endCountdown\": %d,\n  \"endAction\": %d,\n", spawnHoldOff,
                 endCountdown, endAction);
    std::fprintf(out, "  \"spitEnabled\": %d,\n  \"spitOdds\": %d,\n  \"specialsActive\": %d,\n", spitEnabled, spitOdds,
                 specialsActive);
    std::fprintf(out, "  \"particlesAlive\": %d,\n", countLiveParticles());

    std::fputs("  \"playerControls\": [", out);
    for (int i = 0; i < 5; i++)
        std::fprintf(out, "%s{\"command\": %d, \"x\": %d, \"y\": %d}", i ? ", " : "", playerControls[i].command,
                     playerControls[i].x, playerControls[i].y);
    std::fputs("],\n", out);

    // Limited like the objects: a menuItemCount of -1 is still printed as -1, but entries is then
    // empty.
    int items = menuItemCount < 0 ? 0 : (menuItemCount > MENU_CAPACITY ? MENU_CAPACITY : menuItemCount);
    std::fprintf(out, "  \"menu\": {\"menuSelected\": %d, \"menuItemCount\": %d, \"entries\": [", menuSelected,
                 menuItemCount);
    for (int i = 0; i < items; i++) {
        if (i)
            std::fputs(", ", out);
        // An item without text still gives an entry, null, so the positions in the list match the
        // menu's indices.
        writeString(out, menuItems[i].text);
    }
    std::fputs("]},\n", out);

    std::fprintf(out, "  \"sound\": {\"lastVoice\": %d, \"busy\": [", lastVoice);
    for (int v = 0; v < VOICE_COUNT; v++)
        std::fprintf(out, "%s%s", v ? ", " : "", boolText(voices[v].busy));
    std::fputs("]}\n}\n", out);
}

bool writeStateDump(const char *path, int frame, uint32_t virtualTime)
{
    std::FILE *out = openOutputFile(path);
    if (out == nullptr)
        return false;
    writeStateDumpTo(out, frame, virtualTime);
    // Asked before fclose, after which the stream may no longer be used.
    bool ok = std::ferror(out) == 0;
    // fclose stands first so that the file is closed even when a write has failed. Its own result
    // counts too, since buffered text may reach the disk only now.
    return std::fclose(out) == 0 && ok;
}
