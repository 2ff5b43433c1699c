#pragma once
// The OpenAL Soft extension names the sound engine uses, for the web build:
// Emscripten's OpenAL implements them but ships no header for them.
#include <AL/al.h>
#include <AL/alc.h>

#define AL_LOOP_POINTS_SOFT 0x2015
#define AL_DIRECT_CHANNELS_SOFT 0x1033
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_SHORT_SOFT 0x1402
#define ALC_STEREO_SOFT 0x1501

typedef ALCdevice* (*LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar*);
typedef void (*LPALCRENDERSAMPLESSOFT)(ALCdevice*, ALCvoid*, ALCsizei);
