// The fixture behind every input test: fresh backend, input state at rest,
// scratch directory, exit hook.
#include "input_fixture.h"
#include "platform/paths.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "services/framebuffer.h"
#include "services/controls.h"
#include "services/game_state.h"
#include "services/shutdown.h"
#include "services/settings.h"
#include "services/window.h"
#include "world/objects.h"

// Gives each input test a known starting point and lets it survive a process exit. SetUp resets
// the globals and the backend, then moves into a new temporary directory; TearDown goes back and
// deletes it. The send helpers just queue messages, so a test sends first, pumps second and checks
// the globals last. inputExitJump and inputExitCode link the exit hook to EXPECT_ENDS_PROCESS,
// which sets the jump target before it runs its statement.
std::jmp_buf inputExitJump;
int inputExitCode = -1000;

namespace {

void exitHook(int code)
{
    inputExitCode = code;
    // The value 1 makes the macro's setjmp return non-zero, which skips the statement. The frame
    // that called setjmp must still be active when the exit comes.
    std::longjmp(inputExitJump, 1);
}

void resetInputState()
{
    std::memset(keyState, 0, sizeof keyState);
    enterHeld = upHeld = downHeld = leftHeld = rightHeld = false;
    helpKeyHeld = escapeHeld = shiftHeld = ctrlHeld = false;
    wheelUp = wheelDown = false;
    mouseButton = false;
    mouseX = mouseY = 0;
    windowInactive = false;
    paused = false;
    iconified = false;
    trayMenuLoaded = false;
    // Rests at true, unlike the other flags, so the first Ctrl+X of a test can toggle.
    cursorToggleArmed = true;
    for (ControlRecord &record : playerControls)
        record = ControlRecord{0, 0, 0};
    for (bool &button : joystickButton)
        button = false;
    helpMode = 0;
    helpKeyWasHeld = false;
    fillControlKeys();
    std::memset(objects, 0, sizeof objects);
    objectCount = 0;
    joysticksFound(0);
    joysticksChanged = false;
    windowCreated = false;
    appMode = MODE_MENU;
}

}  // namespace

void InputTest::reset()
{
    platform = &headlessPlatform;
    headlessReset();
    headlessSetExitHook(exitHook);
    inputExitCode = -1000;
    setDefaultSettings();
    resetInputState();
}

void InputTest::SetUp()
{
    reset();
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/orbels-input-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    ASSERT_EQ(chdir(pattern), 0);
    // The file's own rules are tested here in the scratch folder; the real
    // configuration folder of whoever runs the tests is never touched.
    settingsInCurrentDirectoryOnly = true;
}

void InputTest::TearDown()
{
    settingsInCurrentDirectoryOnly = false;
    ASSERT_EQ(chdir(previous), 0);
    std::string command = "rm -rf '" + directory + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

void InputTest::send(int type, int code, int repeat, int x, int y)
{
    sendAt(headlessTime(), type, code, repeat, x, y);
}

void InputTest::sendAt(uint32_t time, int type, int code, int repeat, int x, int y)
{
    PlatformMessage message = {type, code, repeat, x, y};
    ASSERT_TRUE(headlessAddMessage(time, &message));
}

void InputTest::hold(std::initializer_list<int> codes)
{
    for (int code : codes)
        keyDown(code);
    // No key-up is queued, so the keys stay held after the pump until a test releases them.
    pumpMessages();
}

void InputTest::startGame(int players, std::initializer_list<int> schemes)
{
    appMode = MODE_GAME;
    playerCount = players;
    int i = 0;
    for (int scheme : schemes)
        controls[i++] = scheme;
    for (int p = 0; p < players; p++)
        objects[p].type = OBJ_SHIP;
    objectCount = players;
}

bool keyBitSet(int code)
{
    // Eight keys share a byte: K_W, 17, is bit 1 of byte 2, and K_UP, 328, is bit 0 of byte 41.
    return (keyState[code >> 3] >> (code & 7)) & 1;
}

bool presentationWorks()
{
    // The probe presents a frame itself, so callers take their own baseline count after it.
    int before = headlessPresentCount();
    presentFrame();
    return headlessPresentCount() == before + 1;
}
