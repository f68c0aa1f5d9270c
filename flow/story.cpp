// The texts of the fourteen story screens, which level shows which, and the
// blocking screen itself. Called by setupLevel before certain cooperative
// levels and by levelTick when a game is won or lost.
#include "flow/story.h"

#include <cstring>

#include "render/backgrounds.h"
#include "services/text.h"
#include "services/framebuffer.h"
#include "services/pacing.h"
#include "services/window.h"

// Every line fits 27 characters so that, centred on x = 320, it stays well
// inside the play field; "..." lines break the paragraphs.

// The texts are laid out one screen line to a source line, as they are read.
// clang-format off
static const char *const openingLines[] = {
    "The best way",
    "to learn this war",
    "is to fight it.",
    "...",
    "No manual survived.",
    "HQ sends one last tip:",
    "never, ever forget to",
    "-- SIGNAL LOST --",
};

static const char *const blackHolesLines[] = {
    "Our scientists have",
    "moved a new weapon",
    "through hyperspace:",
    "the BLACK HOLE.",
    "...",
    "The ORBELS cannot see it.",
    "It swallows every",
    "creature that touches it,",
    "and your ship as well.",
    "...",
    "It cannot be destroyed.",
    "Do not even try.",
    "Herd the ORBELS into it",
    "and keep your distance.",
};

static const char *const bossWarningLines[] = {
    "The DARK APPLEPOLISHER",
    "has heard of you.",
    "He is not amused.",
    "...",
    "He sends his BBALLs:",
    "big, heavy and rude.",
    "They will try to push",
    "you out of the sector.",
    "...",
    "Hit them hard and early,",
    "and never park your ship",
    "with your back to a wall.",
};

static const char *const magnetHolesLines[] = {
    "ORBELS are not stupid",
    "and now they fight back",
    "with the MAGNETIC HOLE.",
    "...",
    "It pulls your ship in.",
    "Feed it an ORBEL: it dies.",
};

static const char *const spitLines[] = {
    "Orbels have",
    "learnt to spit.",
    "...",
    "In danger an ORBEL spits",
    "at the nearest ship, and",
    "the spit sticks: the ball",
    "stays tied to your ship.",
    "...",
    "Drag it to a wall and",
    "let the wall do the rest.",
};

static const char *const thievesLines[] = {
    "During the war",
    "the ORBELS have trained",
    "a new caste: THIEVES.",
    "...",
    "A thief looks like a",
    "harmless letter T.",
    "It is not harmless.",
    "...",
    "Touch it and it strips",
    "your ship to its base mass",
    "and below its base thrust.",
    "...",
    "Thieves chase you, too.",
    "Shove them into a wall",
    "before they reach you,",
    "and count your pockets.",
};

// The line ending in GOODIE has 27 characters, the limit above: showStory starts it at x = (80 -
// 27) * 4 = 212 and it ends at 428.
static const char *const giveBackLines[] = {
    "Their competitors,",
    "a rival guild of thieves,",
    "sold us a method that",
    "makes a thief give back",
    "everything it stole.",
    "...",
    "From the next sector on,",
    "a T pushed into a wall",
    "comes back as a G: a GOODIE",
    "with a random gift of",
    "mass and thrust.",
    "...",
    "The guild was paid in",
    "stolen T letters.",
    "Do not tell anyone.",
};

static const char *const chipLines[] = {
    "After intensive",
    "study of thief toolkits",
    "we built a CHIP: letter S.",
    "...",
    "Grab the S, then ram",
    "another ship or a BBALL",
    "to drain its energy into",
    "your own. Each chip works",
    "once. Share nicely. Or not.",
};

static const char *const inspectorsLines[] = {
    "Standard ORBELS",
    "procedure: send in the",
    "INSPECTORS.",
    "...",
    "They cannot be destroyed",
    "directly, and they bounce",
    "you back twice as hard.",
    "Bump ORBELS into them.",
};

// The spaces around DANGER count towards its length of 8, one on each side, so the word itself
// still sits centred on x = 320. Drop just one and it shifts by 4 pixels.
static const char *const lunaticsLines[] = {
    " DANGER ",
    "LUNATICS have escaped",
    "from the ORBEL asylum.",
    "...",
    "They are small and light,",
    "and they move like they",
    "have lost their minds.",
    "They have.",
    "...",
    "Touch one and it clings",
    "to you instead of",
    "bouncing away.",
    "...",
    "Keep moving, stay calm,",
    "and do not look into",
    "its eyes.",
};

static const char *const alarmZoneLines[] = {
    "You entered the",
    "PRIMARY ALARM ZONE.",
    "...",
    "Sirens everywhere. New",
    "BBALLs guard the leader.",
    "From here on every sector",
    "opens with one inside.",
    "...",
    "Their leader is close.",
    "Very close. Keep going.",
};

static const char *const finalBaseLines[] = {
    "Very well",
    "done, pilot.",
    "...",
    "This is the main base.",
    "Somewhere in here sits",
    "the DARK APPLEPOLISHER.",
    "...",
    "Destroy him and the war",
    "is over. No hole will",
    "swallow him: he is far",
    "too polished for that.",
    "...",
    "Push him into a wall.",
    "He is heavy. Push harder.",
    "Good luck. Really.",
};

// The longest screen: 31 entries put the first row at y = 230 - 155 = 75 and the last at 375. Each
// added entry moves the start up by 5 pixels and the end down by 5.
static const char *const wonLines[] = {
    "Congratulations",
    "your mission is complete",
    "...",
    "The DARK APPLEPOLISHER",
    "is no more. Without him",
    "the whole ORBELS",
    "civilisation fell apart",
    "in a single afternoon.",
    "...",
    "The black holes went",
    "back through hyperspace.",
    "The thieves returned",
    "everything, mostly.",
    "The lunatics went home",
    "to their asylum.",
    "...",
    "Command is proud of you.",
    "You will get a medal,",
    "a parade, and a week off.",
    "The week off starts now.",
    "...",
    "Your ship has been",
    "polished for the parade.",
    "Please do not scratch it.",
    "...",
    "But far away, something",
    "round is still rolling.",
    "...",
    "Coming soon to a sector",
    "near you: ORBELS II",
    "",
};

static const char *const gameOverLines[] = {
    "GAME OVER",
};

// Counts the entries at compile time, so a text can grow or shrink without a number to update. It
// needs the array itself: given a pointer, the division would no longer yield the entry count.
#define STORY_SCREEN(lines) { int(sizeof(lines) / sizeof(lines[0])), lines }

// Indexed by StoryId, so the rows must stand in the order of that enum; a swapped pair compiles
// and shows the wrong text. A missing row compiles too, leaving the last screen with zero lines
// and a null pointer.
const StoryScreen storyScreens[STORY_COUNT] = {
    STORY_SCREEN(openingLines),
    STORY_SCREEN(blackHolesLines),
    STORY_SCREEN(bossWarningLines),
    STORY_SCREEN(magnetHolesLines),
    STORY_SCREEN(spitLines),
    STORY_SCREEN(thievesLines),
    STORY_SCREEN(giveBackLines),
    STORY_SCREEN(chipLines),
    STORY_SCREEN(inspectorsLines),
    STORY_SCREEN(lunaticsLines),
    STORY_SCREEN(alarmZoneLines),
    STORY_SCREEN(finalBaseLines),
    STORY_SCREEN(wonLines),
    STORY_SCREEN(gameOverLines),
};

// clang-format on
#undef STORY_SCREEN

// Matches exact level numbers, so a level that is skipped never shows its screen. The result
// points into the static table: callers must test for nullptr and have nothing to free.
const StoryScreen *storyForLevel(int level, int playerCount)
{
    // The boss warning comes with the first BBALLs, which a lone player meets
    // two sectors later than a team.
    switch (level) {
    case 0:
        return &storyScreens[STORY_OPENING];
    // The first level where cooperativeTick can spawn a black hole: its limit 4 * level - 20 is 0
    // at level 5 and 4 at level 6.
    case 6:
        return &storyScreens[STORY_BLACK_HOLES];
    case 11:
        // Tied to k in cooperativeTick: (level - k) * 4 first exceeds 0 at level 11 with k = 10
        // for a team, and at 13 with k = 12 for a lone player. Change them together.
        return playerCount > 1 ? &storyScreens[STORY_BOSS_WARNING] : nullptr;
    case 13:
        return playerCount == 1 ? &storyScreens[STORY_BOSS_WARNING] : nullptr;
    case 20:
        return &storyScreens[STORY_MAGNET_HOLES];
    case 31:
        return &storyScreens[STORY_SPIT];
    case 40:
        return &storyScreens[STORY_THIEVES];
    case 50:
        return &storyScreens[STORY_GIVE_BACK];
    case 60:
        return &storyScreens[STORY_CHIP];
    // level / 70 is an integer division in cooperativeTick, so its inspector limit goes from 0 at
    // level 69 to 1 here.
    case 70:
        return &storyScreens[STORY_INSPECTORS];
    // The briefing runs one level ahead of the random spawns: cooperativeTick wants lunaticCount <
    // level - 80, which first holds at level 81.
    case 80:
        return &storyScreens[STORY_LUNATICS];
    case 90:
        return &storyScreens[STORY_ALARM_ZONE];
    case 99:
        return &storyScreens[STORY_FINAL_BASE];
    default:
        return nullptr;
    }
}

// Runs to its end inside the caller, so when levelTick calls it no further tick happens until the
// player dismisses the screen. The lines array must hold lineCount valid strings; with a count of
// 0 it shows the bare background and still waits.
void showStory(int lineCount, const char *const *lines)
{
    fillStoryPlayfield();
    // 8-pixel glyphs: x = 4 * (80 - length) centres a line on x = 320, and
    // 10-pixel rows centre the block on y = 230.
    for (int i = 0; i < lineCount; i++) {
        // Counts bytes, not letters, so a character encoded in several bytes would push its line
        // off centre.
        int length = int(strlen(lines[i]));
        // For the 14 lines about black holes, rows run from y = 230 - 70 = 160 to 290.
        drawTextWhite((80 - length) * 4, 230 + 10 * i - 5 * lineCount, lines[i]);
    }
    // Has to come before the pause and the wait, since nothing after it draws or presents again.
    presentFrame();
    // A quarter second, then throw away whatever was pressed meanwhile, so the
    // key that ended the level does not also dismiss its briefing.
    paceFrame(250000);
    // Flushing before the pause instead would leave the presses made during it in the queue, and
    // they would end the wait at once.
    flushMessages();
    // Waiting between polls keeps the loop from spinning. Input that does not make pumpMessages
    // return true just leads to another wait.
    while (!pumpMessages())
        waitForInput();
}
