// The hash of a presented picture that orbels-sim writes for every pass
// (--hashes) and the golden games compare; the benchmarks time it.
#pragma once

#include <cstddef>
#include <cstdint>

// Hashes count pixels of 0x00RRGGBB; the unused top byte does not count.
// Equal pictures give equal hashes on every machine and build.
uint64_t pictureHash(const uint32_t *pixels, size_t count);
// The same, lane by lane without the vector instructions some machines
// have; the tests hold the two to the same result.
uint64_t pictureHashByDefinition(const uint32_t *pixels, size_t count);
