// Reading the seed of a page address; plain C++, so the tests run natively.
// web_platform asks it once, when the game seeds its generator.
#include "platform/web/web_seed.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool webParseSeed(const char *text, size_t length, int count, int64_t *seconds)
{
    if (count != 1 || text == nullptr || *text == '\0' || std::strlen(text) != length)
        return false;
    char *end = nullptr;
    errno = 0;
    long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0')
        return false;
    *seconds = (int64_t)value;
    return true;
}
