/*
 * Opens the default OpenAL device just long enough to copy its name, or, when that fails, builds a
 * message that adds the default device's name if OpenAL reports one.
 */
#include "platform/Audio/AudioCheck.h"

#include <AL/al.h>
#include <AL/alc.h>

bool Platform_AudioDeviceCheck(std::string& description) {
  description.clear();
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    const ALCchar* fallback = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
    description = "No sound device could be opened";
    if (fallback && *fallback) description += std::string(" (default: ") + fallback + ")";
    return false;
  }
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  description = (name && *name) ? name : "Sound device";
  alcCloseDevice(device);
  return true;
}
