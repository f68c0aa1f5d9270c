// Checks the story screens' texts against what the layout and the callers rely
// on (counts, line width, plain ASCII, fixed openings) and the level table.
#include <gtest/gtest.h>

#include <cstring>

#include "flow/story.h"

namespace {

struct ScreenCase {
    StoryId id;
    int lineCount;
    const char *firstLine;
    const char *secondLine;  // nullptr when only the first line is fixed
};

const ScreenCase screenCases[] = {
    {STORY_OPENING, 8, "The best way", nullptr},
    {STORY_BLACK_HOLES, 14, "Our scientists have", nullptr},
    {STORY_BOSS_WARNING, 12, "The DARK APPLEPOLISHER", nullptr},
    {STORY_MAGNET_HOLES, 6, "ORBELS are not stupid", nullptr},
    {STORY_SPIT, 10, "Orbels have", nullptr},
    {STORY_THIEVES, 16, "During the war", nullptr},
    {STORY_GIVE_BACK, 15, "Their competitors,", nullptr},
    {STORY_CHIP, 9, "After intensive", nullptr},
    {STORY_INSPECTORS, 8, "Standard ORBELS", nullptr},
    {STORY_LUNATICS, 16, " DANGER ", nullptr},
    {STORY_ALARM_ZONE, 10, "You entered the", nullptr},
    {STORY_FINAL_BASE, 15, "Very well", nullptr},
    {STORY_WON, 31, "Congratulations", "your mission is complete"},
    {STORY_GAME_OVER, 1, "GAME OVER", nullptr},
};

static_assert(sizeof(screenCases) / sizeof(screenCases[0]) == STORY_COUNT, "every screen needs a row");

bool isSeparator(const char *line)
{
    return strcmp(line, "...") == 0;
}

TEST(storyScreens, CountsAndFixedOpenings)
{
    for (const ScreenCase &c : screenCases) {
        SCOPED_TRACE(c.firstLine);
        const StoryScreen &screen = storyScreens[c.id];
        ASSERT_EQ(screen.lineCount, c.lineCount);
        ASSERT_NE(screen.lines, nullptr);
        EXPECT_STREQ(screen.lines[0], c.firstLine);
        if (c.secondLine != nullptr) {
            ASSERT_GE(screen.lineCount, 2);
            EXPECT_STREQ(screen.lines[1], c.secondLine);
        }
    }
}

// Longer lines would leave the play field once centred; characters above 126
// have no glyph in the font.
TEST(storyScreens, EveryLineIsShortPrintableAscii)
{
    for (int s = 0; s < STORY_COUNT; s++) {
        const StoryScreen &screen = storyScreens[s];
        for (int i = 0; i < screen.lineCount; i++) {
            SCOPED_TRACE(testing::Message() << "screen " << s << " line " << i);
            const char *line = screen.lines[i];
            ASSERT_NE(line, nullptr);
            EXPECT_LE(strlen(line), 27u) << line;
            for (const char *p = line; *p != '\0'; p++) {
                unsigned char ch = static_cast<unsigned char>(*p);
                EXPECT_GE(ch, 32) << line;
                EXPECT_LE(ch, 126) << line;
            }
        }
    }
}

// Separators only go between paragraphs; the closing screen's trailing empty
// line is padding, so its last printed line is the one that must not be "...".
// Empty lines appear nowhere else.
TEST(storyScreens, SeparatorsSitBetweenParagraphs)
{
    for (int s = 0; s < STORY_COUNT; s++) {
        SCOPED_TRACE(testing::Message() << "screen " << s);
        const StoryScreen &screen = storyScreens[s];
        int last = screen.lineCount - 1;
        if (s == STORY_WON) {
            EXPECT_STREQ(screen.lines[last], "");
            last--;
        }
        EXPECT_FALSE(isSeparator(screen.lines[0]));
        EXPECT_FALSE(isSeparator(screen.lines[last]));
        for (int i = 0; i <= last; i++) {
            EXPECT_STRNE(screen.lines[i], "") << "line " << i;
            if (i > 0) {
                EXPECT_FALSE(isSeparator(screen.lines[i]) && isSeparator(screen.lines[i - 1]))
                    << "two separators at line " << i;
            }
        }
    }
}

TEST(storyScreens, ClosingScreenAnnouncesSequel)
{
    const StoryScreen &won = storyScreens[STORY_WON];
    bool announced = false;
    for (int i = won.lineCount - 4; i < won.lineCount; i++) {
        if (strstr(won.lines[i], "ORBELS II") != nullptr)
            announced = true;
    }
    EXPECT_TRUE(announced);
}

struct LevelCase {
    int level;
    int playerCount;
    int expected;  // a StoryId, or -1 for no screen
};

const LevelCase levelCases[] = {
    {0, 1, STORY_OPENING},
    {0, 5, STORY_OPENING},
    {6, 2, STORY_BLACK_HOLES},
    {11, 1, -1},
    {11, 2, STORY_BOSS_WARNING},
    {11, 5, STORY_BOSS_WARNING},
    {13, 1, STORY_BOSS_WARNING},
    {13, 2, -1},
    {12, 1, -1},
    {20, 3, STORY_MAGNET_HOLES},
    {30, 1, -1},
    {31, 1, STORY_SPIT},
    {40, 4, STORY_THIEVES},
    {50, 1, STORY_GIVE_BACK},
    {60, 2, STORY_CHIP},
    {70, 1, STORY_INSPECTORS},
    {80, 5, STORY_LUNATICS},
    {90, 1, STORY_ALARM_ZONE},
    {98, 1, -1},
    {99, 1, STORY_FINAL_BASE},
    {99, 5, STORY_FINAL_BASE},
    {1, 1, -1},
    {100, 1, -1},
    {-1, 1, -1},
};

TEST(storyForLevel, PicksTheScreenOfItsLevel)
{
    for (const LevelCase &c : levelCases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.playerCount << " players");
        const StoryScreen *screen = storyForLevel(c.level, c.playerCount);
        if (c.expected < 0) {
            EXPECT_EQ(screen, nullptr);
        } else {
            EXPECT_EQ(screen, &storyScreens[c.expected]);
        }
    }
}

// Over a whole game each level briefing appears exactly once, whatever the team
// size, and the closing and game-over screens never come from the level table.
TEST(storyForLevel, EachBriefingOncePerGame)
{
    for (int players = 1; players <= 5; players++) {
        SCOPED_TRACE(testing::Message() << players << " players");
        int seen[STORY_COUNT] = {};
        for (int level = 0; level < 100; level++) {
            const StoryScreen *screen = storyForLevel(level, players);
            if (screen == nullptr)
                continue;
            ASSERT_TRUE(screen >= storyScreens && screen < storyScreens + STORY_COUNT);
            seen[screen - storyScreens]++;
        }
        for (int s = 0; s < STORY_COUNT; s++) {
            int expected = (s == STORY_WON || s == STORY_GAME_OVER) ? 0 : 1;
            EXPECT_EQ(seen[s], expected) << "screen " << s;
        }
    }
}

}  // namespace
