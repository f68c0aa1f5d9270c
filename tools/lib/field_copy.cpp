// The memcpy anchor that orbels-sim --bench and the frame, present, scene and world
// benchmarks set their figures beside: batches of play-field copies, the median of them.
#include "tools/lib/field_copy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>

double fieldCopySeconds()
{
    const int pixels = 640 * 460;
    static uint32_t from[pixels], to[pixels];
    for (int i = 0; i < pixels; i++)
        from[i] = (uint32_t)i * 2654435761u;
    const int batches = 21, copies = 20;
    double times[batches];
    for (int b = 0; b < batches; b++) {
        timespec start, end;
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (int c = 0; c < copies; c++) {
            std::memcpy(to, from, sizeof to);
            // The copy must happen: the next reads what it wrote.
            from[c] ^= to[(c * 7919) % pixels] & 1;
        }
        clock_gettime(CLOCK_MONOTONIC, &end);
        times[b] = ((double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9) / copies;
    }
    std::sort(times, times + batches);
    return times[batches / 2];
}
