// The sounds the game flow makes: the start sound of each level (the end
// sound on the final one), the menu's clicks on activation and on the first
// value steps but not once the auto-repeat runs fast.
#include "flow_fixture.h"
#include "services/sound.h"
#include "services/game_state.h"

namespace {

class FlowSoundTest : public FlowTest
{
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        char home[4096];
        ASSERT_NE(getcwd(home, sizeof home), nullptr);
        ASSERT_EQ(chdir(ORBELS_BINARY_DIR), 0);  // the build writes sounds/ there
        clearSoundState();
        loadSounds();
        ASSERT_EQ(chdir(home), 0);
        for (int id = 0; id < SOUND_COUNT; id++)
            ASSERT_NE(soundData[id], nullptr) << "sound " << id;
        soundOn = 1;
        firstEvent = headlessVoiceEventCount();
    }
    void TearDown() override
    {
        closeSounds();
        FlowTest::TearDown();
    }

    // How often the sound was started since the test began (or since `from`).
    int played(int id, int from = -1) const
    {
        int count = 0;
        for (int i = from < 0 ? firstEvent : from; i < headlessVoiceEventCount(); i++) {
            const HeadlessVoiceEvent *e = headlessVoiceEvent(i);
            if (e->action == VOICE_PLAYED && e->samples == soundData[id] + WAVE_HEADER_SIZE)
                count++;
        }
        return count;
    }

    int firstEvent = 0;
};

TEST_F(FlowSoundTest, LevelsStartWithTheStartSoundAndTheFinalOneWithTheEndSound)
{
    struct Case {
        int mode;
        int lvl;
        int sound;
    };
    for (Case c : {Case{1, 3, SND_START}, Case{1, 98, SND_START}, Case{0, 99, SND_END}, Case{1, 99, SND_END},
                   Case{0, 0, SND_START}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", level " << c.lvl);
        gameMode = c.mode;
        level = c.lvl;
        appMode = MODE_GAME;
        int from = headlessVoiceEventCount();
        queueKeyTap();
        setupLevel();
        EXPECT_EQ(played(c.sound, from), 1);
        EXPECT_EQ(played(c.sound == SND_START ? SND_END : SND_START, from), 0);
    }
    // The start-up call is silent.
    appMode = MODE_MENU;
    int from = headlessVoiceEventCount();
    setupLevel();
    EXPECT_EQ(headlessVoiceEventCount(), from);
}

TEST_F(FlowSoundTest, MenuClicksOnReleaseAndOnTheFirstFiveValueSteps)
{
    initMenu();
    menuSelected = 7;  // BACKGROUND
    enterHeld = true;
    menuInput();
    EXPECT_EQ(played(SND_CREATOR2), 0);
    enterHeld = false;
    menuInput();
    EXPECT_EQ(played(SND_CREATOR2), 1);

    menuSelected = 2;
    int from = headlessVoiceEventCount();
    rightHeld = true;
    for (int frame = 1; frame <= 40; frame++)
        menuInput();
    EXPECT_EQ(startLevel, 18);
    EXPECT_EQ(played(SND_CREATOR2, from), 5);

    soundOn = 0;
    from = headlessVoiceEventCount();
    rightHeld = false;
    menuInput();
    rightHeld = true;
    menuInput();
    EXPECT_EQ(startLevel, 19);
    EXPECT_EQ(headlessVoiceEventCount(), from);
}

// The click comes before the toggle, so switching sound off is still heard.
TEST_F(FlowSoundTest, SwitchingSoundOffFromTheMenuClicksOnce)
{
    initMenu();
    menuSelected = 6;
    rightHeld = true;
    menuInput();
    menuInput();
    EXPECT_EQ(soundOn, 0);
    EXPECT_EQ(played(SND_CREATOR2), 1);
    EXPECT_EQ(menuSelected, 0);
}

}  // namespace
