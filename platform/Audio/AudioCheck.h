#pragma once
// A quick look at the sound device for the launcher: opens the default device, names it, closes it.
#include <string>

// True when the default sound device opens; description then holds its name. Otherwise false and
// description says why. Never throws, never needs a card.
bool Platform_AudioDeviceCheck(std::string& description);
