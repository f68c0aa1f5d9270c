// End to end through orbels-sim: a cooperative game started from the title
// screen passes the briefing and the "SECTOR 1" banner into play, and Esc
// brings the menu back; the scripts live in tests/flow/scripts.
#include <gtest/gtest.h>

#include "tests/support/scratch.h"
#include "services/game_state.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct DumpState {
    bool read;
    int frame;
    long virtualTime;
    int appMode;
    int level;
    int objectCount;
    int shipCount;
    int ballCount;
    int menuSelected;
};

long valueOf(const std::string &json, const std::string &key)
{
    std::string pattern = "\"" + key + "\": ";
    size_t at = json.find(pattern);
    if (at == std::string::npos)
        return -999999;
    return std::strtol(json.c_str() + at + pattern.size(), nullptr, 10);
}

class FlowSim : public ScratchTest
{
protected:
    int sim(const std::string &arguments)
    {
        return runShell("cd '" + directory + "' && '" + ORBELS_SIM_PATH + "' --dir . " + arguments +
                        " > output.txt 2>&1");
    }

    DumpState dump(int pass) const
    {
        std::string json = read("pass" + std::to_string(pass) + ".json");
        DumpState d = {};
        d.read = !json.empty();
        d.frame = int(valueOf(json, "frame"));
        d.virtualTime = valueOf(json, "virtualTime");
        d.appMode = int(valueOf(json, "appMode"));
        d.level = int(valueOf(json, "level"));
        d.objectCount = int(valueOf(json, "objectCount"));
        d.shipCount = int(valueOf(json, "shipCount"));
        d.ballCount = int(valueOf(json, "ballCount"));
        d.menuSelected = int(valueOf(json, "menuSelected"));
        return d;
    }

    // Dumps every `step` passes up to `last`.
    static std::string dumpsEvery(int step, int last)
    {
        std::string options;
        for (int pass = step; pass <= last; pass += step)
            options += " --dump " + std::to_string(pass) + ":pass" + std::to_string(pass) + ".json";
        return options;
    }

    static std::string script(const char *name)
    {
        return std::string(ORBELS_SOURCE_DIR) + "/tests/flow/scripts/" + name;
    }
};

TEST_F(FlowSim, StartFromTheMenuThroughBriefingAndBannerThenEscBack)
{
    std::string shots = " --shot-at 500:title.png --shot-at 2000:briefing.png"
                        " --shot-at 3200:banner.png --shot-at 5000:play.png"
                        " --shot-at 7000:menu.png";
    ASSERT_EQ(
        sim("--seed 5 --frames 150 --input '" + script("start_and_escape.txt") + "'" + dumpsEvery(5, 150) + shots), 0)
        << read("output.txt");

    int titleFrames = 0, playFrames = 0, menuAgainFrames = 0;
    long lastTime = -1;
    for (int pass = 5; pass <= 150; pass += 5) {
        DumpState d = dump(pass);
        ASSERT_TRUE(d.read) << "no dump at pass " << pass;
        SCOPED_TRACE(testing::Message() << "pass " << pass << " at " << d.virtualTime << " ms");
        EXPECT_GT(d.virtualTime, lastTime);
        lastTime = d.virtualTime;
        if (d.virtualTime < 1000) {
            // The title screen: demonstration creatures only, no ships.
            EXPECT_EQ(d.appMode, 1);
            EXPECT_EQ(d.shipCount, 0);
            EXPECT_EQ(d.menuSelected, 0);
            titleFrames++;
        } else if (d.virtualTime > 1200 && d.virtualTime < 2500) {
            ADD_FAILURE() << "the frame loop ran while the briefing waited";
        } else if (d.virtualTime > 3500 + 40 && d.virtualTime < 6000) {
            // Sector 1 in play: one ship and the three balls it began with.
            EXPECT_EQ(d.appMode, 3);
            EXPECT_EQ(d.level, 0);
            EXPECT_EQ(d.objectCount, 4);
            EXPECT_EQ(d.shipCount, 1);
            playFrames++;
        } else if (d.virtualTime > 6100) {
            EXPECT_EQ(d.appMode, 1);
            menuAgainFrames++;
        }
    }
    EXPECT_GT(titleFrames, 0);
    EXPECT_GT(playFrames, 30 / 5);
    EXPECT_GT(menuAgainFrames, 0);

    // Five different pictures: title, briefing, banner, play, menu.
    const char *const names[] = {"title.png", "briefing.png", "banner.png", "play.png", "menu.png"};
    std::string pictures[5];
    for (int i = 0; i < 5; i++) {
        pictures[i] = read(names[i]);
        ASSERT_GT(pictures[i].size(), 100u) << names[i];
        for (int j = 0; j < i; j++)
            EXPECT_TRUE(pictures[i] != pictures[j]) << names[i] << " and " << names[j] << " are the same";
    }
}

// A recorded game that clears sector 1 by steering the three balls into the
// walls, earns the life bonus, plays into sector 2 and leaves with Esc. The
// input was found by trying key sequences against the game's physics; when
// the physics changes on purpose, record a new one (the script says how it
// is laid out).
TEST_F(FlowSim, RecordedGameClearsSectorOneAndReturnsToTheMenu)
{
    ASSERT_EQ(sim("--seed 5 --frames 400 --input '" + script("clear_sector_one.txt") + "'" + dumpsEvery(5, 400) +
                  " --shot-at 11000:countdown.png --shot-at 12200:banner2.png"),
              0)
        << read("output.txt");

    int clearedAt = 0, sectorTwoAt = 0, menuAt = 0;
    long scoreBefore = -1, scoreAfter = -1;
    for (int pass = 5; pass <= 400; pass += 5) {
        DumpState d = dump(pass);
        ASSERT_TRUE(d.read) << "no dump at pass " << pass;
        std::string json = read("pass" + std::to_string(pass) + ".json");
        long countdown = valueOf(json, "endCountdown");
        long score = valueOf(json, "score");  // the first slot's: player 1
        if (d.appMode == 3 && d.level == 0 && d.ballCount == 0 && countdown > 0 && !clearedAt) {
            clearedAt = pass;
            scoreBefore = score;
            EXPECT_EQ(valueOf(json, "endAction"), 3);
            EXPECT_EQ(d.shipCount, 1);
        }
        if (d.appMode == 3 && d.level == 1 && !sectorTwoAt) {
            sectorTwoAt = pass;
            scoreAfter = score;
            EXPECT_EQ(d.objectCount, 4);
            EXPECT_EQ(d.ballCount, 3);
            EXPECT_EQ(countdown, 0);
        }
        if (d.appMode == 1 && sectorTwoAt && !menuAt) {
            menuAt = pass;
            EXPECT_GT(d.virtualTime, 14000);
            EXPECT_EQ(d.level, 1);
        }
    }
    ASSERT_GT(clearedAt, 0) << "sector 1 was not cleared: has the physics changed? record a new game";
    ASSERT_GT(sectorTwoAt, clearedAt);
    // Fifty frames of countdown (ten dumps), then the set-up with its one-second banner.
    EXPECT_GE(sectorTwoAt - clearedAt, 50);
    EXPECT_LE(sectorTwoAt - clearedAt, 60);
    EXPECT_EQ(scoreAfter - scoreBefore, 5 * 20) << "five lives left, twenty points each";
    EXPECT_GT(menuAt, sectorTwoAt);
    EXPECT_GT(read("countdown.png").size(), 100u);
    EXPECT_GT(read("banner2.png").size(), 100u);
}

// Flying into the bottom wall until no life is left: the game-over countdown,
// the "GAME OVER" screen that waits for a key, then the menu with the last
// level's creatures still moving.
TEST_F(FlowSim, LostGameShowsGameOverThenTheMenu)
{
    ASSERT_EQ(sim("--seed 5 --frames 700 --input '" + script("lose_sector_one.txt") + "'" + dumpsEvery(10, 700) +
                  " --shot-at 31000:gameover.png"),
              0)
        << read("output.txt");

    int overAt = 0, menuAt = 0;
    for (int pass = 10; pass <= 700; pass += 10) {
        DumpState d = dump(pass);
        ASSERT_TRUE(d.read) << "no dump at pass " << pass;
        std::string json = read("pass" + std::to_string(pass) + ".json");
        if (d.appMode == 3 && valueOf(json, "endAction") == 4 && valueOf(json, "endCountdown") > 0 && !overAt) {
            overAt = pass;
            EXPECT_EQ(d.shipCount, 0);
            EXPECT_LT(d.virtualTime, 30000) << "five lives should not last that long";
        }
        if (overAt && d.appMode == 1 && !menuAt) {
            menuAt = pass;
            // The screen waited for the key pressed at 32 s.
            EXPECT_GT(d.virtualTime, 32000);
            EXPECT_EQ(d.level, 0);
            EXPECT_GT(d.objectCount, 0);
        }
    }
    ASSERT_GT(overAt, 0);
    EXPECT_GT(menuAt, overAt);
    EXPECT_GT(read("gameover.png").size(), 100u);
}

}  // namespace
