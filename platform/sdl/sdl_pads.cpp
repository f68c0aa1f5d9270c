// The pads of the SDL backend: SDL's game controller layer where a pad has a
// mapping (SDL's built-in ones, the file SDL_GAMECONTROLLERCONFIG_FILE names,
// gamecontrollerdb.txt in the configuration folder, SDL_GAMECONTROLLERCONFIG),
// the raw joystick where it has none, and a fixed table of ids that pads take
// and leave as they come and go.
#include "platform/sdl/sdl_pads.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"

namespace {

struct Pad {
    bool used;
    SDL_JoystickID instance;
    SDL_Joystick *joystick;
    SDL_GameController *controller;  // null: no mapping, read as a raw joystick
    unsigned order;                  // when it was opened: the one waiting longest moves down first
};

Pad pads[SDL_PAD_SLOTS];
int startCount;
bool started;
unsigned opened;

int slotOf(SDL_JoystickID instance)
{
    for (int id = 0; id < SDL_PAD_SLOTS; id++) {
        if (pads[id].used && pads[id].instance == instance)
            return id;
    }
    return -1;
}

// Opens the device at SDL's index into the first free id; -1 when it cannot.
int openPad(int deviceIndex)
{
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (instance < 0 || slotOf(instance) >= 0)
        return -1;
    int id = 0;
    while (id < SDL_PAD_SLOTS && pads[id].used)
        id++;
    if (id == SDL_PAD_SLOTS)
        return -1;
    Pad pad = {};
    if (SDL_IsGameController(deviceIndex)) {
        pad.controller = SDL_GameControllerOpen(deviceIndex);
        pad.joystick = pad.controller ? SDL_GameControllerGetJoystick(pad.controller) : nullptr;
    }
    if (!pad.joystick)
        pad.joystick = SDL_JoystickOpen(deviceIndex);
    if (!pad.joystick)
        return -1;
    pad.used = true;
    pad.instance = SDL_JoystickInstanceID(pad.joystick);
    pad.order = opened++;
    pads[id] = pad;
    return id;
}

void closePad(int id)
{
    if (pads[id].controller)
        SDL_GameControllerClose(pads[id].controller);
    else if (pads[id].joystick)
        SDL_JoystickClose(pads[id].joystick);
    pads[id] = Pad{};
}

// SDL reads SDL_GAMECONTROLLERCONFIG when it starts, before the file is read;
// the variable is applied again after it, so a mapping given for one run wins.
void addMappingsFromEnvironment()
{
    const char *value = std::getenv("SDL_GAMECONTROLLERCONFIG");
    if (value == nullptr)
        return;
    char line[1024];
    while (*value) {
        size_t length = std::strcspn(value, "\r\n");
        if (length > 0 && length < sizeof line) {
            std::memcpy(line, value, length);
            line[length] = '\0';
            SDL_GameControllerAddMapping(line);
        }
        value += length;
        while (*value == '\r' || *value == '\n')
            value++;
    }
}

uint32_t axisValue(int value)
{
    return uint32_t(value + 32768);
}

void readController(SDL_GameController *controller, PlatformJoystick *reading)
{
    reading->x = axisValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
    reading->y = axisValue(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    // The d-pad steers as well as the stick, and wins on the axis it is pushed along.
    bool left = SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    bool right = SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    bool up = SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_UP);
    bool down = SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    if (left != right)
        reading->x = left ? 0 : 65535;
    if (up != down)
        reading->y = up ? 0 : 65535;
    // The face buttons and the triggers are the joystick's buttons.
    static const SDL_GameControllerButton FACE[4] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                                     SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y};
    reading->buttons = 0;
    for (int b = 0; b < 4; b++) {
        if (SDL_GameControllerGetButton(controller, FACE[b]))
            reading->buttons |= 1u << b;
    }
    if (SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > SDL_PAD_TRIGGER_PRESSED)
        reading->buttons |= 1u << 4;
    if (SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > SDL_PAD_TRIGGER_PRESSED)
        reading->buttons |= 1u << 5;
}

// A device SDL knows no mapping for: its first two axes and any button.
void readRaw(SDL_Joystick *joystick, PlatformJoystick *reading)
{
    int axes = SDL_JoystickNumAxes(joystick);
    reading->x = axes > 0 ? axisValue(SDL_JoystickGetAxis(joystick, 0)) : 0x8000;
    reading->y = axes > 1 ? axisValue(SDL_JoystickGetAxis(joystick, 1)) : 0x8000;
    reading->buttons = 0;
    int buttons = SDL_JoystickNumButtons(joystick);
    for (int b = 0; b < buttons; b++) {
        if (SDL_JoystickGetButton(joystick, b))
            reading->buttons |= 1u << (b < 31 ? b : 31);
    }
}

// A file of mappings, read as the game reads any file: only a regular file
// of a sane size. Left to SDL, a FIFO put there would block the start in its
// open for good (deaf to SIGTERM too), and /dev/zero would be read until
// memory ran out. SDL's cost grows with the square of the mappings (each new
// one is looked for among all before it): ten thousand take about a second,
// the community's list of every known pad a few thousand. A missing file is
// the usual case and says nothing.
void addMappingsFromFile(const char *path)
{
    const size_t MAPPINGS_MAX_BYTES = 4u << 20;
    const int MAPPINGS_MAX_LINES = 10000;
    char *text = (char *)std::malloc(MAPPINGS_MAX_BYTES);
    if (!text)
        return;
    size_t length = 0;
    FileProblem problem = FILE_OK;
    if (readRegularFile(path, text, MAPPINGS_MAX_BYTES, &length, &problem)) {
        int mappings = 0;
        for (size_t at = 0; at < length; at++) {
            const bool lineStarts = at == 0 || text[at - 1] == '\n';
            if (lineStarts && text[at] != '#' && text[at] != '\n' && text[at] != '\r')
                mappings++;
        }
        if (mappings > MAPPINGS_MAX_LINES) {
            std::fprintf(stderr, "orbels: %s holds more than %d mappings; none read from it\n", path,
                         MAPPINGS_MAX_LINES);
        } else if (mappings > 0) {
            // Without a mapping there is nothing to read; SDL refuses a memory
            // of no bytes, and an empty file would be reported as broken.
            SDL_RWops *bytes = SDL_RWFromConstMem(text, (int)length);
            if (!bytes || SDL_GameControllerAddMappingsFromRW(bytes, 1) < 0)
                std::fprintf(stderr, "orbels: %s: %s\n", path, SDL_GetError());
        }
    } else if (problem != FILE_MISSING) {
        std::fprintf(stderr, "orbels: %s %s; no pad mappings read from it\n", path, fileProblemText(problem));
    }
    std::free(text);
}

}  // namespace

void sdlPadsPrepare()
{
    // Joysticks are read even while another window has the keyboard.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The backend reads the devices itself when the game polls; left to SDL's
    // event loop, a wait with a pad plugged in would poll every millisecond.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
}

bool sdlPadsMappingsPath(char *out, int capacity)
{
    char folder[PATH_CAPACITY];
    if (!configDirectory(folder, sizeof folder))
        return false;
    int length = std::snprintf(out, size_t(capacity), "%s/gamecontrollerdb.txt", folder);
    return length > 0 && length < capacity;
}

bool sdlPadsStart()
{
    // The file SDL_GAMECONTROLLERCONFIG_FILE names is read here as the
    // user's own is, not by SDL as it starts (with a plain open, see
    // addMappingsFromFile); the hint is emptied only while SDL starts, so
    // the variable still counts at the next start.
    char named[PATH_CAPACITY] = "";
    const char *hint = SDL_GetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE);
    if (hint && std::strlen(hint) < sizeof named)
        std::strcpy(named, hint);
    SDL_SetHintWithPriority(SDL_HINT_GAMECONTROLLERCONFIG_FILE, "", SDL_HINT_OVERRIDE);
    int status = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_ResetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE);
    if (status != 0)
        return false;
    started = true;
    // Only the comings and goings are events; readings are taken on demand.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_EventState(SDL_JOYDEVICEADDED, SDL_ENABLE);
    SDL_EventState(SDL_JOYDEVICEREMOVED, SDL_ENABLE);

    // In SDL's order: its variable's file, then ours over it.
    if (named[0])
        addMappingsFromFile(named);
    char path[PATH_CAPACITY];
    if (sdlPadsMappingsPath(path, sizeof path))
        addMappingsFromFile(path);
    addMappingsFromEnvironment();

    startCount = 0;
    int devices = SDL_NumJoysticks();
    for (int index = 0; index < devices; index++) {
        int id = openPad(index);
        if (id >= 0 && id + 1 > startCount)
            startCount = id + 1;
    }
    return true;
}

void sdlPadsStop()
{
    for (int id = 0; id < SDL_PAD_SLOTS; id++) {
        if (pads[id].used)
            closePad(id);
    }
    if (started)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
    startCount = 0;
}

void sdlPadsUpdate()
{
    if (started)
        SDL_JoystickUpdate();
}

int sdlPadsDeviceEvent(const SDL_Event *event, SdlPadChange changes[SDL_PAD_CHANGES_MAX])
{
    if (event->type != SDL_JOYDEVICEADDED && event->type != SDL_JOYDEVICEREMOVED)
        return 0;
    int count = 0;
    const int slot = event->type == SDL_JOYDEVICEREMOVED ? slotOf(event->jdevice.which) : -1;
    if (slot >= 0) {
        closePad(slot);
        changes[count++] = {slot, false};
    }
    // A pad plugged in while the ids the game reads were all taken would
    // otherwise go unread until it was plugged in again; it takes the id now
    // free, as it would if it were plugged in now. With several waiting, the
    // first plugged in goes; the pads that stay where they were keep their ids.
    int waiting = -1;
    if (slot >= 0 && slot < SDL_PAD_READ_IDS) {
        for (int id = SDL_PAD_READ_IDS; id < SDL_PAD_SLOTS; id++) {
            if (pads[id].used && (waiting < 0 || pads[id].order < pads[waiting].order))
                waiting = id;
        }
    }
    if (waiting >= 0) {
        pads[slot] = pads[waiting];
        pads[waiting] = Pad{};
        changes[count++] = {waiting, false};
        changes[count++] = {slot, true};
    }
    // Every device SDL lists without an id gets one, not only the one the
    // event names: a pad pulled out while another's arrival is queued makes
    // SDL renumber the queued arrivals by its own list of open joysticks, and
    // with two pulled out at once the arrival can be dropped or name another
    // device, which would leave the new pad unread until it was plugged in
    // again. The pads there at start-up announce themselves too; they have
    // their ids.
    const int devices = SDL_NumJoysticks();
    for (int index = 0; index < devices && count < SDL_PAD_CHANGES_MAX; index++) {
        const int id = openPad(index);
        if (id >= 0)
            changes[count++] = {id, true};
    }
    return count;
}

int sdlPadsStartCount()
{
    return startCount;
}

bool sdlPadsRead(int id, PlatformJoystick *reading)
{
    if (id < 0 || id >= SDL_PAD_SLOTS || !pads[id].used || !SDL_JoystickGetAttached(pads[id].joystick))
        return false;
    if (pads[id].controller)
        readController(pads[id].controller, reading);
    else
        readRaw(pads[id].joystick, reading);
    return true;
}

int sdlPadsStatus(int id, char *name, int size)
{
    if (name != nullptr && size > 0)
        name[0] = '\0';
    // Without a joystick service no pad can be there, which is worth saying too.
    if (id < 0 || id >= SDL_PAD_SLOTS || !pads[id].used)
        return JOYSTICK_ABSENT;
    const char *padName =
        pads[id].controller ? SDL_GameControllerName(pads[id].controller) : SDL_JoystickName(pads[id].joystick);
    if (name != nullptr && size > 0 && padName != nullptr)
        std::snprintf(name, size_t(size), "%s", padName);
    return JOYSTICK_PRESENT;
}
