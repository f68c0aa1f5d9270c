// gensounds: synthesises the game's seven sound effects and writes them as
// 8-bit mono WAV files at 11025 Hz into the folder named on the command line.
// The build runs it as `gensounds OUTDIR` to fill sounds/ beside the game.
//
// Every sample comes from integer arithmetic (phase accumulators, a polynomial
// sine, a local xorshift32 noise source), so the files are byte-identical on
// every machine and compiler; no libm call or floating point is involved.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

const int SAMPLE_RATE = 11025;
const int MAX_SAMPLES = 3 * SAMPLE_RATE;
const int HEADER_SIZE = 44;
const int32_t UNITY = 32768;  // gain 1.0 in the Q15 gains below

// One sound is synthesised into mixBuffer at a nominal Q15 scale, then
// cleaned up and normalised into fileBuffer behind its header.
int32_t mixBuffer[MAX_SAMPLES];
uint8_t fileBuffer[HEADER_SIZE + MAX_SAMPLES];
uint32_t noiseState;

// ---- oscillators -----------------------------------------------------------

// Phase increment per sample for a frequency given in hundredths of a hertz,
// so note tables can be exact to the cent without floating point.
uint32_t phaseStep(int64_t centiHz)
{
    return (uint32_t)((centiHz << 32) / (SAMPLE_RATE * 100LL));
}

// Parabolic sine with one refinement step: within 0.1 % of the real sine,
// which is far below what an 8-bit sample can show.
int32_t sineWave(uint32_t phase)
{
    int32_t p = (int32_t)(phase >> 16);  // 0..65535 over a whole period
    bool negative = p >= 32768;
    int32_t x = negative ? p - 32768 : p;                      // 0..32767 over half a period
    int32_t y = (int32_t)(((int64_t)x * (32768 - x)) / 8192);  // 0..32768
    int32_t y2 = (int32_t)(((int64_t)y * y) / 32768);
    y += (225 * (y2 - y)) / 1000;
    return negative ? -y : y;
}

// Triangle that starts at zero and rises, like the sine.
int32_t triangleWave(uint32_t phase)
{
    int32_t p = (int32_t)((phase + 0x40000000u) >> 16);
    return p < 32768 ? 2 * p - 32768 : 98304 - 2 * p;
}

// duty is the high part of the period as a fraction of 2^32.
int32_t pulseWave(uint32_t phase, uint32_t duty)
{
    return phase < duty ? 24000 : -24000;
}

const uint32_t DUTY_QUARTER = 0x40000000u;
const uint32_t DUTY_HALF = 0x80000000u;

// xorshift32 with a fixed seed per sound: the same hiss on every run.
int32_t noiseSample()
{
    uint32_t x = noiseState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noiseState = x;
    return (int32_t)(x >> 16) - 32768;
}

// ---- envelopes and filters -------------------------------------------------

int32_t applyGain(int32_t value, int32_t gainQ15)
{
    return (int32_t)(((int64_t)value * gainQ15) / UNITY);
}

// Straight line from one Q15 gain to another across [0, length).
int32_t ramp(int32_t from, int32_t to, int64_t pos, int64_t length)
{
    if (pos <= 0)
        return from;
    if (pos >= length)
        return to;
    return from + (int32_t)(((int64_t)(to - from) * pos) / length);
}

// Per-sample multiplier in Q30 for an exponential decay that falls to 1/e
// after timeConstant samples (1 - 1/T is exp(-1/T) to well under 0.1 %).
int64_t decayFactor(int64_t timeConstant)
{
    return (1LL << 30) - (1LL << 30) / timeConstant;
}

struct Decay {
    int64_t level;   // Q30, starts at 1.0
    int64_t factor;  // Q30 multiplier per sample
};

Decay makeDecay(int64_t timeConstant)
{
    Decay d;
    d.level = 1LL << 30;
    d.factor = decayFactor(timeConstant);
    return d;
}

// Returns the current level as a Q15 gain, then moves one sample on.
int32_t nextDecay(Decay &d)
{
    int32_t gain = (int32_t)(d.level >> 15);
    d.level = (d.level * d.factor) >> 30;
    return gain;
}

struct OnePole {
    int64_t y;
};

// Q16 coefficient of a one-pole low-pass: w / (1 + w) with w = 2 pi fc / rate,
// close enough to 1 - exp(-w) for shaping a tone and monotonic up to Nyquist.
int32_t lowpassCoefficient(int64_t hz)
{
    int64_t w = hz * 411775 / SAMPLE_RATE;  // 2 pi * 65536 = 411775
    return (int32_t)(w * 65536 / (65536 + w));
}

int32_t lowpass(OnePole &f, int32_t x, int32_t coefficient)
{
    f.y += ((int64_t)x * 65536 - f.y) * coefficient / 65536;
    return (int32_t)(f.y / 65536);
}

// ---- the seven sounds ------------------------------------------------------
// Each fills mixBuffer and returns its length in samples.

// A level begins: G4 C5 E5 G5 stepping up, then a held C6 over G5 and a C4
// bass, with a touch of vibrato; bright 25 % pulses like an early sound card.
int makeStart()
{
    const int LENGTH = 11025;
    const int NOTE = 1200;  // 109 ms per step
    const int64_t steps[4] = {39200, 52325, 65926, 78399};
    const int FINAL = 4 * NOTE;
    uint32_t lead = 0, harmony = 0, bass = 0, vibrato = 0;
    OnePole tone = {0};
    int32_t toneCoefficient = lowpassCoefficient(3200);
    for (int i = 0; i < LENGTH; i++) {
        int64_t leadHz, harmonyHz, bassHz;
        int32_t env;
        if (i < FINAL) {
            int n = i / NOTE, t = i % NOTE;
            leadHz = steps[n];
            harmonyHz = 0;
            bassHz = steps[n] / 2;
            // Detached notes: a gap of silence between steps makes them "ta-ta-ta".
            if (t < 30)
                env = ramp(0, UNITY, t, 30);
            else if (t < NOTE - 90)
                env = ramp(UNITY, 20000, t - 30, NOTE - 120);
            else
                env = ramp(20000, 0, t - (NOTE - 90), 80);
        } else {
            int t = i - FINAL, length = LENGTH - FINAL;
            leadHz = 104650;
            harmonyHz = 78399;
            bassHz = 26163;
            if (t < 30)
                env = ramp(0, UNITY, t, 30);
            else if (t < 1500)
                env = ramp(UNITY, 24000, t - 30, 1470);
            else
                env = ramp(24000, 0, t - 1500, length - 1500);
            // Vibrato fades in on the held chord, 6 Hz, up to 0.7 %.
            int32_t depth = ramp(0, 7, t - 1200, 2000);
            leadHz += leadHz * depth * sineWave(vibrato) / (1000LL * 32768);
            vibrato += phaseStep(600);
        }
        lead += phaseStep(leadHz);
        harmony += phaseStep(harmonyHz);
        bass += phaseStep(bassHz);
        int32_t s = pulseWave(lead, DUTY_QUARTER);
        if (harmonyHz != 0)
            s += applyGain(pulseWave(harmony, DUTY_HALF), 14000);
        s += applyGain(triangleWave(bass), 16000);
        mixBuffer[i] = applyGain(lowpass(tone, s, toneCoefficient), env);
    }
    return LENGTH;
}

// The final level: G4 Eb4 C4 falling in a minor arpeggio, then a tritone
// below, F#3, sinking to D3 under a slow tremolo. Two detuned squares beat
// against each other and a sub-octave triangle gives weight.
int makeEnd()
{
    const int LENGTH = 17640;  // 1.6 s
    const int NOTE = 3087;     // 0.28 s
    const int64_t steps[3] = {39200, 31113, 26163};
    const int FINAL = 3 * NOTE;
    uint32_t a = 0, b = 0, sub = 0, tremolo = 0;
    OnePole tone = {0};
    int32_t toneCoefficient = lowpassCoefficient(1300);
    for (int i = 0; i < LENGTH; i++) {
        int64_t hz;
        int32_t env;
        if (i < FINAL) {
            int n = i / NOTE, t = i % NOTE;
            hz = steps[n];
            int32_t floor = n == 0 ? 0 : 15000;  // legato: never drops to silence
            if (t < 60)
                env = ramp(floor, UNITY, t, 60);
            else
                env = ramp(UNITY, 15000, t - 60, NOTE - 60);
        } else {
            int t = i - FINAL, length = LENGTH - FINAL;
            int glideStart = length / 3;
            hz = 18500 - (int64_t)ramp(0, 18500 - 14683, t - glideStart, length - glideStart);
            if (t < 60)
                env = ramp(15000, UNITY, t, 60);
            else {
                // Hold, then fade along 1 - x^2 so the low note lingers.
                int64_t x = t - 60, span = length - 60;
                env = (int32_t)(UNITY * (span * span - x * x) / (span * span));
            }
            int32_t depth = ramp(0, 11000, t, 3000);
            env = applyGain(env, UNITY - depth + applyGain(depth, sineWave(tremolo) / 2 + 16384));
            tremolo += phaseStep(550);
        }
        a += phaseStep(hz);
        b += phaseStep(hz + hz * 6 / 1000);
        sub += phaseStep(hz / 2);
        int32_t s = pulseWave(a, DUTY_HALF) / 2 + pulseWave(b, DUTY_HALF) / 2;
        s += applyGain(triangleWave(sub), 20000);
        mixBuffer[i] = applyGain(lowpass(tone, s, toneCoefficient), env);
    }
    return LENGTH;
}

// Two objects bump: a 190 Hz thump sagging to 95 Hz, a woody overtone and a
// muffled tick of noise, all gone in about 60 ms so it can repeat every 160 ms.
int makeCollide()
{
    const int LENGTH = 728;  // 66 ms
    uint32_t body = 0, overtone = 0;
    Decay bodyDecay = makeDecay(170), overtoneDecay = makeDecay(60), tickDecay = makeDecay(25);
    OnePole tick = {0};
    int32_t tickCoefficient = lowpassCoefficient(900);
    for (int i = 0; i < LENGTH; i++) {
        int64_t remaining = i < 300 ? 300 - i : 0;
        int64_t hz = 9500 + 9500 * remaining * remaining / (300 * 300);
        body += phaseStep(hz);
        overtone += phaseStep(hz * 23 / 10);
        int32_t attack = ramp(0, UNITY, i, 12);
        int32_t s = applyGain(sineWave(body), nextDecay(bodyDecay));
        s += applyGain(applyGain(sineWave(overtone), 9000), nextDecay(overtoneDecay));
        s += applyGain(applyGain(lowpass(tick, noiseSample(), tickCoefficient), 30000), nextDecay(tickDecay));
        mixBuffer[i] = applyGain(s, attack);
    }
    return LENGTH;
}

// A creature hits a wall: a bright crackle of coarse noise darkening fast,
// over a little square blip falling from 1000 to 180 Hz.
int makeDestroy1()
{
    const int LENGTH = 2205;  // 0.2 s: by then the noise is under one 8-bit step
    uint32_t blip = 0;
    int32_t held = 0;
    Decay noiseDecay = makeDecay(380), blipDecay = makeDecay(330);
    OnePole hiss = {0};
    for (int i = 0; i < LENGTH; i++) {
        int hold = 1 + i / 1100;  // the crackle gets coarser as it dies
        if (i % hold == 0)
            held = noiseSample();
        int64_t left = LENGTH - i;
        int64_t cutoff = 600 + 4400 * left * left / ((int64_t)LENGTH * LENGTH);
        int32_t s = lowpass(hiss, held, lowpassCoefficient(cutoff));
        s = applyGain(s, nextDecay(noiseDecay));
        int64_t blipHz = 100000 - (int64_t)ramp(0, 82000, i, 900);
        blip += phaseStep(blipHz);
        s += applyGain(applyGain(pulseWave(blip, DUTY_HALF), 22000), nextDecay(blipDecay));
        mixBuffer[i] = applyGain(s, ramp(0, UNITY, i, 15));
    }
    return LENGTH;
}

// A ship or the boss blows up: a loud crack, then sample-and-hold noise whose
// rate and filter fall together into a low rumble, with a triangle groan
// sliding from 120 Hz to 32 Hz underneath.
int makeDestroy2()
{
    const int LENGTH = 14333;  // 1.3 s
    const int64_t L2 = (int64_t)LENGTH * LENGTH;
    uint32_t groan = 0;
    int32_t held = 0;
    int holdLeft = 0;
    Decay crack = makeDecay(700), body = makeDecay(4200);
    OnePole first = {0}, second = {0};
    for (int i = 0; i < LENGTH; i++) {
        int64_t done = i, left = LENGTH - i;
        if (holdLeft == 0) {
            held = noiseSample();
            holdLeft = 1 + (int)(40 * done * done / L2);
        }
        holdLeft--;
        int64_t cutoff = 110 + 3400 * left * left / L2;
        int32_t coefficient = lowpassCoefficient(cutoff);
        int32_t s = lowpass(second, lowpass(first, held, coefficient), coefficient);
        int32_t crackGain = nextDecay(crack), bodyGain = nextDecay(body);
        int32_t noiseGain = crackGain + applyGain(bodyGain, 20000);
        // The two filter stages lose level as the cutoff drops; win it back.
        s = applyGain(s, noiseGain) * (int32_t)(1 + 6 * done / LENGTH);
        groan += phaseStep(3200 + 8800 * left / LENGTH);
        s += applyGain(applyGain(triangleWave(groan), 17000), bodyGain);
        mixBuffer[i] = applyGain(s, ramp(0, UNITY, i, 20));
    }
    return LENGTH;
}

// An object starts to form: a fast sparkling arpeggio (root, third, fifth,
// octave every 40 ms) climbing two octaves, swelling in, with an echo.
int makeCreator1()
{
    const int LENGTH = 16538;                // 1.5 s
    const int STEP = 441;                    // 40 ms per arpeggio note
    const int ECHO = 1323;                   // 120 ms
    const int64_t ratios[4] = {4, 5, 6, 8};  // quarters of the root
    const int64_t L2 = (int64_t)LENGTH * LENGTH;
    uint32_t voice = 0, sparkle = 0;
    for (int i = 0; i < LENGTH; i++) {
        int64_t root = 25000 + 75000 * (int64_t)i * i / L2;
        int64_t hz = root * ratios[(i / STEP) % 4] / 4;
        voice += phaseStep(hz);
        sparkle += phaseStep(2 * hz + 300);
        int t = i % STEP;
        int32_t note = t < 30 ? ramp(13000, UNITY, t, 30) : ramp(UNITY, 13000, t - 30, STEP - 30);
        int32_t swell = i < LENGTH - 1650 ? ramp(0, UNITY, i, 6615) : ramp(UNITY, 0, i - (LENGTH - 1650), 1650);
        int32_t s = sineWave(voice) + applyGain(sineWave(sparkle), 11000);
        mixBuffer[i] = applyGain(applyGain(s, note), swell);
    }
    // Walk backwards so every tap still reads the dry signal.
    for (int i = LENGTH - 1; i >= ECHO; i--)
        mixBuffer[i] += applyGain(mixBuffer[i - ECHO], 15000);
    return LENGTH;
}

// The object appears (also the menu's click): a quick upward "bloop" from
// 800 Hz to G6 with its octave, dying in a few tens of milliseconds.
int makeCreator2()
{
    const int LENGTH = 1000;  // 91 ms
    uint32_t tone = 0, octave = 0;
    Decay toneDecay = makeDecay(230), octaveDecay = makeDecay(110);
    for (int i = 0; i < LENGTH; i++) {
        int64_t hz = 80000 + (int64_t)ramp(0, 76798, i, 150);
        tone += phaseStep(hz);
        octave += phaseStep(2 * hz);
        int32_t s = applyGain(sineWave(tone), nextDecay(toneDecay));
        s += applyGain(applyGain(sineWave(octave), 10000), nextDecay(octaveDecay));
        mixBuffer[i] = applyGain(s, ramp(0, UNITY, i, 8));
    }
    return LENGTH;
}

// ---- finishing and writing -------------------------------------------------

struct SoundDef {
    const char *fileName;
    int (*make)();
    uint32_t seed;
    int peak;     // largest excursion from 128 in the file
    int fadeIn;   // samples
    int fadeOut;  // samples
};

// Quieter peaks for the sounds that repeat a lot (knocks, clicks, creators).
const SoundDef SOUNDS[7] = {
    {"start.wav", makeStart, 0x1234567u, 112, 22, 110},       {"end.wav", makeEnd, 0x2345678u, 112, 22, 220},
    {"collide.wav", makeCollide, 0x3456789u, 100, 11, 44},    {"destroy1.wav", makeDestroy1, 0x456789Au, 106, 11, 110},
    {"destroy2.wav", makeDestroy2, 0x56789ABu, 120, 11, 440}, {"creator1.wav", makeCreator1, 0x6789ABCu, 96, 22, 110},
    {"creator2.wav", makeCreator2, 0x789ABCDu, 92, 8, 44},
};

int64_t roundedDivide(int64_t value, int64_t divisor)
{
    return value >= 0 ? (value + divisor / 2) / divisor : -((-value + divisor / 2) / divisor);
}

// DC blocker (about 9 Hz), edge fades to exact silence, then scaling so the
// loudest sample sits at def.peak. Returns the finished file size.
int finishSound(const SoundDef &def, int length)
{
    int32_t previousIn = 0;
    int64_t previousOut = 0;  // Q16
    for (int i = 0; i < length; i++) {
        int32_t x = mixBuffer[i];
        previousOut = (int64_t)(x - previousIn) * 65536 + previousOut * 65209 / 65536;
        previousIn = x;
        mixBuffer[i] = (int32_t)(previousOut / 65536);
    }
    for (int i = 0; i < length; i++) {
        int64_t fromEnd = length - 1 - i;
        if (i < def.fadeIn)
            mixBuffer[i] = (int32_t)((int64_t)mixBuffer[i] * i / def.fadeIn);
        if (fromEnd < def.fadeOut)
            mixBuffer[i] = (int32_t)(mixBuffer[i] * fromEnd / def.fadeOut);
    }
    int64_t loudest = 1;
    for (int i = 0; i < length; i++) {
        int64_t a = mixBuffer[i] < 0 ? -(int64_t)mixBuffer[i] : mixBuffer[i];
        if (a > loudest)
            loudest = a;
    }
    uint8_t *samples = fileBuffer + HEADER_SIZE;
    for (int i = 0; i < length; i++) {
        int64_t v = 128 + roundedDivide((int64_t)mixBuffer[i] * def.peak, loudest);
        samples[i] = (uint8_t)(v < 2 ? 2 : v > 253 ? 253 : v);
    }
    return HEADER_SIZE + length;
}

void put32(uint8_t *at, uint32_t value)
{
    for (int k = 0; k < 4; k++)
        at[k] = (uint8_t)(value >> (8 * k));
}

void put16(uint8_t *at, uint32_t value)
{
    at[0] = (uint8_t)value;
    at[1] = (uint8_t)(value >> 8);
}

void writeHeader(int fileSize)
{
    uint8_t *h = fileBuffer;
    memcpy(h + 0, "RIFF", 4);
    put32(h + 4, (uint32_t)(fileSize - 8));
    memcpy(h + 8, "WAVE", 4);
    memcpy(h + 12, "fmt ", 4);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, 1);  // mono
    put32(h + 24, SAMPLE_RATE);
    put32(h + 28, SAMPLE_RATE);  // bytes per second
    put16(h + 32, 1);            // block align
    put16(h + 34, 8);            // bits per sample
    memcpy(h + 36, "data", 4);
    put32(h + 40, (uint32_t)(fileSize - HEADER_SIZE));
}

bool writeFile(const char *path, int size)
{
    FILE *f = fopen(path, "wb");
    if (!f)
        return false;
    bool ok = fwrite(fileBuffer, 1, (size_t)size, f) == (size_t)size;
    if (fclose(f) != 0)
        ok = false;
    return ok;
}

int main(int argc, char **argv)
{
    // An empty OUTDIR (an unset variable) would put the files in / as "/start.wav".
    if (argc != 2 || argv[1][0] == '\0') {
        fprintf(stderr, "usage: gensounds OUTDIR\n");
        return 1;
    }
    const char *outDir = argv[1];
    // An existing folder is fine; any real problem shows up when writing.
    std::error_code ignored;
    std::filesystem::create_directory(outDir, ignored);
    for (const SoundDef &def : SOUNDS) {
        char path[4096];
        int n = snprintf(path, sizeof path, "%s/%s", outDir, def.fileName);
        if (n < 0 || n >= (int)sizeof path) {
            fprintf(stderr, "gensounds: output path too long: %s\n", outDir);
            return 1;
        }
        noiseState = def.seed;
        int size = finishSound(def, def.make());
        writeHeader(size);
        errno = 0;
        if (!writeFile(path, size)) {
            fprintf(stderr, "gensounds: cannot write %s: %s\n", path, errno ? strerror(errno) : "write failed");
            return 1;
        }
    }
    return 0;
}
