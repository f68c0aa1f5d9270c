// The SDL backend's sound voices: one audio device for the whole game, asked
// for 8-bit unsigned mono at 11025 Hz (SDL converts to what the device wants),
// opened on a thread of its own, and our own mix of the voices in its
// callback. The SDL platform table calls these.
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
// the state where it is.
enum OpenerState {
    OPENER_IDLE,
    OPENER_RUNNING,
    OPENER_DONE,
    OPENER_LEFT
};
SDL_atomic_t openerState;
// Written by the opener before it marks itself done, read only after that.
SDL_AudioDeviceID audioDevice;  // 0: no device, every voice plays silently
bool audioInitialised;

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
    // Left behind by a stop, the opener touches nothing more: the process is ending.
    SDL_AtomicCAS(&openerState, OPENER_RUNNING, OPENER_DONE);
    return 0;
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
    if (!left && SDL_AtomicGet(&openerState) == OPENER_DONE) {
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
    return !left;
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
