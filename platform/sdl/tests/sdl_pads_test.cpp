// The SDL backend's pads against SDL's virtual joysticks: what a mapped pad
// and a raw joystick read as, the user's mappings, the ids pads take and leave
// as they are plugged in and pulled out, and the game steering a ship with one.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/frame_loop.h"
#include "flow/menu.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_pads.h"
#include "services/controls.h"
#include "services/game_state.h"
#include "services/settings.h"
#include "services/window.h"
#include "world/objects.h"
#include "world/ships.h"

namespace {

struct Plug {
    int id;
    bool added;
    bool operator==(const Plug &other) const { return id == other.id && added == other.added; }
};

std::ostream &operator<<(std::ostream &out, const Plug &plug)
{
    return out << (plug.added ? "added " : "removed ") << plug.id;
}

// Each test starts SDL afresh, with a configuration folder of its own and no
// mappings from the environment.
class Pads : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orbels-pads-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        unsetenv("SDL_GAMECONTROLLERCONFIG");
        sdlPadsPrepare();
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }

    void TearDown() override
    {
        sdlPadsStop();
        while (SDL_NumJoysticks() > 0)
            SDL_JoystickDetachVirtual(0);
        SDL_Quit();
        unsetenv("SDL_GAMECONTROLLERCONFIG");
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // A pad with every control of a game controller, as SDL numbers them.
    SDL_JoystickID attachController(const char *name)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        return SDL_JoystickGetDeviceInstanceID(index);
    }

    // A joystick SDL has no mapping for: four axes, eight buttons.
    SDL_JoystickID attachRaw()
    {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 8, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        return SDL_JoystickGetDeviceInstanceID(index);
    }

    void detach(SDL_JoystickID instance)
    {
        for (int index = 0; index < SDL_NumJoysticks(); index++) {
            if (SDL_JoystickGetDeviceInstanceID(index) == instance) {
                ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
                return;
            }
        }
        ADD_FAILURE() << "no virtual joystick " << instance;
    }

    // The comings and goings SDL has queued, as the backend turns them into ids.
    std::vector<Plug> plugs()
    {
        sdlPadsUpdate();
        std::vector<Plug> seen;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            Plug plug;
            if (sdlPadsDeviceEvent(&event, &plug.id, &plug.added))
                seen.push_back(plug);
        }
        return seen;
    }

    PlatformJoystick read(int id)
    {
        sdlPadsUpdate();
        PlatformJoystick reading = {1, 2, 3};
        EXPECT_TRUE(sdlPadsRead(id, &reading)) << "pad " << id;
        return reading;
    }

    std::string status(int id, int *code)
    {
        char name[64];
        *code = sdlPadsStatus(id, name, sizeof name);
        return name;
    }

    std::string folder;
};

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
        std::vector<int> buttons;   // SDL_CONTROLLER_BUTTON_*
        int leftTrigger, rightTrigger;   // the virtual pad's raw axes: SDL maps -32768..32767 to 0..32767
        uint32_t x, y, pressed;
    };
    const Case cases[] = {
        {"at rest", 0, 0, {}, -32768, -32768, 0x8000, 0x8000, 0},
        {"stick full left and up", -32768, -32768, {}, -32768, -32768, 0, 0, 0},
        {"stick full right and down", 32767, 32767, {}, -32768, -32768, 65535, 65535, 0},
        {"d-pad right", 0, 0, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, -32768, -32768, 65535, 0x8000, 0},
        {"d-pad up-left", 0, 0, {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_LEFT}, -32768,
         -32768, 0, 0, 0},
        {"d-pad wins over the stick on its axis", -32768, 32767, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, -32768,
         -32768, 65535, 65535, 0},
        {"A, B, X and Y", 0, 0,
         {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y},
         -32768, -32768, 0x8000, 0x8000, 0x0F},
        {"the triggers past half way", 0, 0, {}, 32767, 1000, 0x8000, 0x8000, 0x30},
        {"a trigger pressed half way is no button", 0, 0, {}, 0, -16384, 0x8000, 0x8000, 0},
        {"shoulders, start and back are no joystick button", 0, 0,
         {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_START,
          SDL_CONTROLLER_BUTTON_BACK},
         -32768, -32768, 0x8000, 0x8000, 0},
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
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(0), guid, sizeof guid);
    // Without the name's checksum, as the community's mapping files write them.
    for (int i = 4; i < 8; i++)
        guid[i] = '0';
    std::string orbels = folder + "/orbels";
    ASSERT_EQ(mkdir(orbels.c_str(), 0700), 0);
    char path[4096];
    ASSERT_TRUE(sdlPadsMappingsPath(path, sizeof path));
    EXPECT_EQ(std::string(path), orbels + "/gamecontrollerdb.txt");
    FILE *file = fopen(path, "w");
    ASSERT_NE(file, nullptr);
    fprintf(file, "# a mapping of our own\n%s,File Pad,a:b7,leftx:a2,lefty:a3,platform:Linux,\n", guid);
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

    std::string mapping = std::string(guid) + ",Variable Pad,a:b6,leftx:a3,lefty:a2,platform:Linux,";
    setenv("SDL_GAMECONTROLLERCONFIG", mapping.c_str(), 1);
    ASSERT_TRUE(sdlPadsStart());
    EXPECT_EQ(status(0, &code), "Variable Pad");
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

// ------------------------------------------------------------------ the game
// The scripted backend with the SDL pads in place of its joysticks: SDL's
// device events reach the game's queue as the SDL backend sends them.
PlatformApi padGame;

void drainPads()
{
    sdlPadsUpdate();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        int id;
        bool added;
        if (sdlPadsDeviceEvent(&event, &id, &added)) {
            PlatformMessage message = {added ? PMSG_JOYSTICK_ADDED : PMSG_JOYSTICK_REMOVED, id, 0, 0, 0};
            headlessPlatform.postMessage(&message);
        }
    }
}

bool padPoll(PlatformMessage *message)
{
    drainPads();
    return headlessPlatform.pollMessage(message);
}

void padWait()
{
    drainPads();
    headlessPlatform.waitForMessage();
}

void failOnExit(int code)
{
    FAIL() << "the game ended with " << code;
}

TEST_F(Pads, APadPluggedInAtTheMenuSteersPlayerThreeAndPulledOutLeavesTheShipDrifting)
{
    ASSERT_TRUE(sdlPadsStart());
    padGame = headlessPlatform;
    padGame.pollMessage = padPoll;
    padGame.waitForMessage = padWait;
    padGame.joystickDeviceCount = sdlPadsStartCount;
    padGame.readJoystick = sdlPadsRead;
    padGame.joystickStatus = sdlPadsStatus;
    platform = &padGame;
    headlessReset();
    headlessSetExitHook(failOnExit);
    setDefaultSettings();
    fillControlKeys();
    joysticksFound(platform->joystickDeviceCount());
    playerCount = 3;
    controls[2] = CONTROL_JOYSTICK1;
    appMode = MODE_MENU;
    buildMainMenu();
    buildControlsMenu();
    EXPECT_STREQ(menuItems[3].text, "PLAYER 3: JOYSTICK 1 (NOT CONNECTED)");

    // Plugged in while the menu shows: the page says so at once.
    SDL_JoystickID instance = attachController("Orbels Test Pad");
    pollPlayerInput();
    EXPECT_TRUE(joystickConnected[0]);
    EXPECT_STREQ(menuItems[3].text, "PLAYER 3: JOYSTICK 1 (ORBELS TEST PAD)");

    // A game: player 3's ship in the middle of the field.
    appMode = MODE_GAME;
    for (int p = 0; p < 3; p++) {
        objects[p] = GameObject{};
        objects[p].type = OBJ_SHIP;
        objects[p].live = 1;
        objects[p].accel = 0.25f;
        objects[p].x = 320;
        objects[p].y = 230;
    }
    objectCount = 3;
    SDL_Joystick *pad = SDL_JoystickFromInstanceID(instance);
    ASSERT_NE(pad, nullptr);
    GameObject &ship = objects[2];

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    pollPlayerInput();
    EXPECT_EQ(playerControls[2].command, DIR_RIGHT);
    steerShips();
    EXPECT_GT(ship.vx, 0.0f) << "the d-pad thrusts the ship to the right";

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    pollPlayerInput();
    EXPECT_EQ(playerControls[2].command, DIR_UP_LEFT);
    EXPECT_TRUE(joystickButton[0]);
    float vy = ship.vy;
    steerShips();
    EXPECT_LT(ship.vy, vy) << "the stick thrusts the ship up";

    // Pulled out with the stick pushed and a button down: it drifts.
    detach(instance);
    pollPlayerInput();
    EXPECT_FALSE(joystickConnected[0]);
    EXPECT_EQ(playerControls[2].command, DIR_NONE);
    EXPECT_FALSE(joystickButton[0]);
    float vx = ship.vx;
    vy = ship.vy;
    steerShips();
    EXPECT_EQ(ship.vx, vx);
    EXPECT_EQ(ship.vy, vy);

    // Plugged in again during a pause: it is back when the pause ends.
    paused = true;
    attachController("Orbels Test Pad");
    pollPlayerInput();
    EXPECT_TRUE(joystickConnected[0]);
    paused = false;
    pollPlayerInput();
    EXPECT_EQ(playerControls[2].command, DIR_NONE) << "a new pad starts centred";
}

}  // namespace
