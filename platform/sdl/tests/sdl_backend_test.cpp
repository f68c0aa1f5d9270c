// The SDL backend as the game's start-up meets it, on SDL's dummy display: a
// pad already there is announced once the first pictures are shown, not
// before; a sound played as the device is sought is heard; and the work
// alongside runs every part once, on threads or not.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/sdl/sdl_alongside.h"
#include "platform/sdl/sdl_audio.h"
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

// SDL's disk driver writes what the device plays to a file. The voice is
// played before the device is there, as the game's first sounds are.
TEST(sound, AVoicePlayedWhileTheDeviceOpensIsHeard)
{
    char path[] = "/tmp/orbels-sound-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path, 1);
    static uint8_t tone[11025];
    std::memset(tone, 0xC0, sizeof tone);
    sdlAudioStart();
    const int voice = sdlOpenVoice();
    ASSERT_GE(voice, 0);
    sdlAudioOpenDevice();
    sdlPlayVoice(voice, tone, sizeof tone);
    // Bounded: a device that never plays fails here rather than hanging.
    bool heard = false;
    for (int i = 0; i < 100 && !heard; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        FILE *played = std::fopen(path, "rb");
        ASSERT_NE(played, nullptr);
        unsigned char block[4096];
        size_t count;
        while (!heard && (count = std::fread(block, 1, sizeof block, played)) > 0)
            heard = std::memchr(block, 0xC0, count) != nullptr;
        std::fclose(played);
    }
    EXPECT_TRUE(heard) << "the tone never reached the device";
    sdlCloseVoice(voice);
    EXPECT_TRUE(sdlAudioStop()) << "the device was there, so SDL may be shut down";
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_AUDIODRIVER");
    std::remove(path);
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
