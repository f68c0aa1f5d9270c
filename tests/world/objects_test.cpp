// Object table: type properties, the free-spot search, spawning into the
// table and the census.
#include "world_fixture.h"

namespace {

// Checks the radius and mass of each type, the random search for a free spot, the choice of a slot
// for a spawn and the census. spawnObject ties these together: it needs both a slot and a free
// position, then leaves a creator there which countObjects counts by its pendingType. The first
// playerCount slots belong to ships, so playerCount must be set before a spawn. The tests follow
// the search through the random generator, predicting its first candidate and counting the draws
// it used.
class Objects : public World
{
};

TEST_F(Objects, TypeProperties)
{
    // The values are matched to fields by position, so a new or moved field in the struct shifts
    // them. The masses the rows expect differ between fields, which exposes a type that reads the
    // wrong one. The types -1, 11 and 1000 lie outside the known range and must give 0 for both
    // properties.
    difficultyParams = DifficultyParams{1, 1, 1, 1, 1, 3.5f, 9, 8.5f, 34.5f, 2.5f, 3.25f, 4.5f};
    const struct {
        int type, radius;
        float mass;
    } cases[] = {{OBJ_NONE, 0, 0.0f},
                 {OBJ_SHIP, 14, 4.5f},
                 {OBJ_BALL, 8, 3.5f},
                 {OBJ_LETTER, 8, 3.5f},
                 {OBJ_CREATOR, 0, 0.0f},
                 {OBJ_BLACKHOLE, 12, 8.5f},
                 {OBJ_BBALL, 16, 8.5f},
                 {OBJ_APPLEPOLISHER, 32, 34.5f},
                 {OBJ_INSPECTOR, 14, 2.5f},
                 {OBJ_MAGNETHOLE, 12, 8.5f},
                 {OBJ_LUNATIC, 5, 3.25f},
                 {-1, 0, 0.0f},
                 {11, 0, 0.0f},
                 {1000, 0, 0.0f}};
    for (auto c : cases) {
        EXPECT_EQ(objectRadius(c.type), c.radius) << c.type;
        EXPECT_EQ(objectMass(c.type), c.mass) << c.type;
    }
}

// Where the first candidate of the search will be.
void firstCandidate(int &x, int &y)
{
    // This repeats the search's own formula and draw order on a copy of the generator, so it must
    // run just before findFreePosition with no draw in between. A first draw of 1234 gives 1234 %
    // 580 + 30 = 104.
    Lcg l = predictor();
    x = l.next() % 580 + 30;
    y = l.next() % 400 + 30;
}

TEST_F(Objects, FreePositionTouchingIsFineOverlapIsNot)
{
    // The searched radius 14 and the object's 10 add up to 24. At a distance of 24 the circles
    // just touch and the spot is accepted; at 23.9 it is refused, even when the object is dead.
    const struct {
        const char *name;
        float offset;
        int live;
        bool firstTaken;
    } cases[] = {
        {"exactly touching", 24.0f, 1, true},
        {"overlapping by a little", 23.9f, 1, false},
        {"dead object still blocks", 23.9f, 0, false},
        {"far away", 200.0f, 1, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        resetWorld();
        int cx, cy;
        firstCandidate(cx, cy);
        GameObject &o = place(0, OBJ_BALL, cx + c.offset, (float)cy);
        o.radius = 10;
        o.live = c.live;
        float x = -1, y = -1;
        unsigned int before = randomState;
        ASSERT_TRUE(findFreePosition(14.0f, &x, &y));
        EXPECT_EQ(x == cx && y == cy, c.firstTaken);
        // Each candidate costs two draws, one per axis. Four draws mean that the second candidate
        // was free, which depends on the fixture's random state.
        EXPECT_EQ(drawsSince(before), c.firstTaken ? 2 : 4);
    }
}

TEST_F(Objects, FreePositionGivesUpAfterAllTries)
{
    GameObject &o = place(0, OBJ_BLACKHOLE, 320, 230);
    // Candidates lie at most about 352 pixels from the centre, so a radius of 1000 blocks all of
    // them.
    o.radius = 1000;
    float x = -7, y = -8;
    unsigned int before = randomState;
    EXPECT_FALSE(findFreePosition(14.0f, &x, &y));
    // On failure the caller's variables keep their values, and the search has spent two draws on
    // each try.
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -8);
    EXPECT_EQ(drawsSince(before, 30000), 2 * FREE_POSITION_TRIES);
}

TEST_F(Objects, FreePositionsStayOnTheGrid)
{
    for (int k = 0; k < 2000; k++) {
        float x, y;
        // With radius 0 and no object placed, each first candidate is accepted. The limits come
        // from the remainders: 579 + 30 = 609 and 399 + 30 = 429.
        ASSERT_TRUE(findFreePosition(0.0f, &x, &y));
        ASSERT_GE(x, 30);
        ASSERT_LE(x, 609);
        ASSERT_GE(y, 30);
        ASSERT_LE(y, 429);
        ASSERT_EQ(x, (float)(int)x);
    }
}

TEST_F(Objects, SpawnFillsACreator)
{
    playerCount = 2;
    place(0, OBJ_SHIP, 100, 100);
    place(1, OBJ_SHIP, 200, 100);
    // Slot 2 gets leftovers before it belongs to the table. The spawn has to replace the timer and
    // the target, or the new creator would count down from 9 and be bound to slot 4.
    objects[2].score = 77;
    objects[2].thiefToolkit = 1;
    objects[2].timer = 9;
    objects[2].target = 4;
    objectCount = 2;
    difficultyParams.shipAccel = 1.7f;
    spawnObject(OBJ_BBALL);
    ASSERT_EQ(objectCount, 3);
    const GameObject &c = objects[2];
    EXPECT_EQ(c.type, OBJ_CREATOR);
    EXPECT_EQ(c.pendingType, OBJ_BBALL);
    EXPECT_EQ(c.live, 0);
    EXPECT_EQ(c.lives, 1);
    EXPECT_EQ(c.target, -1);
    EXPECT_EQ(c.timer, CREATOR_FRAMES);
    // The creator already has the radius of the object it will become, although objectRadius gives
    // 0 for a creator. The accel is taken from shipAccel.
    EXPECT_EQ(c.radius, 16);
    EXPECT_EQ(c.mass, 8.0f);
    EXPECT_EQ(c.accel, 1.7f);
    EXPECT_EQ(c.letter, ' ');
    EXPECT_EQ(c.vx, 0.0f);
    EXPECT_EQ(c.angle, 0.0f);
    EXPECT_EQ(c.score, 77);              // untouched
    EXPECT_EQ(c.thiefToolkit, 1);        // untouched
    EXPECT_EQ(particleWriteIndex, 804);  // the implosion of a radius-16 object
}

TEST_F(Objects, SpawnSlotChoice)
{
    // Slots: 0 dead ship, 1 live ship, 2 live ball, 3 creator counting down,
    // 4 dead ball, 5 dead letter.
    auto build = [] {
        resetWorld();
        // With two players, slots 0 and 1 are kept for ships, so the dead ship in slot 0 is not
        // free. The creator in slot 3 is not live either, so the choice of a slot has to look at
        // the type as well as at live.
        playerCount = 2;
        place(0, OBJ_SHIP, 40, 40).live = 0;
        place(1, OBJ_SHIP, 600, 40);
        place(2, OBJ_BALL, 600, 420);
        GameObject &c = place(3, OBJ_CREATOR, 40, 420);
        c.live = 0;
        c.pendingType = OBJ_BALL;
        place(4, OBJ_BALL, 320, 40).live = 0;
        place(5, OBJ_LETTER, 320, 420).live = 0;
    };
    build();
    spawnObject(OBJ_BALL);
    EXPECT_EQ(objects[4].type, OBJ_CREATOR);  // the lowest free slot above the ships
    EXPECT_EQ(objects[0].type, OBJ_SHIP);     // a ship slot is never reused
    EXPECT_EQ(objects[3].pendingType, OBJ_BALL);
    EXPECT_EQ(objectCount, 6);
    // Slot 4 now holds a creator and is taken, so this spawn gets slot 5. The next finds no free
    // slot and extends the table to 7.
    spawnObject(OBJ_LUNATIC);
    EXPECT_EQ(objects[5].pendingType, OBJ_LUNATIC);
    spawnObject(OBJ_INSPECTOR);
    EXPECT_EQ(objectCount, 7);  // appended
    EXPECT_EQ(objects[6].pendingType, OBJ_INSPECTOR);
}

TEST_F(Objects, SpawnIntoAFullTableDoesNothing)
{
    playerCount = 1;
    for (int s = 0; s < MAX_OBJECTS; s++)
        place(s, s == 0 ? OBJ_SHIP : OBJ_BALL, 100, 100);
    GameObject before[MAX_OBJECTS];
    memcpy(before, objects, sizeof before);
    // An unchanged random state shows that a full table is noticed before the search for a
    // position draws anything.
    unsigned int seed = randomState;
    spawnObject(OBJ_BALL);
    EXPECT_EQ(objectCount, 255);
    EXPECT_EQ(randomState, seed);
    EXPECT_EQ(particleWriteIndex, 0);
    EXPECT_EQ(memcmp(before, objects, sizeof before), 0);
}

TEST_F(Objects, SpawnWithNoRoomChangesNothing)
{
    playerCount = 1;
    place(0, OBJ_SHIP, 320, 230).radius = 1000;
    GameObject &dead = place(1, OBJ_BALL, 50, 60);
    dead.live = 0;
    // The dead ball's slot could be reused, but the ship's radius of 1000 blocks every position.
    // The slot must not be written until a position has been found.
    GameObject before = dead;
    spawnObject(OBJ_BALL);
    EXPECT_EQ(memcmp(&before, &objects[1], sizeof before), 0);
    EXPECT_EQ(objectCount, 2);
    EXPECT_EQ(particleWriteIndex, 0);
}

TEST_F(Objects, CensusCountsCreatorsAsWhatTheyBecome)
{
    // The two ships are slot 0 and the respawning one in slot 11. The two balls are the ball in
    // slot 2 and the letter in slot 3. The two lunatics are slot 9 and the creator in slot 10.
    place(0, OBJ_SHIP, 100, 100);
    place(1, OBJ_SHIP, 100, 100).live = 0;  // out of the game
    place(2, OBJ_BALL, 100, 100);
    place(3, OBJ_LETTER, 100, 100);
    place(4, OBJ_BLACKHOLE, 100, 100);
    place(5, OBJ_MAGNETHOLE, 100, 100);
    place(6, OBJ_BBALL, 100, 100);
    place(7, OBJ_APPLEPOLISHER, 100, 100);
    place(8, OBJ_INSPECTOR, 100, 100);
    place(9, OBJ_LUNATIC, 100, 100);
    GameObject &c = place(10, OBJ_CREATOR, 100, 100);
    c.live = 0;
    c.pendingType = OBJ_LUNATIC;
    GameObject &r = place(11, OBJ_CREATOR, 100, 100);  // a ship respawning
    r.live = 0;
    r.pendingType = OBJ_SHIP;
    place(12, OBJ_BALL, 100, 100).live = 0;
    GameObject &odd = place(13, OBJ_CREATOR, 100, 100);
    odd.live = 0;
    // An unknown pendingType must fall into no count, and must not be used unchecked as an index.
    odd.pendingType = 99;
    place(20, OBJ_BALL, 100, 100);
    objectCount = 20;  // slot 20 lies beyond the table's end
    // A stale value shows that countObjects starts from zero instead of adding to the last census.
    shipCount = 55;
    countObjects();
    EXPECT_EQ(shipCount, 2);
    EXPECT_EQ(ballCount, 2);
    EXPECT_EQ(blackHoleCount, 1);
    EXPECT_EQ(magnetHoleCount, 1);
    EXPECT_EQ(bballCount, 1);
    EXPECT_EQ(applepolisherCount, 1);
    EXPECT_EQ(inspectorCount, 1);
    EXPECT_EQ(lunaticCount, 2);
}

TEST_F(Objects, SpawnedCreatorIsCountedAtOnce)
{
    playerCount = 1;
    place(0, OBJ_SHIP, 100, 100);
    spawnObject(OBJ_MAGNETHOLE);
    countObjects();
    EXPECT_EQ(magnetHoleCount, 1);
}

}  // namespace
