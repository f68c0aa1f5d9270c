// The golden games: each recording under tests/replays replayed by orbels-sim
// must end in the stored state dump and picture; each script recorded afresh
// must replay to the same picture at every pass; and a replay of a changed game
// or an edited recording must stop at its first divergence, naming the frame.
// After a deliberate behaviour change: scripts/update-replays (docs/replay-format.md).
#include <gtest/gtest.h>

#include "tests/support/scratch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/replay/replay_format.h"

namespace {

const char *const GAMES[] = {"coop", "deathmatch", "menu", "pause", "ten-minutes"};

const std::string GOLDEN = std::string(ORBELS_SOURCE_DIR) + "/tests/replays/";
const char UPDATE_HINT[] = "\n(after a deliberate change of behaviour: scripts/update-replays)";

void writeBytes(const std::string &path, const void *bytes, size_t length)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(bytes, 1, length, f);
    fclose(f);
}

// What NAME.hash holds: passes, exit code, the hash of the last picture and
// the hashes of every 25th pass ("at PASS HASH").
struct Expected {
    int passes = -1;
    int exitCode = -1;
    std::string lastPicture;
    std::vector<std::pair<int, std::string>> checkpoints;
};

Expected readExpected(const std::string &name)
{
    Expected e;
    std::istringstream in(readFile(GOLDEN + name + ".hash"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, value, hash;
        words >> key >> value >> hash;
        if (key == "passes")
            e.passes = atoi(value.c_str());
        else if (key == "exit")
            e.exitCode = atoi(value.c_str());
        else if (key == "end")
            e.lastPicture = value;
        else if (key == "at")
            e.checkpoints.push_back({atoi(value.c_str()), hash});
    }
    return e;
}

// The options of the recording run, without the comment lines.
std::string readArgs(const std::string &name)
{
    std::istringstream in(readFile(GOLDEN + name + ".args"));
    std::string line, args;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            args += " " + line;
    return args;
}

// A --hashes file: the hash of each pass, and the "end HASH" of the last picture.
struct Hashes {
    int passes = 0;
    std::string last;
    std::string text;
    std::vector<std::string> ofPass;  // index pass - 1
};

Hashes readHashes(const std::string &path)
{
    Hashes h;
    h.text = readFile(path);
    std::istringstream in(h.text);
    std::string key, value;
    while (in >> key >> value) {
        if (key == "end") {
            h.last = value;
        } else {
            h.passes++;
            h.ofPass.push_back(value);
        }
    }
    return h;
}

class replays : public ScratchTest
{
protected:
    // Runs orbels-sim in a fresh folder `where` of the scratch directory;
    // returns its exit code, with stderr in `errors`.
    int sim(const std::string &where, const std::string &arguments, std::string *errors = nullptr)
    {
        std::string folder = directory + "/" + where;
        int code = runShell("mkdir -p '" + folder + "' && '" + std::string(ORBELS_SIM_PATH) + "' --dir '" + folder +
                            "' " + arguments + " 2> '" + folder + ".err' > /dev/null");
        if (errors)
            *errors = readFile(folder + ".err");
        return code;
    }
};

// One golden game per test, so CTest runs them side by side.
class golden : public replays, public ::testing::WithParamInterface<const char *>
{
};

INSTANTIATE_TEST_SUITE_P(replays, golden, ::testing::ValuesIn(GAMES),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             return name == "ten-minutes" ? std::string("ten_minutes") : name;
                         });

TEST_P(golden, EndsInItsStoredStateAndPicture)
{
    const char *name = GetParam();
    Expected expected = readExpected(name);
    ASSERT_GT(expected.passes, 0) << "no " << name << ".hash" << UPDATE_HINT;
    std::string errors;
    int code = sim(name,
                   "--replay '" + GOLDEN + name + ".orr' --hashes '" + directory + "/" + name + ".h' --dump " +
                       std::to_string(expected.passes) + ":'" + directory + "/" + name + ".json'",
                   &errors);
    EXPECT_EQ(code, expected.exitCode) << errors << UPDATE_HINT;
    Hashes hashes = readHashes(directory + "/" + std::string(name) + ".h");
    EXPECT_EQ(hashes.passes, expected.passes) << UPDATE_HINT;
    EXPECT_EQ(hashes.last, expected.lastPicture) << UPDATE_HINT;
    // Where the pictures part, if they do: the first checkpoint that differs.
    EXPECT_GT(expected.checkpoints.size(), 0u);
    int previous = 0;
    for (const auto &checkpoint : expected.checkpoints) {
        int pass = checkpoint.first;
        bool same = pass >= 1 && pass <= hashes.passes && hashes.ofPass[pass - 1] == checkpoint.second;
        if (!same) {
            ADD_FAILURE() << "the picture differs at pass " << pass << " (it was the same at pass " << previous << ")"
                          << UPDATE_HINT;
            break;
        }
        previous = pass;
    }
    std::string dump = readFile(directory + "/" + std::string(name) + ".json");
    EXPECT_FALSE(dump.empty());
    EXPECT_TRUE(dump == readFile(GOLDEN + name + ".dump.json"))
        << "the state after pass " << expected.passes << " differs from " << name << ".dump.json" << UPDATE_HINT;
}

// Every present tells the window which parts may have changed, and the
// window looks at nothing else: over each golden game (the menu, story
// screens, banners, the pause, deaths and explosions, background changes)
// every pixel that differs from the picture presented before must lie in
// what was named. Most presents must name something, or the check proves nothing.
TEST_P(golden, EveryPresentNamesAllThatChanged)
{
    const char *name = GetParam();
    std::string errors;
    std::string report = directory + "/" + name + ".changes";
    sim(name, "--replay '" + GOLDEN + name + ".orr' --check-changes '" + report + "'", &errors);
    std::istringstream in(readFile(report));
    std::map<std::string, long> found;
    std::string key;
    long value;
    while (in >> key >> value)
        found[key] = value;
    ASSERT_GT(found["presents"], 100) << errors;
    EXPECT_EQ(found["short"], 0) << "present " << found["first-short"] << " left out pixel (" << found["at-x"] << ", "
                                 << found["at-y"] << "), which changed";
    EXPECT_LT(found["whole"] * 10, found["presents"]) << "too few presents name what changed";
    EXPECT_GT(found["named"], 0);
}

TEST_P(golden, RecordedAgainReplaysToTheSamePictureAtEveryPass)
{
    const char *name = GetParam();
    std::string base = directory + "/" + name;
    std::string errors;
    int recorded =
        sim(std::string(name) + "-record", "--input '" + GOLDEN + name + ".script'" + readArgs(name) + " --record '" +
                                               base + ".orr' --hashes '" + base + ".recorded'");
    int replayed =
        sim(std::string(name) + "-replay", "--replay '" + base + ".orr' --hashes '" + base + ".replayed'", &errors);
    EXPECT_EQ(replayed, recorded) << errors;
    Hashes a = readHashes(base + ".recorded"), b = readHashes(base + ".replayed");
    EXPECT_GT(a.passes, 100);
    EXPECT_TRUE(a.text == b.text) << "pictures differ between the run and its replay";
    // The script still plays the golden game.
    EXPECT_EQ(a.last, readExpected(name).lastPicture) << UPDATE_HINT;
}

TEST_F(replays, ShotsDumpsAndBenchWorkInAReplay)
{
    std::string base = directory + "/pause";
    ASSERT_EQ(sim("record", "--input '" + GOLDEN + "pause.script'" + readArgs("pause") + " --record '" + base +
                                ".orr' --shot 300:'" + base + "-a.png' --dump 200:'" + base + "-a.json'"),
              0);
    std::string output = directory + "/bench.txt";
    std::string command = "mkdir -p '" + directory + "/bench' && '" + std::string(ORBELS_SIM_PATH) + "' --dir '" +
                          directory + "/bench' --replay '" + base + ".orr' --bench --shot 300:'" + base +
                          "-b.png' --dump 200:'" + base + "-b.json' > '" + output + "' 2>&1";
    ASSERT_EQ(runShell(command), 0) << readFile(output);
    std::string a = readFile(base + "-a.png"), b = readFile(base + "-b.png");
    EXPECT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == b) << "the shot of pass 300 differs";
    EXPECT_TRUE(readFile(base + "-a.json") == readFile(base + "-b.json")) << "the dump of pass 200 differs";
    EXPECT_NE(readFile(output).find("frames per second"), std::string::npos) << readFile(output);
}

TEST_F(replays, TenMinutesOfPlayRecordInUnder200Kilobytes)
{
    std::string recording = readFile(GOLDEN + "ten-minutes.orr");
    std::string dump = readFile(GOLDEN + "ten-minutes.dump.json");
    size_t at = dump.find("\"virtualTime\":");
    ASSERT_NE(at, std::string::npos);
    long minutes = atol(dump.c_str() + at + 14) / 60000;
    printf("a recording of %ld minutes of three players: %zu bytes\n", minutes, recording.size());
    EXPECT_GE(minutes, 9);
    EXPECT_LT(recording.size(), 200000u);
}

TEST_F(replays, TheSettingsFileTravelsWithTheRecording)
{
    // The menu game leaves changed settings behind (three players, other
    // controls, deathmatch, very easy); a game recorded with them replays
    // with them in a folder that has none, and a replay of a game recorded
    // without a settings file ignores the one it finds.
    ASSERT_EQ(sim("menu", "--replay '" + GOLDEN + "menu.orr'"), 0);
    std::string settings = readFile(directory + "/menu/Orbels.cfg");
    ASSERT_EQ(settings.size(), 14u);
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/with' '" + directory + "/stale' && cp '" + directory +
                       "/menu/Orbels.cfg' '" + directory + "/with/' && cp '" + directory + "/menu/Orbels.cfg' '" +
                       directory + "/stale/'"),
              0);
    std::string recording = directory + "/with.orr";
    ASSERT_EQ(sim("with", "--input '" + GOLDEN + "pause.script'" + readArgs("pause") + " --record '" + recording +
                              "' --hashes '" + directory + "/with.h'"),
              0);
    std::string errors;
    EXPECT_EQ(sim("fresh", "--replay '" + recording + "' --hashes '" + directory + "/fresh.h'", &errors), 0) << errors;
    Hashes recorded = readHashes(directory + "/with.h"), replayed = readHashes(directory + "/fresh.h");
    EXPECT_TRUE(recorded.text == replayed.text);
    EXPECT_NE(recorded.last, readExpected("pause").lastPicture) << "the settings made no difference";

    EXPECT_EQ(sim("stale", "--replay '" + GOLDEN + "pause.orr' --hashes '" + directory + "/stale.h'", &errors), 0)
        << errors;
    EXPECT_EQ(readHashes(directory + "/stale.h").last, readExpected("pause").lastPicture);
}

// The coop recording, decoded, for the edits below.
struct Decoded {
    ReplayData data;
    std::vector<ReplayEvent> events;
};

bool decode(const std::string &path, Decoded *out)
{
    std::string bytes = readFile(path);
    char error[256];
    if (!replayDecodeFile(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), &out->data, error,
                          sizeof error)) {
        ADD_FAILURE() << error;
        return false;
    }
    ReplayStreamState state = {};
    size_t pos = 0;
    ReplayEvent event;
    while (replayDecodeEvent(out->data.raw, out->data.rawSize, &pos, &state, &event))
        out->events.push_back(event);
    return true;
}

// Writes the events back as a recording file.
void encode(Decoded *d, const std::string &path)
{
    std::vector<uint8_t> raw(d->events.size() * REPLAY_MAX_EVENT);
    ReplayStreamState state = {};
    size_t n = 0;
    for (const ReplayEvent &e : d->events)
        n += replayEncodeEvent(&e, &state, raw.data() + n);
    ReplayData edited = d->data;
    edited.raw = raw.data();
    edited.rawSize = n;
    std::vector<uint8_t> file(n + (1 << 20));
    size_t length = replayBuildFile(&edited, file.data(), file.size());
    ASSERT_GT(length, 0u);
    writeBytes(path, file.data(), length);
}

// The 1-based frame in which event `index` happens.
int frameOf(const Decoded &d, size_t index)
{
    int frame = 1;
    for (size_t i = 0; i < index; i++)
        if (d.events[i].call == RCALL_END_FRAME)
            frame++;
    return frame;
}

TEST_F(replays, AnEditedRecordingStopsAtItsFirstDivergence)
{
    Decoded d;
    ASSERT_TRUE(decode(GOLDEN + "coop.orr", &d));
    // The first sleep of frame 300 asks for a millisecond more than the program will.
    size_t target = 0;
    for (size_t i = 0, frames = 0; i < d.events.size() && !target; i++) {
        if (d.events[i].call == RCALL_END_FRAME)
            frames++;
        else if (frames == 299 && d.events[i].call == RCALL_SLEEP_MS)
            target = i;
    }
    ASSERT_GT(target, 0u);
    long long ms = d.events[target].field[0];
    d.events[target].field[0] = ms + 1;
    encode(&d, directory + "/edited.orr");
    replayFreeData(&d.data);
    std::string errors;
    EXPECT_EQ(sim("edited", "--replay '" + directory + "/edited.orr'", &errors), 3);
    std::string expected = "replay diverged in frame 300 (call " + std::to_string(target + 1) +
                           "): the program asked for sleepMs(" + std::to_string(ms) + "), the recording has sleepMs(" +
                           std::to_string(ms + 1) + ")";
    EXPECT_NE(errors.find(expected), std::string::npos) << errors;
}

TEST_F(replays, AReplayWithOtherSoundsStopsAtTheFirstSound)
{
    // The sound files are the one input a recording does not carry: a game
    // that finds other ones plays other lengths, which the replay notices.
    Decoded d;
    ASSERT_TRUE(decode(GOLDEN + "coop.orr", &d));
    size_t firstPlay = 0;
    while (firstPlay < d.events.size() && d.events[firstPlay].call != RCALL_PLAY_VOICE)
        firstPlay++;
    ASSERT_LT(firstPlay, d.events.size());
    int frame = frameOf(d, firstPlay);
    replayFreeData(&d.data);
    std::string copy = "mkdir -p '" + directory + "/other/sounds' && for f in '" + ORBELS_BINARY_DIR +
                       "'/sounds/*.wav; do head -c -100 \"$f\" > '" + directory +
                       "/other/sounds/'$(basename \"$f\"); done";
    ASSERT_EQ(runShell(copy), 0);
    std::string errors;
    EXPECT_EQ(sim("other", "--replay '" + GOLDEN + "coop.orr'", &errors), 3);
    std::string expected = "replay diverged in frame " + std::to_string(frame) + " (call " +
                           std::to_string(firstPlay + 1) + "): the program asked for playVoice(";
    EXPECT_NE(errors.find(expected), std::string::npos) << errors;
}

TEST_F(replays, AnotherSeedIsADifferentGame)
{
    // The seed time is an answer like any other: a recording edited to give
    // another one makes another game, and the replay stops where it shows.
    Decoded d;
    ASSERT_TRUE(decode(GOLDEN + "deathmatch.orr", &d));
    bool edited = false;
    for (ReplayEvent &e : d.events) {
        if (e.call == RCALL_TIME_SECONDS && !edited) {
            e.field[0] += 1;
            edited = true;
        }
    }
    ASSERT_TRUE(edited);
    encode(&d, directory + "/seed.orr");
    replayFreeData(&d.data);
    std::string errors;
    EXPECT_EQ(sim("seed", "--replay '" + directory + "/seed.orr'", &errors), 3);
    EXPECT_NE(errors.find("replay diverged in frame "), std::string::npos) << errors;
}

// Recordings made by earlier builds, kept as they were written: this build must
// replay each to the pictures its own build showed (checked by their shots),
// with the settings its header carries.
TEST_F(replays, RecordingsOfEarlierBuildsReplayToTheirPictures)
{
    struct Case {
        const char *file;
        int format;
        int passes;
        const char *lastPicture;
    };
    const Case cases[] = {
        // Key and pad names, and the pacing that slept in steps.
        {"menu-names-polling-v2", 2, 528, "ceebec5937c53da5"},
        // The timed waits and the sleeps to a deadline under their first numbers.
        {"pause-timed-waits-v1", 1, 591, "d96c93212cd67858"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = GOLDEN + "older/" + c.file + ".orr";
        Decoded decoded;
        ASSERT_TRUE(decode(path, &decoded));
        EXPECT_EQ(decoded.data.formatVersion, c.format);
        EXPECT_EQ(decoded.data.settingsLength, 14u);
        // Edited and written again, it keeps the numbers of its time.
        const std::string bytes = readFile(path);
        std::vector<uint8_t> built(bytes.size() + 4096);
        size_t length = replayBuildFile(&decoded.data, built.data(), built.size());
        replayFreeData(&decoded.data);
        EXPECT_TRUE(std::string(built.begin(), built.begin() + length) == bytes) << "rebuilt otherwise";
        std::string errors;
        EXPECT_EQ(sim(c.file, "--replay '" + path + "' --hashes '" + directory + "/" + c.file + ".h'", &errors), 0)
            << errors;
        Hashes hashes = readHashes(directory + "/" + c.file + ".h");
        EXPECT_EQ(hashes.passes, c.passes);
        EXPECT_EQ(hashes.last, c.lastPicture);
    }
}

TEST_F(replays, ABadRecordingIsRefusedBeforeTheGameStarts)
{
    std::string bytes = readFile(GOLDEN + "menu.orr");
    writeBytes(directory + "/cut.orr", bytes.data(), bytes.size() / 2);
    std::string errors;
    EXPECT_EQ(sim("cut", "--replay '" + directory + "/cut.orr' --hashes '" + directory + "/cut.h'", &errors), 3);
    EXPECT_NE(errors.find("is refused: truncated"), std::string::npos) << errors;
    EXPECT_TRUE(readFile(directory + "/cut.h").empty()) << "the game ran";
    EXPECT_EQ(sim("both", "--replay '" + GOLDEN + "menu.orr' --seed 4", &errors), 2);
}

}  // namespace
