// SDL's virtual joysticks for the pad tests, the backend's tests and the
// game-with-pads tests: a fresh SDL with a configuration folder of its own,
// pads with every control of a game controller or raw joysticks to plug in
// and pull out, and the device events as the backend turns them into ids.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/sdl/sdl_pads.h"

struct Plug {
    int id;
    bool added;
    bool operator==(const Plug &other) const
    {
        return id == other.id && added == other.added;
    }
};

inline std::ostream &operator<<(std::ostream &out, const Plug &plug)
{
    return out << (plug.added ? "added " : "removed ") << plug.id;
}

// Each test starts SDL afresh, with a configuration folder of its own and no
// mappings from the environment.
class Pads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orbels-pads-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        unsetenv("SDL_GAMECONTROLLERCONFIG");
        unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
        sdlPadsPrepare();
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }

    void TearDown() override
    {
        sdlPadsStop();
        while (SDL_NumJoysticks() > 0)
            SDL_JoystickDetachVirtual(0);
        SDL_Quit();
        unsetenv("SDL_GAMECONTROLLERCONFIG");
        unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // A pad with every control of a game controller, as SDL numbers them.
    SDL_JoystickID attachController(const char *name)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        return SDL_JoystickGetDeviceInstanceID(index);
    }

    // The GUID of the device at SDL's index as a mapping line names it:
    // without the name's checksum, as the community's mapping files write them.
    static std::string mappingGuid(int index)
    {
        char guid[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        for (int i = 4; i < 8; i++)
            guid[i] = '0';
        return guid;
    }

    // A joystick SDL has no mapping for: four axes, eight buttons.
    SDL_JoystickID attachRaw()
    {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 8, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        return SDL_JoystickGetDeviceInstanceID(index);
    }

    void detach(SDL_JoystickID instance)
    {
        for (int index = 0; index < SDL_NumJoysticks(); index++) {
            if (SDL_JoystickGetDeviceInstanceID(index) == instance) {
                ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
                return;
            }
        }
        ADD_FAILURE() << "no virtual joystick " << instance;
    }

    // The comings and goings SDL has queued, as the backend turns them into ids.
    std::vector<Plug> plugs()
    {
        sdlPadsUpdate();
        std::vector<Plug> seen;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            SdlPadChange changes[SDL_PAD_CHANGES_MAX];
            const int count = sdlPadsDeviceEvent(&event, changes);
            for (int k = 0; k < count; k++)
                seen.push_back({changes[k].id, changes[k].added});
        }
        return seen;
    }

    PlatformJoystick read(int id)
    {
        sdlPadsUpdate();
        PlatformJoystick reading = {1, 2, 3};
        EXPECT_TRUE(sdlPadsRead(id, &reading)) << "pad " << id;
        return reading;
    }

    std::string status(int id, int *code)
    {
        char name[64];
        *code = sdlPadsStatus(id, name, sizeof name);
        return name;
    }

    std::string folder;
};
