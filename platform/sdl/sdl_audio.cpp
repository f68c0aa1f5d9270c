// The SDL backend's sound voices: one audio device for the whole game, asked
// for 8-bit unsigned mono at 11025 Hz (SDL converts to what the device wants),
// and our own mix of the voices in its callback. The SDL platform table calls these.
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
SDL_AudioDeviceID audioDevice;  // 0: no device, every voice plays silently
bool audioStarted;
bool deviceTried;
bool audioSubsystem;
uint8_t audioSilence = 0x80;

// Runs on SDL's audio thread with the device locked, so the voice table
// cannot change under it. Nothing is allocated here.
void mixVoices(void *, Uint8 *stream, int length)
{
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
}

void lockVoices()
{
    if (audioDevice)
        SDL_LockAudioDevice(audioDevice);
}

void unlockVoices()
{
    if (audioDevice)
        SDL_UnlockAudioDevice(audioDevice);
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
    for (SdlVoice &voice : sdlVoices)
        voice = SdlVoice{};
}

// Finding a sound server or an ALSA device takes a good part of the start-up,
// and the game plays nothing before its first picture; until then the voices
// are kept without a device, and only this thread touches them.
void sdlAudioOpenDevice()
{
    if (!audioStarted || deviceTried)
        return;
    deviceTried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    audioSubsystem = true;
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
    audioSilence = obtained.silence;
    SDL_PauseAudioDevice(audioDevice, 0);
}

void sdlAudioStop()
{
    if (audioDevice) {
        SDL_CloseAudioDevice(audioDevice);
        audioDevice = 0;
    }
    if (audioSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioSubsystem = false;
    }
    for (SdlVoice &voice : sdlVoices)
        voice = SdlVoice{};
    audioStarted = false;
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
