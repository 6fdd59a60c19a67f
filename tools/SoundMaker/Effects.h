#pragma once
// The game's sounds other than music: interface sounds, the map's ambient loops, voices, hits,
// falls, footsteps and armour foley, the sound effects of "Sounds.ini" and the spell effects.
#include <string_view>

#include "tools/SoundMaker/Synth.h"

namespace snd {

// "btn_click" ... "window_p_expand" (the interface sound's name without folder and extension).
TWave Ui_Sound(std::string_view name);

// "plain_day", "plain_night", "lake_day", "forest_day", "forest_night", "swamp_day",
// "swamp_night", "harbor_day", "harbor_night", "market_day", "market_night", "town", "wind":
// a seamless loop of the given length.
TWave Ambient_Loop(std::string_view name, float seconds);

// A death cry or a hurt grunt for a voice tag of the units ("Male", "Hero_Female", "Wolf", ...);
// the variant is a second take. Unknown tags get a human voice pitched from the name.
TWave Voice_Sound(std::string_view tag, bool death, bool variant);

// The sound effects of the "SFX" section by their file's base name ("hit_blade_flesh", ...).
TWave Sfx_Sound(std::string_view name);

// A weapon or an armour hitting the ground: what is "sword", "bow", ... "robe", "heavyarmor".
TWave Fall_Sound(std::string_view what, bool stone);

// Footsteps: metal for plate; surface grass or stone; take 1 or 2.
TWave Step_Sound(bool metal, bool stone, int take);
// Armour foley: "shirt", "leather", "chainmail", "breastplate"; take 1..3.
TWave Foley_Sound(std::string_view kind, int take);

// The sound of a spell's visual effect, chosen by words in its name (fire, holy, ...).
TWave Spell_Sound(std::string_view effect);

}  // namespace snd
