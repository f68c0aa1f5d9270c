// The voice pool and the sound files on the headless backend: rotation, sound
// off, Ctrl+S and the menu switch, missing and short files, where the files are
// looked for, and the shutdown. Each test works in its own temporary folder.
#include <gtest/gtest.h>

#include "flow/menu.h"
#include "platform/headless/headless.h"
#include "services/controls.h"
#include "services/game_state.h"
#include "app/frame_loop.h"
#include "services/settings.h"
#include "services/sound.h"
#include "services/window.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const char *const fileNames[SOUND_COUNT] = {
    "start.wav", "end.wav", "collide.wav", "destroy1.wav", "destroy2.wav", "creator1.wav", "creator2.wav",
};

// Distinct sizes, so a played block tells which file it came from.
const int fixtureSizes[SOUND_COUNT] = {144, 244, 64, 300, 500, 1000, 90};

void writeFile(const fs::path &path, int size, unsigned char fill)
{
    fs::create_directories(path.parent_path());
    FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    for (int i = 0; i < size; i++)
        std::fputc(i < WAVE_HEADER_SIZE ? 0 : fill, file);
    std::fclose(file);
}

// A fresh process's sound state in an empty temporary tree: work/ is the
// current directory, bin/ stands for the executable's folder and share/ for
// the installed data folder, so an installed game never leaks into a test.
class SoundFixture : public ::testing::Test
{
protected:
    fs::path root, work, bin, share;
    fs::path previous;
    char savedInstalled[SOUND_PATH_CAPACITY];

    void SetUp() override
    {
        platform = &headlessPlatform;
        headlessReset();
        previous = fs::current_path();
        root = fs::temp_directory_path() / ("orbels-sound-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        work = root / "work";
        bin = root / "bin";
        share = root / "share";
        fs::create_directories(work);
        fs::create_directories(bin);
        fs::create_directories(share);
        fs::current_path(work);
        std::snprintf(programFolder, sizeof programFolder, "%s/", bin.c_str());
        std::memcpy(savedInstalled, installedFolder, sizeof savedInstalled);
        std::snprintf(installedFolder, sizeof installedFolder, "%s/", share.c_str());
        clearSoundState();
        std::memset(keyState, 0, sizeof keyState);
        ctrlHeld = false;
        paused = false;
        soundOn = 1;
    }

    void TearDown() override
    {
        closeSounds();
        clearSoundState();
        programFolder[0] = 0;
        std::memcpy(installedFolder, savedInstalled, sizeof savedInstalled);
        fs::current_path(previous);
        fs::remove_all(root);
    }

    void writeSounds(const fs::path &folder, unsigned char fill, int skip = -1)
    {
        for (int id = 0; id < SOUND_COUNT; id++)
            if (id != skip)
                writeFile(folder / "sounds" / fileNames[id], fixtureSizes[id], fill);
    }

    int busyVoices()
    {
        int count = 0;
        for (const Voice &voice : voices)
            count += voice.busy;
        return count;
    }
};

// Grouped by what they test, all named so that ctest -R sound finds them.
class soundVoices : public SoundFixture
{
};
class soundSwitch : public SoundFixture
{
};
class soundFiles : public SoundFixture
{
};

TEST_F(soundFiles, LoadsEveryFileWholeAndOpensEveryVoice)
{
    writeSounds(work, 0x90);
    loadSounds();
    for (int id = 0; id < SOUND_COUNT; id++) {
        EXPECT_EQ(soundSize[id], fixtureSizes[id]) << fileNames[id];
        ASSERT_NE(soundData[id], nullptr) << fileNames[id];
        EXPECT_EQ(soundData[id][0], 0);
        EXPECT_EQ(soundData[id][fixtureSizes[id] - 1], 0x90);
    }
    for (int v = 0; v < VOICE_COUNT; v++) {
        EXPECT_TRUE(voices[v].open) << v;
        EXPECT_FALSE(voices[v].busy) << v;
    }
    EXPECT_EQ(lastVoice, 23);
    EXPECT_EQ(headlessVoiceEventCount(), 0);
}

TEST_F(soundVoices, VoicesRotateStrictlyAndTheTwentyFifthCutsOffVoiceZero)
{
    writeSounds(work, 0x90);
    loadSounds();
    for (int n = 0; n < VOICE_COUNT; n++) {
        int id = n % SOUND_COUNT;
        playSound(id);
        EXPECT_EQ(lastVoice, n);
        ASSERT_EQ(headlessVoiceEventCount(), n + 1);
        const HeadlessVoiceEvent *event = headlessVoiceEvent(n);
        EXPECT_EQ(event->action, VOICE_PLAYED);
        EXPECT_EQ(event->voice, voices[n].handle);
        EXPECT_EQ(event->samples, soundData[id] + WAVE_HEADER_SIZE);
        EXPECT_EQ(event->length, (uint32_t)(fixtureSizes[id] - WAVE_HEADER_SIZE));
    }
    EXPECT_EQ(busyVoices(), VOICE_COUNT);

    playSound(SND_DESTROY2);
    EXPECT_EQ(lastVoice, 0);
    ASSERT_EQ(headlessVoiceEventCount(), VOICE_COUNT + 2);
    const HeadlessVoiceEvent *reset = headlessVoiceEvent(VOICE_COUNT);
    const HeadlessVoiceEvent *played = headlessVoiceEvent(VOICE_COUNT + 1);
    EXPECT_EQ(reset->action, VOICE_RESET);
    EXPECT_EQ(reset->voice, voices[0].handle);
    EXPECT_EQ(played->action, VOICE_PLAYED);
    EXPECT_EQ(played->voice, voices[0].handle);
    EXPECT_EQ(played->samples, soundData[SND_DESTROY2] + WAVE_HEADER_SIZE);
    EXPECT_TRUE(voices[0].busy);
}

TEST_F(soundSwitch, SoundOffNeitherPlaysNorAdvancesTheVoice)
{
    writeSounds(work, 0x90);
    loadSounds();
    soundOn = 0;
    for (int id = 0; id < SOUND_COUNT; id++)
        playSound(id);
    EXPECT_EQ(lastVoice, 23);
    EXPECT_EQ(headlessVoiceEventCount(), 0);
    EXPECT_EQ(busyVoices(), 0);

    // Switching on starts nothing; the next sound goes to voice 0.
    toggleSound();
    EXPECT_EQ(soundOn, 1);
    EXPECT_EQ(headlessVoiceEventCount(), 0);
    playSound(SND_START);
    EXPECT_EQ(lastVoice, 0);
}

TEST_F(soundSwitch, SwitchingOffStopsEveryBusyVoice)
{
    struct Switch {
        const char *name;
        void (*off)();
    };
    const Switch switches[] = {
        {"menu", [] { toggleSound(); }},
        {"ctrl+s",
         [] {
             ctrlHeld = true;
             keyState[31 / 8] |= 1 << (31 % 8);
             checkSoundHotkey();
         }},
    };
    writeSounds(work, 0x90);
    loadSounds();
    for (const Switch &s : switches) {
        SCOPED_TRACE(s.name);
        soundOn = 1;
        soundToggleArmed = true;
        std::memset(keyState, 0, sizeof keyState);
        ctrlHeld = false;
        int first = lastVoice == 23 ? 0 : lastVoice + 1;
        int base = headlessVoiceEventCount();
        for (int n = 0; n < 5; n++)
            playSound(SND_COLLIDE);
        ASSERT_EQ(headlessVoiceEventCount(), base + 5);
        s.off();
        EXPECT_EQ(soundOn, 0);
        EXPECT_EQ(busyVoices(), 0);
        // One reset per voice that was busy, none for the idle ones.
        ASSERT_EQ(headlessVoiceEventCount(), base + 10);
        for (int n = 0; n < 5; n++) {
            const HeadlessVoiceEvent *event = headlessVoiceEvent(base + 5 + n);
            EXPECT_EQ(event->action, VOICE_RESET);
            EXPECT_EQ(event->voice, voices[(first + n) % VOICE_COUNT].handle);
        }
    }
}

TEST_F(soundSwitch, CtrlSFlipsOncePerPress)
{
    writeSounds(work, 0x90);
    loadSounds();
    // One row per frame: the keys held, and soundOn after checkSoundHotkey.
    struct Frame {
        bool s, ctrl;
        int soundOnAfter;
    };
    const Frame frames[] = {
        {true, false, 1},                    // S alone is a steering key
        {false, true, 1},                    // Ctrl alone
        {true, true, 0},                     // the press flips
        {true, true, 0},                     // held: nothing more
        {true, true, 0},  {true, false, 0},  // Ctrl let go with S still down re-arms
        {true, true, 1},                     // and Ctrl again flips back
        {false, true, 1},                    // S let go
        {true, true, 0},                     // next press
    };
    for (size_t i = 0; i < sizeof frames / sizeof frames[0]; i++) {
        if (frames[i].s)
            keyState[31 / 8] |= 1 << (31 % 8);
        else
            keyState[31 / 8] &= ~(1 << (31 % 8));
        ctrlHeld = frames[i].ctrl;
        checkSoundHotkey();
        EXPECT_EQ(soundOn, frames[i].soundOnAfter) << "frame " << i;
    }
}

// The same keys as the player presses them: messages through the frame's input step.
class soundHotkey : public SoundFixture
{
protected:
    static const int CTRL = 29, S = 31, P = 25;

    void SetUp() override
    {
        SoundFixture::SetUp();
        setDefaultSettings();
        soundOn = 1;
        appMode = MODE_MENU;
        helpKeyHeld = escapeHeld = shiftHeld = enterHeld = false;
        writeSounds(work, 0x90);
        loadSounds();
    }

    void send(int type, int code, int repeat = 0)
    {
        PlatformMessage message{type, code, repeat, 0, 0};
        platform->postMessage(&message);
    }
};

TEST_F(soundHotkey, HeldCtrlSFlipsOnceAndBringsBackTheMainPage)
{
    buildControlsMenu();
    send(PMSG_KEY_DOWN, CTRL);
    send(PMSG_KEY_DOWN, S);
    pollPlayerInput();
    EXPECT_EQ(soundOn, 0);
    EXPECT_EQ(menuItemCount, 9);
    EXPECT_STREQ(menuItems[6].text, "SOUND OFF (CTRL+S)");
    // Held: the auto-repeats and further frames change nothing.
    for (int frame = 0; frame < 5; frame++) {
        send(PMSG_KEY_DOWN, S, 1);
        pollPlayerInput();
        EXPECT_EQ(soundOn, 0) << "frame " << frame;
    }
    send(PMSG_KEY_UP, S);
    pollPlayerInput();
    send(PMSG_KEY_DOWN, S);
    pollPlayerInput();
    EXPECT_EQ(soundOn, 1);
    EXPECT_STREQ(menuItems[6].text, "SOUND ON (CTRL+S)");
}

TEST_F(soundHotkey, IgnoredWhilePausedAndPausingKeepsSoundsPlaying)
{
    appMode = MODE_GAME;
    playerCount = 1;
    playSound(SND_DESTROY2);
    int base = headlessVoiceEventCount();
    send(PMSG_KEY_DOWN, P);
    send(PMSG_KEY_UP, P);
    pollPlayerInput();
    ASSERT_TRUE(paused);
    EXPECT_TRUE(voices[0].busy);
    send(PMSG_KEY_DOWN, CTRL);
    send(PMSG_KEY_DOWN, S);
    pollPlayerInput();
    EXPECT_TRUE(paused);
    EXPECT_EQ(soundOn, 1);
    EXPECT_EQ(headlessVoiceEventCount(), base);  // nothing reset
    // Still held when the pause ends: now it counts, once.
    send(PMSG_KEY_DOWN, P);
    send(PMSG_KEY_UP, P);
    pollPlayerInput();
    EXPECT_FALSE(paused);
    EXPECT_EQ(soundOn, 0);
    EXPECT_FALSE(voices[0].busy);
}

TEST_F(soundFiles, AMissingFileSilencesOnlyItsId)
{
    writeSounds(work, 0x90, SND_END);
    loadSounds();
    EXPECT_EQ(soundSize[SND_END], 0);
    EXPECT_EQ(soundData[SND_END], nullptr);
    playSound(SND_END);
    EXPECT_EQ(lastVoice, 23);
    EXPECT_EQ(headlessVoiceEventCount(), 0);
    for (int id = 0; id < SOUND_COUNT; id++) {
        if (id == SND_END)
            continue;
        int before = headlessVoiceEventCount();
        playSound(id);
        EXPECT_EQ(headlessVoiceEventCount(), before + 1) << fileNames[id];
    }
}

// A file of no more than its 44-byte header has no samples: playing it would
// hand the voice a block past the end of the buffer, so it is never loaded.
TEST_F(soundFiles, FilesOfHeaderSizeOrLessStaySilent)
{
    struct Case {
        int size;
        bool plays;
    };
    const Case cases[] = {{1, false}, {43, false}, {44, false}, {45, true}, {46, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        closeSounds();
        clearSoundState();
        headlessReset();
        writeFile(work / "sounds" / "collide.wav", c.size, 0x70);
        loadSounds();
        EXPECT_EQ(soundSize[SND_COLLIDE], c.size);
        EXPECT_EQ(soundData[SND_COLLIDE] != nullptr, c.plays);
        playSound(SND_COLLIDE);
        EXPECT_EQ(lastVoice, c.plays ? 0 : 23);
        ASSERT_EQ(headlessVoiceEventCount(), c.plays ? 1 : 0);
        if (c.plays) {
            EXPECT_EQ(headlessVoiceEvent(0)->length, (uint32_t)(c.size - WAVE_HEADER_SIZE));
            EXPECT_EQ(headlessVoiceEvent(0)->samples[0], 0x70);
        }
    }
}

TEST_F(soundFiles, FileSizeIsZeroForWhatCannotBeRead)
{
    writeFile(work / "plain.bin", 1234, 1);
    writeFile(work / "empty.bin", 0, 1);
    fs::create_directories(work / "folder");
    EXPECT_EQ(fileSizeOrZero("plain.bin"), 1234u);
    EXPECT_EQ(fileSizeOrZero("empty.bin"), 0u);
    EXPECT_EQ(fileSizeOrZero("missing.bin"), 0u);
    EXPECT_EQ(fileSizeOrZero("folder"), 0u);
    EXPECT_EQ(fileSizeOrZero(""), 0u);
}

TEST_F(soundFiles, TheCurrentDirectoryComesBeforeTheExecutablesFolder)
{
    // start.wav in both places, end.wav only beside the executable,
    // collide.wav only in the current directory, the rest nowhere.
    writeFile(work / "sounds" / "start.wav", 100, 0x11);
    writeFile(bin / "sounds" / "start.wav", 200, 0x22);
    writeFile(bin / "sounds" / "end.wav", 300, 0x22);
    writeFile(work / "sounds" / "collide.wav", 400, 0x11);
    // A folder where a file should be does not hide the one further on.
    fs::create_directories(work / "sounds" / "end.wav");
    loadSounds();
    EXPECT_EQ(soundSize[SND_START], 100);
    EXPECT_EQ(soundData[SND_START][50], 0x11);
    EXPECT_EQ(soundSize[SND_END], 300);
    EXPECT_EQ(soundData[SND_END][50], 0x22);
    EXPECT_EQ(soundSize[SND_COLLIDE], 400);
    for (int id = SND_DESTROY1; id < SOUND_COUNT; id++)
        EXPECT_EQ(soundData[id], nullptr) << fileNames[id];

    char path[SOUND_PATH_CAPACITY];
    EXPECT_TRUE(findSoundFile("start.wav", path, sizeof path));
    EXPECT_STREQ(path, "sounds/start.wav");
    EXPECT_TRUE(findSoundFile("end.wav", path, sizeof path));
    EXPECT_EQ(fs::path(path), bin / "sounds" / "end.wav");
    EXPECT_FALSE(findSoundFile("creator1.wav", path, sizeof path));
    EXPECT_STREQ(path, "");
}

// The build writes the seven files into sounds/ beside the test program, so a
// lookup from an empty directory must find them through /proc/self/exe.
TEST_F(soundFiles, FindsTheBuiltSoundsBesideTheExecutable)
{
    programFolder[0] = 0;
    loadSounds();
    fs::path built = fs::path(ORBELS_BINARY_DIR) / "sounds";
    for (int id = 0; id < SOUND_COUNT; id++) {
        ASSERT_NE(soundData[id], nullptr) << fileNames[id];
        EXPECT_EQ((uintmax_t)soundSize[id], fs::file_size(built / fileNames[id])) << fileNames[id];
        EXPECT_EQ(std::memcmp(soundData[id], "RIFF", 4), 0) << fileNames[id];
    }
    EXPECT_EQ(fs::canonical(programFolder), fs::canonical(ORBELS_BINARY_DIR));
}

TEST_F(soundVoices, ShutdownStopsClosesAndFrees)
{
    writeSounds(work, 0x90);
    loadSounds();
    playSound(SND_START);
    playSound(SND_END);
    int base = headlessVoiceEventCount();
    closeSounds();
    // The two busy voices are reset first, then all 24 voices are closed.
    ASSERT_EQ(headlessVoiceEventCount(), base + 2 + VOICE_COUNT);
    EXPECT_EQ(headlessVoiceEvent(base)->action, VOICE_RESET);
    EXPECT_EQ(headlessVoiceEvent(base)->voice, voices[0].handle);
    EXPECT_EQ(headlessVoiceEvent(base + 1)->action, VOICE_RESET);
    EXPECT_EQ(headlessVoiceEvent(base + 1)->voice, voices[1].handle);
    for (int v = 0; v < VOICE_COUNT; v++) {
        EXPECT_EQ(headlessVoiceEvent(base + 2 + v)->action, VOICE_CLOSED);
        EXPECT_EQ(headlessVoiceEvent(base + 2 + v)->voice, voices[v].handle);
        EXPECT_FALSE(voices[v].open);
        EXPECT_FALSE(voices[v].busy);
    }
    for (int id = 0; id < SOUND_COUNT; id++)
        EXPECT_EQ(soundData[id], nullptr);
    // A closed pool plays nothing, even with sound on.
    playSound(SND_START);
    EXPECT_EQ(headlessVoiceEventCount(), base + 2 + VOICE_COUNT);
}

}  // namespace
