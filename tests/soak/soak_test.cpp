// Whole-program soak: random input scripts through the menu (every page and
// value), games in both modes at levels up to the boss, and random play with
// keys, mouse, joysticks, pause, focus and hotkeys, run by the built
// orbels-sim; every dump it writes must hold the game's invariants.
#include <gtest/gtest.h>

#include "tests/support/scratch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "soak_json.h"
#include "services/game_state.h"

namespace {

// ---------------------------------------------------------------------------
// Script generation. The generator keeps a model of the menu (page, players,
// mode) so that its key presses mean what it intends: taps are held for 90 ms,
// seen by two or three frames, too short for the menu's repeat of a held key.

struct TimedLine {
    unsigned time;
    int order;
    std::string text;
};

struct ScriptWriter {
    std::mt19937 rng;
    unsigned t = 500;
    int order = 0;
    std::vector<TimedLine> lines;
    int players = 1;
    int mode = 1;
};

int pick(ScriptWriter &w, int n)
{
    return int(w.rng() % unsigned(n));
}
int between(ScriptWriter &w, int lo, int hi)
{
    return lo + pick(w, hi - lo + 1);
}

void at(ScriptWriter &w, unsigned time, const std::string &text)
{
    w.lines.push_back({time, w.order++, text});
}

// A key held for `hold` ms from now; the clock moves past it and a short gap.
void tap(ScriptWriter &w, const std::string &key, unsigned hold = 90, unsigned gap = 60)
{
    at(w, w.t, "key down " + key);
    at(w, w.t + hold, "key up " + key);
    w.t += hold + gap;
}

void ctrlChord(ScriptWriter &w, const std::string &key)
{
    at(w, w.t, "key down lctrl");
    at(w, w.t + 20, "key down " + key);
    at(w, w.t + 110, "key up " + key);
    at(w, w.t + 130, "key up lctrl");
    w.t += 200;
}

// Highlight entry `k` of the current page: up to the top (the highlight
// stops there), then down, now and then with the wheel.
void highlight(ScriptWriter &w, int k, int entries)
{
    for (int i = 0; i < entries; i++)
        tap(w, "up");
    bool wheel = pick(w, 3) == 0;
    for (int i = 0; i < k; i++) {
        if (wheel) {
            at(w, w.t, "wheel -1");
            w.t += 80;
        } else {
            tap(w, "down");
        }
    }
}

void activate(ScriptWriter &w)
{
    if (pick(w, 4) == 0) {
        at(w, w.t, "mouse " + std::to_string(pick(w, 640)) + " " + std::to_string(pick(w, 512)));
        at(w, w.t + 10, "button down");
        at(w, w.t + 100, "button up");
        w.t += 160;
    } else {
        tap(w, pick(w, 5) == 0 ? "kpenter" : "enter");
    }
}

void setPlayers(ScriptWriter &w, int n)
{
    highlight(w, 1, 9);
    for (int i = 0; i < 5; i++)
        tap(w, "left");
    for (int i = 1; i < n; i++)
        tap(w, "right");
    w.players = n;
}

// The start level, 0-based: held left down to 0, then held right up to the
// top for the high ones, and single steps for the rest.
void setLevel(ScriptWriter &w, int level)
{
    highlight(w, 2, 9);
    tap(w, "left", 4500);
    if (level >= 60) {
        tap(w, "right", 4500);
        for (int i = level; i < 99; i++)
            tap(w, "left");
    } else {
        for (int i = 0; i < level; i++)
            tap(w, "right");
    }
}

void chooseControls(ScriptWriter &w)
{
    highlight(w, 3, 9);
    activate(w);
    int changes = between(w, 1, w.players);
    for (int c = 0; c < changes; c++) {
        highlight(w, between(w, 1, w.players), w.players + 1);
        int steps = between(w, 1, 11);
        for (int i = 0; i < steps; i++)
            activate(w);
    }
    highlight(w, 0, w.players + 1);
    activate(w);  // back to the main page
}

void chooseMode(ScriptWriter &w, int mode)
{
    highlight(w, 4, 9);
    activate(w);
    highlight(w, mode, 2);
    activate(w);
    w.mode = mode;
}

void chooseDifficulty(ScriptWriter &w)
{
    highlight(w, 5, 9);
    activate(w);
    highlight(w, pick(w, 5), 5);
    activate(w);
}

void toggleSoundSomehow(ScriptWriter &w)
{
    switch (pick(w, 4)) {
    case 0:
        highlight(w, 6, 9);
        tap(w, "left");
        break;
    case 1:
        highlight(w, 6, 9);
        tap(w, "right");
        break;
    case 2:
        highlight(w, 6, 9);
        activate(w);
        break;
    default:
        ctrlChord(w, "s");
        break;
    }
}

void cycleBackgrounds(ScriptWriter &w)
{
    highlight(w, 7, 9);
    int n = between(w, 1, 3);
    for (int i = 0; i < n; i++)
        activate(w);
}

// Things that leave the menu's page alone, each complete before the next.
void menuAside(ScriptWriter &w)
{
    switch (pick(w, 7)) {
    case 0:
        tap(w, "p");
        w.t += unsigned(between(w, 50, 1500));
        tap(w, "p");
        break;
    case 1:
        tap(w, "h");
        break;
    case 2:
        ctrlChord(w, "x");
        break;
    case 3:
        at(w, w.t, "focus lost");
        at(w, w.t + unsigned(between(w, 40, 2000)), "focus gained");
        w.t += 2100;
        break;
    case 4:
        at(w, w.t, "mouse " + std::to_string(pick(w, 640)) + " " + std::to_string(pick(w, 512)));
        w.t += 50;
        break;
    case 5:
        ctrlChord(w, "f12");
        w.t += unsigned(between(w, 100, 3000));
        at(w, w.t, pick(w, 2) ? "tray dblclick" : "tray menu uniconify");
        w.t += 100;
        break;
    default:
        w.t += unsigned(between(w, 100, 2000));
        break;
    }
}

// Random play until `end`: every press and hold is over before it, so the
// Esc that follows finds nothing held. Play that may go on in the menu (once
// the game is lost) leaves out keypad Enter and the button, which would run
// menu entries.
void play(ScriptWriter &w, unsigned end, bool mayReachMenu = false)
{
    static const char *const keys[] = {"w",  "a",    "s",    "d",     "i",     "j",      "k",      "l",
                                       "up", "down", "left", "right", "space", "lshift", "rshift", "kpenter"};
    const int keyCount = mayReachMenu ? 15 : 16;
    bool joystickMoved[4] = {};
    while (w.t + 300 < end) {
        unsigned room = end - 150 - w.t;
        auto holdFor = [&](int lo, int hi) { return std::min(unsigned(between(w, lo, hi)), room); };
        int what = pick(w, 16);
        if (mayReachMenu && what == 7)
            what = 5;
        switch (what) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4: {
            unsigned hold = holdFor(20, 2500);
            std::string key = keys[pick(w, keyCount)];
            at(w, w.t, "key down " + key);
            at(w, w.t + hold, "key up " + key);
            break;
        }
        case 5:
        case 6:
            at(w, w.t, "mouse " + std::to_string(pick(w, 640)) + " " + std::to_string(pick(w, 512)));
            break;
        case 7: {
            unsigned hold = holdFor(20, 2000);
            at(w, w.t, "button down");
            at(w, w.t + hold, "button up");
            break;
        }
        case 8: {
            int j = pick(w, 4);
            at(w, w.t,
               "joy " + std::to_string(j) + " " + std::to_string(pick(w, 65536)) + " " +
                   std::to_string(pick(w, 65536)) + " " + std::to_string(pick(w, 4)));
            joystickMoved[j] = true;
            break;
        }
        case 9:
            at(w, w.t, "wheel " + std::to_string(pick(w, 2) ? between(w, 1, 3) : -between(w, 1, 3)));
            break;
        case 10: {
            unsigned pause = holdFor(60, 2500);
            at(w, w.t, "key down p");
            at(w, w.t + 30, "key up p");
            at(w, w.t + pause, "key down pause");
            at(w, w.t + pause + 30, "key up pause");
            break;
        }
        case 11:
            at(w, w.t, "key down h");
            at(w, w.t + 50, "key up h");
            break;
        case 12: {
            unsigned away = holdFor(60, 2000);
            // Losing the focus pauses a game; P lets it go on.
            at(w, w.t, "focus lost");
            at(w, w.t + away, "focus gained");
            at(w, w.t + away + 20, "key down p");
            at(w, w.t + away + 50, "key up p");
            break;
        }
        case 13: {
            const char *key = pick(w, 2) ? "x" : "s";
            at(w, w.t, "key down rctrl");
            at(w, w.t + 10, std::string("key down ") + key);
            at(w, w.t + 60, std::string("key up ") + key);
            at(w, w.t + 70, "key up rctrl");
            break;
        }
        case 14: {
            unsigned away = holdFor(100, 2500);
            at(w, w.t, "key down lctrl");
            at(w, w.t + 10, "key down f12");
            at(w, w.t + 40, "key up f12");
            at(w, w.t + 50, "key up lctrl");
            if (pick(w, 2)) {
                at(w, w.t + away, "tray dblclick");
            } else {
                at(w, w.t + away / 2, "tray rclick");
                at(w, w.t + away, "tray menu uniconify");
            }
            break;
        }
        default:
            break;
        }
        w.t += unsigned(between(w, 20, 400));
    }
    w.t = end - 100;
    for (int j = 0; j < 4; j++) {
        if (joystickMoved[j])
            at(w, w.t, "joy " + std::to_string(j) + " 32768 32768 0");
    }
    w.t = end;
}

// START GAME from the main page, the briefing dismissed (or left with Esc),
// then play until Esc. A cooperative game ends before its ships can all be
// lost, so the Esc never lands in the menu (where it would quit).
void playGame(ScriptWriter &w, unsigned length = 0)
{
    highlight(w, 0, 9);
    activate(w);
    w.t += 600;
    if (length == 0 && pick(w, 10) == 0) {
        tap(w, "esc");
        w.t += 400;
        return;
    }
    tap(w, pick(w, 3) ? "space" : "enter");
    w.t += 1100;  // the banner
    if (length == 0)
        length = unsigned(w.mode == 1 ? between(w, 1000, 9000) : between(w, 1000, 30000));
    play(w, w.t + length);
    tap(w, "esc");
    w.t += 400;
}

std::string makeScript(unsigned seed, unsigned until)
{
    ScriptWriter w;
    w.rng.seed(seed);
    // Fresh settings: one player, cooperative, main page. Every run begins
    // on the boss's level, so that the soak always gets there.
    setPlayers(w, between(w, 1, 5));
    setLevel(w, 99);
    playGame(w, 8000);
    while (w.t < until / 5) {
        switch (pick(w, 13)) {
        case 0:
            setPlayers(w, between(w, 1, 5));
            break;
        case 1: {
            static const int levels[] = {0, 1, 5, 30, 60, 89, 98, 99, 99};
            setLevel(w, pick(w, 3) ? levels[pick(w, 9)] : pick(w, 100));
            // Most levels chosen are played at once.
            if (pick(w, 3))
                playGame(w);
            break;
        }
        case 2:
        case 3:
            chooseControls(w);
            break;
        case 4:
            chooseMode(w, pick(w, 2));
            break;
        case 5:
            chooseDifficulty(w);
            break;
        case 6:
            toggleSoundSomehow(w);
            break;
        case 7:
            cycleBackgrounds(w);
            break;
        case 8:
            menuAside(w);
            break;
        default:
            playGame(w);
            break;
        }
    }
    // Last, a cooperative game on an early level played to its end: sectors
    // cleared, ships lost, "GAME OVER" and the menu after it.
    chooseMode(w, 1);
    setLevel(w, pick(w, 3));
    highlight(w, 0, 9);
    activate(w);
    w.t += 600;
    tap(w, "space");
    play(w, until, true);
    std::stable_sort(w.lines.begin(), w.lines.end(), [](const TimedLine &a, const TimedLine &b) {
        return a.time != b.time ? a.time < b.time : a.order < b.order;
    });
    std::string text = "# soak script, seed " + std::to_string(seed) + "\n";
    for (const TimedLine &line : w.lines)
        text += std::to_string(line.time) + " " + line.text + "\n";
    return text;
}

// ---------------------------------------------------------------------------
// Running orbels-sim and reading its dumps.

struct SoakRun {
    unsigned scriptSeed;
    long long gameSeed;
    int frames;
};

const int DUMP_EVERY = 100;

class soak : public ScratchTest
{
protected:
    // Runs one soak in its own folder; returns the exit code. `how` adds
    // options; with "--replay" the script and limits come from the recording.
    int runSoak(const SoakRun &r, const std::string &name, const std::string &how = "")
    {
        std::string folder = directory + "/" + name;
        EXPECT_EQ(runShell("mkdir -p '" + folder + "'"), 0);
        writeFile(folder + "/script.txt", makeScript(r.scriptSeed, unsigned(r.frames) * 120u));
        std::string command = "cd '" + folder + "' && '" ORBELS_SIM_PATH "' --dir . ";
        if (how.compare(0, 8, "--replay") == 0)
            command += how;
        else
            command += "--seed " + std::to_string(r.gameSeed) + " --input script.txt --until 4000000000 --frames " +
                       std::to_string(r.frames) + " " + how;
        for (int pass = DUMP_EVERY; pass <= r.frames; pass += DUMP_EVERY)
            command += " --dump " + std::to_string(pass) + ":d" + std::to_string(pass) + ".json";
        command += " > output.txt 2>&1";
        return runShell(command);
    }
};

// What the soak reached, so a change that keeps it out of games shows.
struct Coverage {
    std::set<int> playerCounts, controlSchemes, difficulties, levelsInGame, modesInGame;
    std::set<int> soundOn, backgrounds, helpModes, cursorVisible;
    int gameDumps = 0;
    bool bossSeen = false;
};

bool finiteNumber(const JsonValue &v)
{
    return v.isNumber() && std::isfinite(v.number);
}

bool inRange(const JsonValue &v, long lo, long hi)
{
    return v.isNumber() && v.number == std::floor(v.number) && v.integer() >= lo && v.integer() <= hi;
}

// Every invariant of one dump; failures name the pass and the slot.
void checkDump(const JsonValue &d, const std::string &where, Coverage *seen)
{
    const JsonValue &settings = d["settings"];
    int players = int(settings["playerCount"].integer());
    EXPECT_TRUE(inRange(settings["playerCount"], 1, 5)) << where;
    ASSERT_EQ(settings["controls"].items.size(), 5u) << where;
    for (const JsonValue &scheme : settings["controls"].items)
        EXPECT_TRUE(inRange(scheme, 0, 10)) << where << ": a control scheme of " << scheme.number;
    EXPECT_TRUE(inRange(settings["gameMode"], 0, 1)) << where;
    EXPECT_TRUE(inRange(settings["difficulty"], 0, 4)) << where;
    EXPECT_TRUE(inRange(settings["soundOn"], 0, 1)) << where;
    EXPECT_TRUE(inRange(settings["startLevel"], 0, 99)) << where;
    EXPECT_TRUE(inRange(settings["cursorVisible"], 0, 1)) << where;
    EXPECT_TRUE(inRange(settings["background"], 0, 2)) << where;

    long appMode = d["appMode"].integer();
    EXPECT_TRUE(appMode == 1 || appMode == 3) << where << ": appMode " << appMode;
    EXPECT_TRUE(inRange(d["level"], 0, 99)) << where << ": level " << d["level"].number;
    EXPECT_TRUE(inRange(d["maxLevel"], 0, 99)) << where;
    EXPECT_TRUE(inRange(d["helpMode"], 0, 1)) << where;

    const JsonValue &menu = d["menu"];
    long items = menu["menuItemCount"].integer();
    EXPECT_TRUE(inRange(menu["menuItemCount"], 1, 9)) << where << ": menuItemCount " << items;
    EXPECT_TRUE(inRange(menu["menuSelected"], 0, items - 1))
        << where << ": menuSelected " << menu["menuSelected"].number;
    EXPECT_EQ(long(menu["entries"].items.size()), items) << where;
    EXPECT_TRUE(inRange(d["particlesAlive"], 0, 4000)) << where;
    EXPECT_TRUE(inRange(d["sound"]["lastVoice"], 0, 23)) << where;
    EXPECT_TRUE(inRange(d["endCountdown"], 0, 50)) << where;

    const JsonValue &count = d["objectCount"];
    ASSERT_TRUE(inRange(count, 0, 255)) << where << ": objectCount " << count.number;
    const std::vector<JsonValue> &objects = d["objects"].items;
    ASSERT_EQ(long(objects.size()), count.integer()) << where;
    for (size_t i = 0; i < objects.size(); i++) {
        const JsonValue &o = objects[i];
        std::string slot = where + ", slot " + std::to_string(i);
        EXPECT_TRUE(inRange(o["type"], 0, 10)) << slot << ": type " << o["type"].number;
        EXPECT_TRUE(inRange(o["target"], -1, 254)) << slot << ": target " << o["target"].number;
        if (o["live"].integer() != 0) {
            EXPECT_LT(o["target"].integer(), count.integer()) << slot << ": bound past the table";
            for (const char *field : {"x", "y", "vx", "vy"})
                EXPECT_TRUE(finiteNumber(o[field])) << slot << ": " << field << " is " << o[field].text;
            if (finiteNumber(o["x"]) && finiteNumber(o["y"])) {
                EXPECT_TRUE(o["x"].number >= 0 && o["x"].number <= 640) << slot << ": x " << o["x"].number;
                EXPECT_TRUE(o["y"].number >= 0 && o["y"].number <= 460) << slot << ": y " << o["y"].number;
                // After the wall test nothing live reaches past a wall (a
                // black hole may still touch one).
                double r = o["radius"].number, x = o["x"].number, y = o["y"].number;
                EXPECT_TRUE(x - r >= 0 && x + r <= 640 && y - r >= 0 && y + r <= 460)
                    << slot << ": type " << o["type"].number << " of radius " << r << " at " << x << ", " << y;
            }
        }
        bool ship = o["type"].integer() == 1 || (o["type"].integer() == 4 && o["pendingType"].integer() == 1);
        if (ship && long(i) < players) {
            EXPECT_GE(o["lives"].integer(), 0) << slot << ": ship lives";
            EXPECT_GE(o["live"].integer(), 0) << slot << ": ship live";
            // The panel shows lives, the game counts live: a ship on the
            // field has as many of one as of the other.
            if (o["type"].integer() == 1) {
                EXPECT_EQ(o["live"].integer(), o["lives"].integer()) << slot << ": ship live and lives apart";
            }
        }
    }

    seen->playerCounts.insert(players);
    for (const JsonValue &scheme : settings["controls"].items)
        seen->controlSchemes.insert(int(scheme.integer()));
    seen->difficulties.insert(int(settings["difficulty"].integer()));
    seen->soundOn.insert(int(settings["soundOn"].integer()));
    seen->backgrounds.insert(int(settings["background"].integer()));
    seen->cursorVisible.insert(int(settings["cursorVisible"].integer()));
    seen->helpModes.insert(int(d["helpMode"].integer()));
    if (appMode == 3) {
        seen->gameDumps++;
        seen->modesInGame.insert(int(settings["gameMode"].integer()));
        if (settings["gameMode"].integer() == 1)
            seen->levelsInGame.insert(int(d["level"].integer()));
        for (const JsonValue &o : objects) {
            if (o["type"].integer() == 7 && o["live"].integer() != 0)
                seen->bossSeen = true;
        }
    }
}

void checkRun(const std::string &folder, const SoakRun &r, Coverage *seen)
{
    for (int pass = DUMP_EVERY; pass <= r.frames; pass += DUMP_EVERY) {
        std::string where = folder + "/d" + std::to_string(pass) + ".json";
        std::string text = readFile(where);
        ASSERT_FALSE(text.empty()) << where << " is missing: the run ended early\n" << readFile(folder + "/output.txt");
        JsonValue dump;
        std::string error;
        ASSERT_TRUE(parseJson(text, &dump, &error)) << where << ": " << error;
        EXPECT_EQ(dump["frame"].integer(), pass) << where;
        checkDump(dump, where, seen);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// Four scripts and seeds, 32,000 frames together.
const SoakRun RUNS[] = {
    {20261222u, 1, 8000},
    {7u, 1766370000, 8000},
    {31337u, 42, 8000},
    {4242u, 99, 8000},
};

TEST_F(soak, RandomMenusAndGamesKeepEveryInvariant)
{
    Coverage seen;
    int index = 0;
    for (const SoakRun &r : RUNS) {
        std::string name = "run" + std::to_string(index++);
        int code = runSoak(r, name);
        std::string folder = directory + "/" + name;
        EXPECT_EQ(code, 0) << folder << "\n" << readFile(folder + "/output.txt");
        checkRun(folder, r, &seen);
        if (HasFatalFailure())
            return;
    }
    std::printf("soak: %d dumps in a game; cooperative levels played:", seen.gameDumps);
    for (int l : seen.levelsInGame)
        std::printf(" %d", l + 1);
    std::printf("\n");
    // What the scripts are meant to reach; a miss means the soak lost its way.
    EXPECT_EQ(seen.playerCounts, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(seen.controlSchemes.size(), 11u);
    EXPECT_EQ(seen.difficulties, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(seen.modesInGame, (std::set<int>{0, 1}));
    EXPECT_EQ(seen.soundOn, (std::set<int>{0, 1}));
    EXPECT_EQ(seen.backgrounds, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(seen.cursorVisible, (std::set<int>{0, 1}));
    EXPECT_EQ(seen.helpModes, (std::set<int>{0, 1}));
    EXPECT_TRUE(seen.levelsInGame.count(99)) << "no dump in a cooperative game on the boss's level";
    EXPECT_TRUE(seen.bossSeen) << "no dump with the APPLEPOLISHER on the field";
    EXPECT_TRUE(seen.levelsInGame.count(0)) << "no dump in a cooperative game on the first level";
    EXPECT_GT(seen.gameDumps, 50);
}

// The same script and seed twice, and the recording of the first replayed:
// three runs, the same state at every dump.
TEST_F(soak, SameScriptAndSeedGiveTheSameDumps)
{
    const SoakRun r = {555u, 1234, 4000};
    ASSERT_EQ(runSoak(r, "first", "--record ../first.rec"), 0);
    ASSERT_EQ(runSoak(r, "second"), 0);
    ASSERT_EQ(runSoak(r, "replayed", "--replay ../first.rec"), 0) << readFile(directory + "/replayed/output.txt");
    EXPECT_EQ(readFile(directory + "/first/script.txt"), readFile(directory + "/second/script.txt"));
    for (int pass = DUMP_EVERY; pass <= r.frames; pass += DUMP_EVERY) {
        std::string name = "/d" + std::to_string(pass) + ".json";
        std::string first = readFile(directory + "/first" + name);
        ASSERT_FALSE(first.empty()) << name;
        ASSERT_EQ(first, readFile(directory + "/second" + name)) << "the runs part at pass " << pass;
        ASSERT_EQ(first, readFile(directory + "/replayed" + name)) << "the replay parts at pass " << pass;
    }
}

}  // namespace
