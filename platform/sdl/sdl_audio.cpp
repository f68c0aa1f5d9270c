// The SDL backend's sound voices: one audio device for the whole game, asked
// for 8-bit unsigned mono at 11025 Hz (SDL converts to what the device wants),
// opened on a thread of its own and sought there again when it is lost, and
// our own mix of the voices in its callback. The SDL platform table calls
// these, its event pump the removal and the poll.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include "platform/sdl/sdl_session.h"

#include <cstring>

namespace {

const int SDL_VOICE_COUNT = 24;

// A voice plays its block once from the start; samples is null when it is silent.
struct SdlVoice {
    bool open;
    const uint8_t *samples;
    uint32_t length;
    uint32_t position;
};

SdlVoice sdlVoices[SDL_VOICE_COUNT];
// The voice table is shared with the device's callback from the moment the
// device starts, which the game's thread does not see happen; so every change
// to it, and every mix, holds this lock. Made once and never destroyed: an
// opener left behind at the stop may still start a device.
SDL_mutex *voicesLock;
bool audioStarted;
uint8_t audioSilence = 0x80;  // under voicesLock

// A sound server that takes the connection and never answers holds SDL's
// audio start for half a minute, and a FIFO in ALSA's configuration holds
// it for good. So the device is opened on a thread of its own, and until it
// is done every voice plays silently; the game's thread goes on with its
// frames, its keys and its signals. The device is sought once: a stop leaves
// the state where it is. A device lost while the game runs is sought again
// from DONE, on the same kind of thread (see sdlAudioPoll).
enum OpenerState {
    OPENER_IDLE,
    OPENER_RUNNING,
    OPENER_DONE,
    OPENER_LEFT
};
SDL_atomic_t openerState;
// Written by the opener before it marks itself done, read only after that.
// It marks itself done under voicesLock, and the game's thread takes the lock
// before it reads these, so ThreadSanitizer, which sees no more of SDL's
// atomics than of the rest of SDL, sees the hand-over too.
SDL_AudioDeviceID audioDevice;  // 0: no device, every voice plays silently
bool audioInitialised;

// A device that goes away (its card pulled out, its sound server gone) plays
// nothing more, and SDL never brings it back by itself. The game's thread
// alone keeps what follows: the device SDL said it lost, whether ours is
// lost, and when to seek the default device again when the last try found
// none (a card plugged back in, a server started again).
SDL_AudioDeviceID removedDevice;
bool deviceLost;
bool reopening;
Uint32 retryAt;
Uint32 retryDelay;
// When the last try found a device: one that dies again at once (a device
// that opens but takes nothing) is tried again after the waits, not at once.
bool reopened;
Uint32 reopenedAt;
const Uint32 FIRST_RETRY_MS = 1000;
// Each try that finds nothing waits twice as long, up to this: a few tries
// a minute cost nothing, and ALSA may complain of each on the terminal.
const Uint32 LONGEST_RETRY_MS = 8000;

// Runs on SDL's audio thread, which only our lock keeps off the voice table
// while the game changes it. Nothing is allocated here.
void mixVoices(void *, Uint8 *stream, int length)
{
    SDL_LockMutex(voicesLock);
    std::memset(stream, audioSilence, (size_t)length);
    for (SdlVoice &voice : sdlVoices) {
        if (!voice.samples)
            continue;
        uint32_t left = voice.length - voice.position;
        uint32_t count = left < (uint32_t)length ? left : (uint32_t)length;
        SDL_MixAudioFormat(stream, voice.samples + voice.position, AUDIO_U8, count, SDL_MIX_MAXVOLUME);
        voice.position += count;
        if (voice.position >= voice.length)
            voice.samples = nullptr;
    }
    SDL_UnlockMutex(voicesLock);
}

// Without the lock (SDL could not make one) there is no device either.
void lockVoices()
{
    if (voicesLock)
        SDL_LockMutex(voicesLock);
}

void unlockVoices()
{
    if (voicesLock)
        SDL_UnlockMutex(voicesLock);
}

// SDL's audio driver is started directly rather than as a subsystem: the
// subsystems' counts belong to the game's thread, which goes on calling SDL
// meanwhile.
void openDevice()
{
    if (SDL_AudioInit(nullptr) != 0)
        return;
    audioInitialised = true;
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = 11025;
    wanted.format = AUDIO_U8;
    wanted.channels = 1;
    // About 23 ms at 11025 Hz: short enough that a sound starts with its frame.
    wanted.samples = 256;
    wanted.callback = mixVoices;
    SDL_AudioSpec obtained;
    // No changes allowed: SDL converts our format to the device's own.
    audioDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!audioDevice)
        return;
    lockVoices();
    audioSilence = obtained.silence;
    unlockVoices();
    SDL_PauseAudioDevice(audioDevice, 0);
}

int runOpener(void *)
{
    openDevice();
    // Left behind by a stop, the opener touches nothing more but the lock,
    // which is never destroyed: the process is ending.
    lockVoices();
    SDL_AtomicCAS(&openerState, OPENER_RUNNING, OPENER_DONE);
    unlockVoices();
    return 0;
}

// The opener's state as the game's thread reads it before it looks at
// audioDevice and audioInitialised.
int openerStateHandedOver()
{
    lockVoices();
    const int state = SDL_AtomicGet(&openerState);
    unlockVoices();
    return state;
}

// The lost device is closed and the driver started afresh before the default
// device is sought again: a sound server that went away takes SDL's
// connection to it along, and only a new start makes a new one. Closing may
// wait on the server as opening does, so this too runs on its own thread.
int runReopener(void *)
{
    if (audioDevice)
        SDL_CloseAudioDevice(audioDevice);
    audioDevice = 0;
    if (audioInitialised)
        SDL_AudioQuit();
    audioInitialised = false;
    return runOpener(nullptr);
}

void tryAgainLater(Uint32 now)
{
    retryAt = now + retryDelay;
    retryDelay = retryDelay * 2 < LONGEST_RETRY_MS ? retryDelay * 2 : LONGEST_RETRY_MS;
}

void startReopener(Uint32 now)
{
    if (!SDL_AtomicCAS(&openerState, OPENER_DONE, OPENER_RUNNING))
        return;
    SDL_Thread *opener = SDL_CreateThread(runReopener, "orbels-audio", nullptr);
    if (opener) {
        SDL_DetachThread(opener);
        reopening = true;
        return;
    }
    // Never on the game's thread: the next try comes as after one that found nothing.
    SDL_AtomicCAS(&openerState, OPENER_RUNNING, OPENER_DONE);
    tryAgainLater(now);
}

bool validVoice(int voice)
{
    return voice >= 0 && voice < SDL_VOICE_COUNT && sdlVoices[voice].open;
}

}  // namespace

void sdlAudioStart()
{
    if (audioStarted)
        return;
    audioStarted = true;
    // SDL's audio start may wait on the session bus (the sound server, RTKit).
    sessionPrepare();
    if (!voicesLock)
        voicesLock = SDL_CreateMutex();
    for (SdlVoice &voice : sdlVoices)
        voice = SdlVoice{};
}

// Finding a sound server or an ALSA device takes a good part of the start-up,
// and the game plays nothing before its first picture; until then the voices
// are kept without a device.
void sdlAudioOpenDevice()
{
    if (!audioStarted || !voicesLock || !SDL_AtomicCAS(&openerState, OPENER_IDLE, OPENER_RUNNING))
        return;
    SDL_Thread *opener = SDL_CreateThread(runOpener, "orbels-audio", nullptr);
    if (opener)
        SDL_DetachThread(opener);
    else
        runOpener(nullptr);
}

bool sdlAudioStop()
{
    // An opener still waiting on a sound server is left to the end of the
    // process: finding itself left, it touches nothing more.
    const bool left = SDL_AtomicCAS(&openerState, OPENER_RUNNING, OPENER_LEFT);
    if (!left && openerStateHandedOver() == OPENER_DONE) {
        if (audioDevice)
            SDL_CloseAudioDevice(audioDevice);
        if (audioInitialised)
            SDL_AudioQuit();
        audioDevice = 0;
        audioInitialised = false;
    }
    lockVoices();
    for (SdlVoice &voice : sdlVoices)
        voice = SdlVoice{};
    unlockVoices();
    audioStarted = false;
    removedDevice = 0;
    deviceLost = false;
    reopening = false;
    reopened = false;
    return !left;
}

void sdlAudioDeviceRemoved(uint32_t device, bool capture)
{
    if (!capture && device != 0)
        removedDevice = device;
}

void sdlAudioPoll()
{
    // Most frames: nothing lost, nothing to hear of.
    if (!audioStarted || (!reopening && !deviceLost && removedDevice == 0))
        return;
    // While the opener runs, audioDevice is its own; the event waits for it.
    if (openerStateHandedOver() != OPENER_DONE)
        return;
    const Uint32 now = SDL_GetTicks();
    if (reopening) {
        reopening = false;
        reopened = audioDevice != 0;
        reopenedAt = now;
        if (audioDevice)
            deviceLost = false;
        else
            tryAgainLater(now);
    }
    if (removedDevice != 0) {
        // The device a try has just opened may be the one removed (SDL gives
        // the same number again); an older one's removal is no news.
        if (audioDevice != 0 && removedDevice == audioDevice) {
            deviceLost = true;
            if (reopened && now - reopenedAt < LONGEST_RETRY_MS) {
                tryAgainLater(now);
            } else {
                retryAt = now;
                retryDelay = FIRST_RETRY_MS;
            }
        }
        removedDevice = 0;
    }
    // SDL's ticks wrap after 49 days: the distance is read in signed terms.
    if (deviceLost && (int32_t)(now - retryAt) >= 0)
        startReopener(now);
}

int sdlOpenVoice()
{
    // The game opens its voices before it creates the window, so the device
    // comes up with the first voice if the backend has not started it yet.
    sdlAudioStart();
    for (int v = 0; v < SDL_VOICE_COUNT; v++) {
        if (!sdlVoices[v].open) {
            lockVoices();
            sdlVoices[v] = SdlVoice{};
            sdlVoices[v].open = true;
            unlockVoices();
            return v;
        }
    }
    return -1;
}

void sdlPlayVoice(int voice, const uint8_t *samples, uint32_t length)
{
    if (!validVoice(voice) || !samples || length == 0)
        return;
    lockVoices();
    sdlVoices[voice].samples = samples;
    sdlVoices[voice].length = length;
    sdlVoices[voice].position = 0;
    unlockVoices();
}

void sdlResetVoice(int voice)
{
    if (!validVoice(voice))
        return;
    lockVoices();
    sdlVoices[voice].samples = nullptr;
    unlockVoices();
}

void sdlCloseVoice(int voice)
{
    if (!validVoice(voice))
        return;
    lockVoices();
    sdlVoices[voice] = SdlVoice{};
    unlockVoices();
}
