// Shared set-up of the input tests: a fresh headless backend, every input
// global back at its start value, a scratch current directory (the exit path
// writes the settings file) and an exit hook that jumps back into the test.
#pragma once

#include <gtest/gtest.h>

#include <csetjmp>
#include <string>

#include "platform/headless/headless.h"

extern std::jmp_buf inputExitJump;
extern int inputExitCode;

// The 9-bit codes the tests press.
enum {
    K_ESC = 1,
    K_W = 17,
    K_I = 23,
    K_P = 25,
    K_ENTER = 28,
    K_LCTRL = 29,
    K_S = 31,
    K_A = 30,
    K_D = 32,
    K_H = 35,
    K_J = 36,
    K_K = 37,
    K_L = 38,
    K_LSHIFT = 42,
    K_X = 45,
    K_RSHIFT = 54,
    K_F4 = 62,
    K_PAUSE = 69,
    K_F12 = 88,
    K_KP_ENTER = 284,
    K_RCTRL = 285,
    K_UP = 328,
    K_LEFT = 331,
    K_RIGHT = 333,
    K_DOWN = 336
};

class InputTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Backend and input state as at start-up, without touching the directory.
    void reset();

    // Queues a message for the pump's next look at the queue.
    void send(int type, int code = 0, int repeat = 0, int x = 0, int y = 0);
    // The same, delivered when the virtual clock reaches `time`.
    void sendAt(uint32_t time, int type, int code = 0, int repeat = 0, int x = 0, int y = 0);
    void keyDown(int code)
    {
        send(PMSG_KEY_DOWN, code);
    }
    void keyRepeat(int code)
    {
        send(PMSG_KEY_DOWN, code, 1);
    }
    void keyUp(int code)
    {
        send(PMSG_KEY_UP, code);
    }
    // Presses and releases each key through one pump call.
    void hold(std::initializer_list<int> codes);
    void startGame(int players, std::initializer_list<int> schemes);

    std::string directory;
    char previous[4096] = {};
};

bool keyBitSet(int code);
// Whether presentFrame reaches the backend in this build (the renderer may still be a stub).
bool presentationWorks();

// Runs the statement, which must end the process; inputExitCode then holds the code.
#define EXPECT_ENDS_PROCESS(statement)                                                                                 \
    do {                                                                                                               \
        if (setjmp(inputExitJump) == 0) {                                                                              \
            statement;                                                                                                 \
            ADD_FAILURE() << #statement " returned instead of ending";                                                 \
        }                                                                                                              \
    } while (0)
