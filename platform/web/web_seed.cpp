// Reading the seed of a page address; plain C++, so the tests run natively.
// web_platform asks it once, when the game seeds its generator.
#include "platform/web/web_seed.h"

#include <cerrno>
#include <cstdlib>

bool webParseSeed(const char *text, int64_t *seconds)
{
    if (text == nullptr || *text == '\0')
        return false;
    char *end = nullptr;
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0')
        return false;
    *seconds = (int64_t)value;
    return true;
}
