// Names and slots of the page's gamepads, apart from the browser so the tests
// run natively. web_platform.cpp calls these from its gamepad events and joystickStatus.
#include "platform/web/web_pads.h"

#include <cstring>

#include "platform/platform.h"

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Firefox opens the id with the vendor and product as "045e-028e-".
const char *afterNumbers(const char *id)
{
    for (int part = 0; part < 2; part++) {
        int digits = 0;
        while (digits < 4 && isHexDigit(id[digits]))
            digits++;
        if (digits != 4 || id[4] != '-')
            return nullptr;
        id += 5;
    }
    return id;
}

}  // namespace

void webPadName(const char *gamepadId, char *out, int size)
{
    if (out == nullptr || size < 1)
        return;
    out[0] = '\0';
    if (gamepadId == nullptr)
        return;
    const char *start = afterNumbers(gamepadId);
    if (start == nullptr)
        start = gamepadId;
    size_t length = std::strlen(start);
    // Chromium closes it with the numbers and the mapping in brackets: the
    // last bracket goes when it holds those.
    const char *bracket = std::strrchr(start, '(');
    if (bracket != nullptr &&
        (std::strstr(bracket, "Vendor:") != nullptr || std::strstr(bracket, "Product:") != nullptr ||
         std::strstr(bracket, "STANDARD GAMEPAD") != nullptr))
        length = size_t(bracket - start);
    while (length > 0 && (start[length - 1] == ' ' || start[length - 1] == '-'))
        length--;
    while (length > 0 && *start == ' ') {
        start++;
        length--;
    }
    if (length > size_t(size - 1))
        length = size_t(size - 1);
    std::memcpy(out, start, length);
    out[length] = '\0';
}

int webPadStatus(int slot, bool connected, const char *gamepadId, char *out, int size)
{
    if (out != nullptr && size > 0)
        out[0] = '\0';
    if (slot < 0 || slot >= WEB_PAD_SLOTS || !connected)
        return JOYSTICK_ABSENT;
    webPadName(gamepadId, out, size);
    return JOYSTICK_PRESENT;
}

bool webPadEventId(int slot, int *id)
{
    if (slot < 0 || slot >= WEB_PAD_SLOTS)
        return false;
    *id = slot;
    return true;
}
