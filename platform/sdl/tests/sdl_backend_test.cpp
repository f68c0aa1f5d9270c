// The SDL backend as the game's start-up meets it, on SDL's dummy display: a
// pad already there is announced once the first pictures are shown, not
// before, and the pads plugged in and pulled out after it as the game's
// messages; a sound played as the device is sought is heard, and heard again
// once a device lost comes back; and the work alongside runs every part
// once, on threads or not.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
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

    // Four more, the last waiting past the game's four ids: pulling the first
    // out moves it into id 0, told as the game must hear it (id 0 gone, id 4
    // gone, id 0 back), with nothing else in between.
    auto plugged = [] {
        std::vector<int> heard;
        for (const PlatformMessage &message : drain()) {
            if (message.type == PMSG_JOYSTICK_ADDED || message.type == PMSG_JOYSTICK_REMOVED)
                heard.push_back(message.type == PMSG_JOYSTICK_ADDED ? message.code : -1 - message.code);
        }
        return heard;
    };
    SDL_JoystickID first = SDL_JoystickGetDeviceInstanceID(0);
    for (const char *more : {"Second", "Third", "Fourth", "Fifth"})
        attachController(more);
    EXPECT_EQ(plugged(), std::vector<int>({1, 2, 3, 4})) << "added as the id";
    detach(first);
    EXPECT_EQ(plugged(), std::vector<int>({-1, -5, 0})) << "removed as -1 - the id";
    EXPECT_EQ(sdlPlatform.joystickStatus(0, name, sizeof name), JOYSTICK_PRESENT);
    EXPECT_STREQ(name, "Fifth");
    sdlPlatform.destroyWindow();
    unsetenv("SDL_VIDEODRIVER");
}

// The backend seeks its device once in a process, as the game does; ctest
// runs every test in a process of its own, and a run of the whole program
// skips the sound tests after the first.
bool deviceSought;

#define SEEK_THE_DEVICE_ONCE()                                                                                         \
    do {                                                                                                               \
        if (deviceSought)                                                                                              \
            GTEST_SKIP() << "the device was already sought in this process; run the test alone";                       \
        deviceSought = true;                                                                                           \
    } while (0)

// SDL's disk driver writes what the device plays to a file. The voice is
// played before the device is there, as the game's first sounds are.
TEST(sound, AVoicePlayedWhileTheDeviceOpensIsHeard)
{
    SEEK_THE_DEVICE_ONCE();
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

SDL_atomic_t removals;
Uint32 removedAt[8];  // SDL's ticks at the first removals

// Seen on the thread that queues the event, before any pump takes it.
int countRemovals(void *, SDL_Event *event)
{
    if (event->type == SDL_AUDIODEVICEREMOVED && !event->adevice.iscapture) {
        const int count = SDL_AtomicGet(&removals);
        if (count < 8)
            removedAt[count] = event->adevice.timestamp;
        SDL_AtomicIncRef(&removals);
    }
    return 1;
}

bool fileHolds(const std::string &path, unsigned char sample)
{
    FILE *played = std::fopen(path.c_str(), "rb");
    if (!played)
        return false;
    unsigned char block[4096];
    size_t count;
    bool found = false;
    while (!found && (count = std::fread(block, 1, sizeof block, played)) > 0)
        found = std::memchr(block, sample, count) != nullptr;
    std::fclose(played);
    return found;
}

void pointLink(const std::string &link, const std::string &target)
{
    const std::string next = link + ".next";
    ASSERT_EQ(symlink(target.c_str(), next.c_str()), 0) << next;
    ASSERT_EQ(rename(next.c_str(), link.c_str()), 0) << link;
}

// A device that goes away while the game runs (a card pulled out, a sound
// server gone) is sought again on the default device. SDL's disk driver
// writes to a link: into /dev/full it loses its device as soon as a block
// cannot be written, as a pulled card does, and says so with its removal
// event; into a folder not there yet it finds no device at all. The events
// go through the backend's own pump, one frame at a time, and the game's
// sound is played again at every frame, as the game plays its sounds.
TEST(sound, ALostDeviceIsSoughtAgainOnTheDefaultDevice)
{
    SEEK_THE_DEVICE_ONCE();
    char pattern[] = "/tmp/orbels-lost-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string link = folder + "/device", later = folder + "/later", played = later + "/played.raw";
    pointLink(link, "/dev/full");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", link.c_str(), 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_AtomicSet(&removals, 0);
    SDL_AddEventWatch(countRemovals, nullptr);
    static uint8_t tone[4096];
    std::memset(tone, 0xC0, sizeof tone);
    sdlAudioStart();
    const int voice = sdlOpenVoice();
    ASSERT_GE(voice, 0);
    sdlAudioOpenDevice();
    PlatformMessage message;
    // Bounded: a device never lost or never back fails here rather than hanging.
    auto frames = [&](int count, auto done) {
        for (int frame = 0; frame < count; frame++) {
            while (sdlPlatform.pollMessage(&message)) {}
            sdlPlayVoice(voice, tone, sizeof tone);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    };

    // Each device opened on the link is lost in turn, and each is sought
    // again, the first at once, the next after a wait since the device found
    // died at once: SDL numbers the new one as it did the one lost.
    ASSERT_TRUE(frames(400, [] { return SDL_AtomicGet(&removals) >= 3; }))
        << "lost " << SDL_AtomicGet(&removals) << " times";
    // Each device here lives a third of a second; tried again at once every
    // time, the third would be lost well within the first second's wait.
    EXPECT_GE(removedAt[2] - removedAt[0], 1200u) << "a device dying at once is not tried again at once";

    // Where the default device is now there is none yet: the tries find nothing.
    pointLink(link, played);
    frames(20, [] { return false; });
    ASSERT_EQ(mkdir(later.c_str(), 0700), 0);
    // Once it is there, a later try finds it, and the game is heard again.
    EXPECT_TRUE(frames(400, [&] { return fileHolds(played, 0xC0); }))
        << "the sound never came back on the default device";

    SDL_DelEventWatch(countRemovals, nullptr);
    sdlCloseVoice(voice);
    EXPECT_TRUE(sdlAudioStop()) << "the device was there again, so SDL may be shut down";
    SDL_Quit();
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_AUDIODRIVER");
    std::remove(played.c_str());
    std::remove(link.c_str());
    rmdir(later.c_str());
    rmdir(folder.c_str());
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
