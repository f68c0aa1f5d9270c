// The picture hash: the picture taken as words of two pixels, in blocks of
// sixteen words; each word is paired with the one eight further on, both
// mixed with keys of their places, and the pair's halves multiplied out,
// 32 by 32 bits to 64. Sixteen lanes keep the products of their own place,
// turned a little at every block so that the order of the blocks counts.
// Where the processor has AVX2, hand-written vector code works the lanes four
// at a time, so the hash keeps up with reading the picture; elsewhere they go
// one by one. Called by orbels-sim and the benchmarks.
#include "tools/lib/picture_hash.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

const int LANES = 16;
const int BLOCK = 2 * LANES;
const uint32_t COLOUR_BITS = 0xFFFFFFu;
// Odd, so the keys of one place do not repeat within 2^32 blocks.
const uint32_t KEY_STEP = 0x9E3779B9u;
const uint64_t PRIME1 = 0x9E3779B185EBCA87ull;
const uint64_t PRIME2 = 0xC2B2AE3D27D4EB4Full;
const uint64_t PRIME3 = 0x165667B19E3779F9ull;

struct Keys {
    uint32_t k[BLOCK];
};

// Keys of every place in a block, from a fixed generator: a moved sprite
// meets other keys, so it changes the products.
constexpr Keys makeKeys()
{
    Keys keys{};
    uint64_t state = 0x243F6A8885A308D3ull;
    for (int i = 0; i < BLOCK; i++) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        keys.k[i] = (uint32_t)(state >> 32);
    }
    return keys;
}

constexpr Keys keys = makeKeys();

inline uint64_t rotateLeft(uint64_t v, int bits)
{
    return (v << bits) | (v >> (64 - bits));
}

inline uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= PRIME2;
    h ^= h >> 29;
    h *= PRIME3;
    h ^= h >> 32;
    return h;
}

// The definition of the hash, lane by lane.
void lanesByDefinition(const uint32_t *pixels, size_t blocks, uint64_t *lane)
{
    uint32_t key[BLOCK];
    for (int k = 0; k < BLOCK; k++)
        key[k] = keys.k[k];
    for (size_t n = 0; n < blocks; n++) {
        const uint32_t *p = pixels + n * BLOCK;
        for (int k = 0; k < LANES; k++) {
            const uint32_t a = (p[k] & COLOUR_BITS) ^ key[k];
            const uint32_t b = (p[k + LANES] & COLOUR_BITS) ^ key[k + LANES];
            lane[k] += (uint64_t)a * b;
        }
        // Every block has keys of its own, so the order of the blocks counts.
        for (int k = 0; k < BLOCK; k++)
            key[k] += KEY_STEP;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same lanes four at a time: one multiplication takes the even places
// of eight pixels, a second the odd ones moved down.
__attribute__((target("avx2"))) void lanesWithVectors(const uint32_t *pixels, size_t blocks, uint64_t *lane)
{
    const __m256i colour = _mm256_set1_epi32((int)COLOUR_BITS);
    const __m256i step = _mm256_set1_epi32((int)KEY_STEP);
    __m256i key[4];
    for (int v = 0; v < 4; v++)
        key[v] = _mm256_loadu_si256((const __m256i *)(keys.k + 8 * v));
    __m256i even0 = _mm256_setzero_si256(), odd0 = even0, even1 = even0, odd1 = even0;
    for (size_t n = 0; n < blocks; n++) {
        const __m256i *p = (const __m256i *)(pixels + n * BLOCK);
        const __m256i a0 = _mm256_xor_si256(_mm256_and_si256(_mm256_loadu_si256(p), colour), key[0]);
        const __m256i a1 = _mm256_xor_si256(_mm256_and_si256(_mm256_loadu_si256(p + 1), colour), key[1]);
        const __m256i b0 = _mm256_xor_si256(_mm256_and_si256(_mm256_loadu_si256(p + 2), colour), key[2]);
        const __m256i b1 = _mm256_xor_si256(_mm256_and_si256(_mm256_loadu_si256(p + 3), colour), key[3]);
        even0 = _mm256_add_epi64(even0, _mm256_mul_epu32(a0, b0));
        odd0 = _mm256_add_epi64(odd0, _mm256_mul_epu32(_mm256_srli_epi64(a0, 32), _mm256_srli_epi64(b0, 32)));
        even1 = _mm256_add_epi64(even1, _mm256_mul_epu32(a1, b1));
        odd1 = _mm256_add_epi64(odd1, _mm256_mul_epu32(_mm256_srli_epi64(a1, 32), _mm256_srli_epi64(b1, 32)));
        for (int v = 0; v < 4; v++)
            key[v] = _mm256_add_epi32(key[v], step);
    }
    uint64_t e0[4], o0[4], e1[4], o1[4];
    _mm256_storeu_si256((__m256i *)e0, even0);
    _mm256_storeu_si256((__m256i *)o0, odd0);
    _mm256_storeu_si256((__m256i *)e1, even1);
    _mm256_storeu_si256((__m256i *)o1, odd1);
    for (int j = 0; j < 4; j++) {
        lane[2 * j] += e0[j];
        lane[2 * j + 1] += o0[j];
        lane[8 + 2 * j] += e1[j];
        lane[8 + 2 * j + 1] += o1[j];
    }
}
#endif

uint64_t finish(const uint64_t *lane, const uint32_t *pixels, size_t done, size_t count)
{
    uint64_t h = (uint64_t)count * PRIME1;
    for (int k = 0; k < LANES; k++)
        h = rotateLeft(h ^ mix(lane[k]), 29) * PRIME1;
    // A picture that is not a whole number of blocks: the rest, a pixel at a time.
    for (size_t i = done; i < count; i++)
        h = rotateLeft(h ^ ((pixels[i] & COLOUR_BITS) ^ keys.k[i % BLOCK]), 29) * PRIME1;
    return mix(h);
}

}  // namespace

uint64_t pictureHash(const uint32_t *pixels, size_t count)
{
    uint64_t lane[LANES] = {};
    const size_t blocks = count / BLOCK;
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2")) {
        lanesWithVectors(pixels, blocks, lane);
        return finish(lane, pixels, blocks * BLOCK, count);
    }
#endif
    lanesByDefinition(pixels, blocks, lane);
    return finish(lane, pixels, blocks * BLOCK, count);
}

uint64_t pictureHashByDefinition(const uint32_t *pixels, size_t count)
{
    uint64_t lane[LANES] = {};
    const size_t blocks = count / BLOCK;
    lanesByDefinition(pixels, blocks, lane);
    return finish(lane, pixels, blocks * BLOCK, count);
}
