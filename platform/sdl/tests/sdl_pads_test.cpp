// The SDL backend's pads against SDL's virtual joysticks: what a mapped pad
// and a raw joystick read as, the user's mappings, and the ids pads take and
// leave as they are plugged in and pulled out.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/sdl/sdl_pads.h"
#include "platform/sdl/tests/virtual_pads.h"

namespace {

TEST_F(Pads, AMappedPadSteersWithStickAndDpadAndPressesWithFaceButtonsAndTriggers)
{
    ASSERT_TRUE(sdlPadsStart());
    SDL_JoystickID instance = attachController("Test Pad");
    ASSERT_EQ(plugs(), std::vector<Plug>({{0, true}}));
    SDL_Joystick *pad = SDL_JoystickFromInstanceID(instance);
    ASSERT_NE(pad, nullptr);

    struct Case {
        const char *what;
        int leftX, leftY;
        std::vector<int> buttons;       // SDL_CONTROLLER_BUTTON_*
        int leftTrigger, rightTrigger;  // the virtual pad's raw axes: SDL maps -32768..32767 to 0..32767
        uint32_t x, y, pressed;
    };
    const Case cases[] = {
        {"at rest", 0, 0, {}, -32768, -32768, 0x8000, 0x8000, 0},
        {"stick full left and up", -32768, -32768, {}, -32768, -32768, 0, 0, 0},
        {"stick full right and down", 32767, 32767, {}, -32768, -32768, 65535, 65535, 0},
        {"d-pad right", 0, 0, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, -32768, -32768, 65535, 0x8000, 0},
        {"d-pad up-left",
         0,
         0,
         {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
         -32768,
         -32768,
         0,
         0,
         0},
        {"d-pad wins over the stick on its axis",
         -32768,
         32767,
         {SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
         -32768,
         -32768,
         65535,
         65535,
         0},
        {"A, B, X and Y",
         0,
         0,
         {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y},
         -32768,
         -32768,
         0x8000,
         0x8000,
         0x0F},
        {"the triggers past half way", 0, 0, {}, 32767, 1000, 0x8000, 0x8000, 0x30},
        {"a trigger pressed half way is no button", 0, 0, {}, 0, -16384, 0x8000, 0x8000, 0},
        {"shoulders, start and back are no joystick button",
         0,
         0,
         {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_START,
          SDL_CONTROLLER_BUTTON_BACK},
         -32768,
         -32768,
         0x8000,
         0x8000,
         0},
    };
    for (const Case &c : cases) {
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; b++)
            SDL_JoystickSetVirtualButton(pad, b, 0);
        for (int b : c.buttons)
            SDL_JoystickSetVirtualButton(pad, b, 1);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, Sint16(c.leftX));
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, Sint16(c.leftY));
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, Sint16(c.leftTrigger));
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Sint16(c.rightTrigger));
        PlatformJoystick reading = read(0);
        EXPECT_EQ(reading.x, c.x) << c.what;
        EXPECT_EQ(reading.y, c.y) << c.what;
        EXPECT_EQ(reading.buttons, c.pressed) << c.what;
    }
    int code;
    EXPECT_EQ(status(0, &code), "Test Pad");
    EXPECT_EQ(code, JOYSTICK_PRESENT);
}

TEST_F(Pads, AJoystickWithoutAMappingReadsItsFirstTwoAxesAndAnyButton)
{
    ASSERT_TRUE(sdlPadsStart());
    SDL_JoystickID instance = attachRaw();
    ASSERT_EQ(plugs(), std::vector<Plug>({{0, true}}));
    SDL_Joystick *stick = SDL_JoystickFromInstanceID(instance);
    ASSERT_NE(stick, nullptr);
    SDL_JoystickSetVirtualAxis(stick, 0, -32768);
    SDL_JoystickSetVirtualAxis(stick, 1, 32767);
    SDL_JoystickSetVirtualAxis(stick, 2, -32768);
    SDL_JoystickSetVirtualButton(stick, 7, 1);
    PlatformJoystick reading = read(0);
    EXPECT_EQ(reading.x, 0u);
    EXPECT_EQ(reading.y, 65535u);
    EXPECT_EQ(reading.buttons, 1u << 7);
}

TEST_F(Pads, TheUsersMappingsFileMapsAPadAndTheEnvironmentWinsOverIt)
{
    SDL_JoystickID instance = attachRaw();
    const std::string guid = mappingGuid(0);
    std::string orbels = folder + "/orbels";
    ASSERT_EQ(mkdir(orbels.c_str(), 0700), 0);
    char path[4096];
    ASSERT_TRUE(sdlPadsMappingsPath(path, sizeof path));
    EXPECT_EQ(std::string(path), orbels + "/gamecontrollerdb.txt");
    FILE *file = fopen(path, "w");
    ASSERT_NE(file, nullptr);
    fprintf(file, "# a mapping of our own\n%s,File Pad,a:b7,leftx:a2,lefty:a3,platform:Linux,\n", guid.c_str());
    fclose(file);

    // Mapped by the file: axis 2 steers across, button 7 is A.
    ASSERT_TRUE(sdlPadsStart());
    EXPECT_TRUE(plugs().empty()) << "a pad there at the start has its id already";
    int code;
    EXPECT_EQ(status(0, &code), "File Pad");
    SDL_Joystick *stick = SDL_JoystickFromInstanceID(instance);
    SDL_JoystickSetVirtualAxis(stick, 2, -32768);
    SDL_JoystickSetVirtualButton(stick, 7, 1);
    PlatformJoystick reading = read(0);
    EXPECT_EQ(reading.x, 0u);
    EXPECT_EQ(reading.y, 0x8000u);
    EXPECT_EQ(reading.buttons, 1u);
    sdlPadsStop();

    std::string mapping = guid + ",Variable Pad,a:b6,leftx:a3,lefty:a2,platform:Linux,";
    setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
    ASSERT_TRUE(sdlPadsStart());
    EXPECT_EQ(status(0, &code), "Variable Pad");
}

// A mappings file at `at` opened for writing with `line` in it first; null when it cannot be made.
FILE *startMappings(const char *at, const std::string &line)
{
    FILE *file = fopen(at, "w");
    if (file)
        fputs(line.c_str(), file);
    return file;
}

// Whatever stands where a mappings file goes (ours in the configuration
// folder, or the one SDL_GAMECONTROLLERCONFIG_FILE names), the pads start: a
// FIFO would block the open for good (the alarm ends the test instead of
// letting it hang), a device would be read without end, and a file past the
// limits is refused whole, mapping and all.
TEST_F(Pads, ThePadsStartWhateverStandsInAMappingsFilesPlace)
{
    SDL_JoystickID instance = attachRaw();
    const std::string mapping = mappingGuid(0) + ",File Pad,a:b7,leftx:a2,lefty:a3,platform:Linux,\n";
    ASSERT_EQ(mkdir((folder + "/orbels").c_str(), 0700), 0);
    char ours[4096];
    ASSERT_TRUE(sdlPadsMappingsPath(ours, sizeof ours));
    const std::string named = folder + "/named.txt";

    struct Case {
        const char *what;
        bool (*make)(const char *path, const std::string &mapping);
    };
    const Case cases[] = {
        {"a FIFO", [](const char *at, const std::string &) { return mkfifo(at, 0600) == 0; }},
        {"a folder", [](const char *at, const std::string &) { return mkdir(at, 0700) == 0; }},
        {"a link to /dev/zero", [](const char *at, const std::string &) { return symlink("/dev/zero", at) == 0; }},
        {"a mapping followed by 16 MB of nothing",
         [](const char *at, const std::string &line) {
             FILE *file = startMappings(at, line);
             return file && fclose(file) == 0 && truncate(at, 16 << 20) == 0;
         }},
        // Each line a pad of its own: SDL would take a second or more over them.
        {"a mapping among 10,001",
         [](const char *at, const std::string &line) {
             FILE *file = startMappings(at, line);
             if (!file)
                 return false;
             for (int k = 0; k < 10000; k++)
                 fprintf(file, "03000000%08x0000000000000000,Pad %d,a:b0,platform:Linux,\n", k + 1, k);
             return fclose(file) == 0;
         }},
    };
    for (const char *path : {(const char *)ours, named.c_str()}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + path);
            std::string command = std::string("rm -rf '") + path + "'";
            ASSERT_EQ(std::system(command.c_str()), 0);
            ASSERT_TRUE(c.make(path, mapping));
            setenv("SDL_GAMECONTROLLERCONFIG_FILE", named.c_str(), 1);
            alarm(20);
            ASSERT_TRUE(sdlPadsStart());
            alarm(0);
            int code;
            EXPECT_NE(status(0, &code), "File Pad");
            SDL_Joystick *stick = SDL_JoystickFromInstanceID(instance);
            SDL_JoystickSetVirtualAxis(stick, 0, -32768);
            EXPECT_EQ(read(0).x, 0u) << "read as the raw joystick it is";
            sdlPadsStop();
            ASSERT_EQ(std::system(command.c_str()), 0);
        }
    }

    // A good file the variable names still maps the pad, at every start.
    FILE *file = fopen(named.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fputs(mapping.c_str(), file);
    fclose(file);
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(sdlPadsStart());
        int code;
        EXPECT_EQ(status(0, &code), "File Pad");
        sdlPadsStop();
    }
}

// What the pads' start writes to the standard error, kept in a file meanwhile.
std::string startSaying()
{
    std::fflush(stderr);
    FILE *kept = std::tmpfile();
    if (!kept)
        return "(no temporary file)";
    const int saved = dup(2);
    dup2(fileno(kept), 2);
    EXPECT_TRUE(sdlPadsStart());
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string said;
    std::rewind(kept);
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, kept)) > 0)
        said.append(buffer, n);
    std::fclose(kept);
    return said;
}

// A file with nothing to map is no problem to report; one that cannot be read is.
TEST_F(Pads, AMappingsFileIsComplainedOfOnlyWhenItCannotBeRead)
{
    ASSERT_EQ(mkdir((folder + "/orbels").c_str(), 0700), 0);
    char path[4096];
    ASSERT_TRUE(sdlPadsMappingsPath(path, sizeof path));
    struct Case {
        const char *what;
        const char *text;  // null: a folder stands there
        bool complained;
    };
    const Case cases[] = {
        {"an empty file", "", false},
        {"comments and blank lines", "# none yet\n\n\r\n", false},
        {"a folder", nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string command = std::string("rm -rf '") + path + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        if (c.text) {
            FILE *file = fopen(path, "w");
            ASSERT_NE(file, nullptr);
            fputs(c.text, file);
            fclose(file);
        } else {
            ASSERT_EQ(mkdir(path, 0700), 0);
        }
        const std::string said = startSaying();
        EXPECT_EQ(!said.empty(), c.complained) << said;
        sdlPadsStop();
    }
}

TEST_F(Pads, PadsTakeTheFirstFreeIdAndLeaveItWhenPulledOut)
{
    SDL_JoystickID first = attachController("First");
    ASSERT_TRUE(sdlPadsStart());
    EXPECT_EQ(sdlPadsStartCount(), 1);
    EXPECT_TRUE(plugs().empty());

    SDL_JoystickID second = attachController("Second");
    EXPECT_EQ(plugs(), std::vector<Plug>({{1, true}}));
    detach(first);
    EXPECT_EQ(plugs(), std::vector<Plug>({{0, false}}));
    PlatformJoystick reading;
    EXPECT_FALSE(sdlPadsRead(0, &reading));
    int code;
    EXPECT_EQ(status(0, &code), "");
    EXPECT_EQ(code, JOYSTICK_ABSENT);
    EXPECT_EQ(status(1, &code), "Second") << "the other pad keeps its place";

    SDL_JoystickID third = attachController("Third");
    attachController("Fourth");
    EXPECT_EQ(plugs(), std::vector<Plug>({{0, true}, {2, true}}));
    EXPECT_EQ(status(0, &code), "Third");
    EXPECT_EQ(status(2, &code), "Fourth");
    detach(second);
    detach(third);
    EXPECT_EQ(plugs(), std::vector<Plug>({{1, false}, {0, false}}));
    EXPECT_EQ(status(3, &code), "");
    EXPECT_EQ(code, JOYSTICK_ABSENT);
}

// Pads plugged in and pulled out between two reads of the devices: when the
// game has heard of every change, each pad still there has an id of its own,
// and the ids it heard of are those pads. SDL renumbers the arrivals it has
// queued when a pad goes, and may drop one for a pad that is there.
TEST_F(Pads, EveryPadThereHasAnIdWhateverCameAndWentBetweenTwoReads)
{
    struct Case {
        const char *what;
        int before;        // pads there, with their ids, before
        const char *then;  // '+' one plugged in; a digit: the pad at that place in SDL's list pulled out
    };
    const Case cases[] = {
        {"one plugged in", 0, "+"},
        {"one plugged in as two are pulled out", 2, "+10"},
        {"one pulled out, one plugged in, one pulled out", 2, "1+0"},
        {"the same with four there", 4, "2+0"},
        {"two plugged in as three of five are pulled out, one waiting", 5, "+4+120"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int named = 0;
        auto plugIn = [&] {
            const std::string name = "Pad " + std::to_string(++named);
            attachController(name.c_str());
        };
        for (int n = 0; n < c.before; n++)
            plugIn();
        ASSERT_TRUE(sdlPadsStart());
        EXPECT_TRUE(plugs().empty());
        std::vector<bool> heard(SDL_PAD_SLOTS, false);
        for (int id = 0; id < c.before; id++)
            heard[id] = true;
        for (const char *step = c.then; *step; step++) {
            if (*step == '+')
                plugIn();
            else
                ASSERT_EQ(SDL_JoystickDetachVirtual(*step - '0'), 0) << SDL_GetError();
        }
        for (const Plug &plug : plugs()) {
            EXPECT_NE(heard[plug.id], plug.added) << plug;
            heard[plug.id] = plug.added;
        }
        std::vector<std::string> there, withIds;
        for (int index = 0; index < SDL_NumJoysticks(); index++)
            there.push_back(SDL_JoystickNameForIndex(index));
        for (int id = 0; id < SDL_PAD_SLOTS; id++) {
            int code;
            const std::string name = status(id, &code);
            EXPECT_EQ(code == JOYSTICK_PRESENT, heard[id]) << "id " << id;
            if (code == JOYSTICK_PRESENT)
                withIds.push_back(name);
        }
        std::sort(there.begin(), there.end());
        std::sort(withIds.begin(), withIds.end());
        EXPECT_EQ(withIds, there);
        sdlPadsStop();
        while (SDL_NumJoysticks() > 0)
            SDL_JoystickDetachVirtual(0);
    }
}

// Past the four ids the game reads a pad waits; when a pad leaves one of
// those, the pad that has waited longest takes it, and no other pad moves.
TEST_F(Pads, APadWaitingPastTheIdsTheGameReadsTakesTheOneAPadLeaves)
{
    ASSERT_TRUE(sdlPadsStart());
    SDL_JoystickID pad[8];
    const char *const names[8] = {"", "Pad 1", "Pad 2", "Pad 3", "Pad 4", "Pad 5", "Pad 6", "Pad 7"};
    for (int n = 1; n <= 6; n++)
        pad[n] = attachController(names[n]);
    EXPECT_EQ(plugs(), std::vector<Plug>({{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}}));

    // The fifth leaves id 4 for the first's; the game's four are taken again.
    detach(pad[1]);
    EXPECT_EQ(plugs(), std::vector<Plug>({{0, false}, {4, false}, {0, true}}));
    SDL_JoystickSetVirtualAxis(SDL_JoystickFromInstanceID(pad[5]), SDL_CONTROLLER_AXIS_LEFTX, -32768);
    EXPECT_EQ(read(0).x, 0u) << "id 0 reads the fifth pad";
    PlatformJoystick reading;
    EXPECT_FALSE(sdlPadsRead(4, &reading));
    int code;
    const char *const afterFirst[6] = {"Pad 5", "Pad 2", "Pad 3", "Pad 4", "", "Pad 6"};
    for (int id = 0; id < 6; id++)
        EXPECT_EQ(status(id, &code), afterFirst[id]) << "id " << id;

    // A pad plugged in now takes the first free id, past the game's four; the
    // sixth has waited longer, so it is the one that moves when the second goes.
    pad[7] = attachController(names[7]);
    EXPECT_EQ(plugs(), std::vector<Plug>({{4, true}}));
    detach(pad[2]);
    EXPECT_EQ(plugs(), std::vector<Plug>({{1, false}, {5, false}, {1, true}}));
    EXPECT_EQ(status(1, &code), "Pad 6");
    EXPECT_EQ(status(4, &code), "Pad 7");

    // A waiting pad pulled out, or one pulled out with none waiting, moves nothing.
    detach(pad[7]);
    EXPECT_EQ(plugs(), std::vector<Plug>({{4, false}}));
    detach(pad[3]);
    EXPECT_EQ(plugs(), std::vector<Plug>({{2, false}}));

    // Plugged in again, a pad takes the first free id as ever.
    attachController(names[1]);
    EXPECT_EQ(plugs(), std::vector<Plug>({{2, true}}));
    const char *const atEnd[4] = {"Pad 5", "Pad 6", "Pad 1", "Pad 4"};
    for (int id = 0; id < 4; id++)
        EXPECT_EQ(status(id, &code), atEnd[id]) << "id " << id;
}

}  // namespace
