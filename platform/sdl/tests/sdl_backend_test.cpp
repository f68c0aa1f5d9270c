// The SDL backend as the game's start-up meets it, on SDL's dummy display: a
// pad already there is announced once the first pictures are shown, not
// before; and the work alongside runs every part once, on threads or not.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sdl/sdl_alongside.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/tests/virtual_pads.h"

namespace {

std::vector<PlatformMessage> drain()
{
    std::vector<PlatformMessage> messages;
    PlatformMessage message;
    while (sdlPlatform.pollMessage(&message))
        messages.push_back(message);
    return messages;
}

TEST_F(Pads, APadThereAtTheStartIsAnnouncedAfterTheFirstPictures)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    attachController("Pad At The Start");
    ASSERT_TRUE(sdlPlatform.openDisplay());
    ASSERT_TRUE(sdlPlatform.createWindow("Orbels", PLATFORM_WIDTH, PLATFORM_HEIGHT));
    static uint32_t picture[PLATFORM_WIDTH * PLATFORM_HEIGHT];
    sdlPlatform.present(picture, nullptr);
    // The start-up counts none: the pads have not started yet.
    EXPECT_EQ(sdlPlatform.joystickDeviceCount(), 0);
    EXPECT_EQ(sdlPlatform.joystickStatus(0, nullptr, 0), JOYSTICK_ABSENT);

    sdlPlatform.present(picture, nullptr);
    int added = 0;
    for (const PlatformMessage &message : drain()) {
        EXPECT_NE(message.type, PMSG_JOYSTICK_REMOVED);
        if (message.type == PMSG_JOYSTICK_ADDED) {
            EXPECT_EQ(message.code, 0);
            added++;
        }
    }
    EXPECT_EQ(added, 1) << "announced once, though SDL also queued its own device event";
    char name[64];
    EXPECT_EQ(sdlPlatform.joystickStatus(0, name, sizeof name), JOYSTICK_PRESENT);
    EXPECT_STREQ(name, "Pad At The Start");
    sdlPlatform.destroyWindow();
    unsetenv("SDL_VIDEODRIVER");
}

int partsDone[12];

void markPart(int part)
{
    partsDone[part]++;
}

TEST(alongside, EveryPartRunsOnceAndIsDoneByTheWait)
{
    // More parts than threads: the rest run in the caller.
    for (int count : {1, 4, 12}) {
        std::memset(partsDone, 0, sizeof partsDone);
        sdlRunAlongside(markPart, count);
        sdlWaitAlongside();
        for (int part = 0; part < 12; part++)
            EXPECT_EQ(partsDone[part], part < count ? 1 : 0) << count << " parts, part " << part;
    }
    // A wait with nothing started returns.
    sdlWaitAlongside();
}

TEST(alongside, PreparedPagesKeepWhatTheyHold)
{
    static unsigned char memory[3 * 1024 * 1024 + 123];
    for (size_t i = 0; i < sizeof memory; i++)
        memory[i] = (unsigned char)(i * 7);
    // Odd ends: only the whole pages inside are asked for.
    sdlPreparePagesAlongside(memory + 5, sizeof memory - 10);
    for (int pass = 0; pass < 3; pass++) {
        for (size_t i = 0; i < sizeof memory; i++)
            ASSERT_EQ(memory[i], (unsigned char)(i * 7)) << i;
        SDL_Delay(1);
    }
}

}  // namespace
