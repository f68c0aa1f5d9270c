// Faults the soak and the hunts around it found, each shown end to end
// through orbels-sim with the shortest script that shows it.
#include <gtest/gtest.h>

#include "tests/support/scratch.h"

#include <cstdlib>
#include <string>

#include "soak_json.h"
#include "services/game_state.h"

namespace {

class faults : public ScratchTest
{
protected:
    // Runs the script in a fresh folder `name`; returns the exit code.
    int run(const std::string &name, const std::string &script, const std::string &options)
    {
        std::string folder = directory + "/" + name;
        EXPECT_EQ(runShell("mkdir -p '" + folder + "'"), 0);
        writeFile(folder + "/script.txt", script);
        return runShell("cd '" + folder + "' && '" ORBELS_SIM_PATH "' --dir . --input script.txt " + options +
                        " > output.txt 2>&1");
    }

    // The dump `file` of folder `name`; kind NUL when it was not written.
    JsonValue dump(const std::string &name, const std::string &file)
    {
        std::string text = read(name + "/" + file);
        JsonValue value;
        std::string error;
        if (!text.empty()) {
            EXPECT_TRUE(parseJson(text, &value, &error)) << error;
        }
        return value;
    }
};

// Lines that move the main page's highlight down `n` entries, from `t` on.
std::string downs(int n, int t)
{
    std::string lines;
    for (int i = 0; i < n; i++, t += 150)
        lines += std::to_string(t) + " key down down\n" + std::to_string(t + 90) + " key up down\n";
    return lines;
}

// The window losing the keyboard lets go of every held key and the button,
// so that none stays stuck; the menu must not take that for the player
// releasing Enter or the button, which runs the highlighted entry.
TEST_F(faults, LosingTheFocusRunsNoMenuEntry)
{
    // Enter held on QUIT while the window loses the focus: the program goes on.
    std::string quit = downs(8, 500) + "2000 key down enter\n2200 focus lost\n4000 focus gained\n";
    EXPECT_EQ(run("quit", quit, "--frames 200 --dump 200:end.json"), 0);
    JsonValue end = dump("quit", "end.json");
    ASSERT_EQ(end.kind, JsonValue::OBJECT) << "the program ended when the window lost the focus";
    EXPECT_EQ(end["menu"]["menuSelected"].integer(), 8);

    // The button held on START GAME: no game starts.
    std::string start = "1000 button down\n1200 focus lost\n3000 focus gained\n";
    EXPECT_EQ(run("start", start, "--frames 150 --dump 150:end.json"), 0);
    end = dump("start", "end.json");
    ASSERT_EQ(end.kind, JsonValue::OBJECT) << "the run stopped before pass 150";
    EXPECT_EQ(end["appMode"].integer(), 1) << "a game started without Enter or the button let go";

    // A real release after the focus came back runs the entry as ever.
    std::string again =
        start + "3100 button up\n3300 button down\n3400 button up\n4200 key down space\n4300 key up space\n";
    EXPECT_EQ(run("again", again, "--frames 200 --dump 200:end.json"), 0);
    end = dump("again", "end.json");
    ASSERT_EQ(end.kind, JsonValue::OBJECT);
    EXPECT_EQ(end["appMode"].integer(), 3);
}

// A report from a run in a window: "GAME OVER" two seconds into sector 1
// with five lives on the panel, after a click had started the game. That is
// what a level set-up that cannot place the ship gives (no briefing, no
// banner, a ship slot never made live), as it did while the object table was
// still a stub. A click that starts the game, and the button then held
// through the briefing, must give a sector 1 with its ship in play.
TEST_F(faults, AClickStartsSectorOneWithItsShip)
{
    std::string script = "500 mouse 320 210\n1000 button down\n1100 button up\n"
                         "1500 button down\n4000 button up\n";
    EXPECT_EQ(run("click", script, "--frames 200 --dump 40:early.json --dump 200:end.json"), 0);
    for (const char *file : {"early.json", "end.json"}) {
        JsonValue d = dump("click", file);
        ASSERT_EQ(d.kind, JsonValue::OBJECT) << file;
        EXPECT_EQ(d["appMode"].integer(), 3) << file;
        EXPECT_EQ(d["level"].integer(), 0) << file;
        EXPECT_EQ(d["counters"]["shipCount"].integer(), 1) << file;
        EXPECT_EQ(d["endCountdown"].integer(), 0) << file << ": an end of the game is on its way";
        const JsonValue &ship = d["objects"].items.at(0);
        EXPECT_EQ(ship["live"].integer(), ship["lives"].integer()) << file;
    }
}

}  // namespace
