#pragma once
// The tag language of story event texts: speaker paragraphs, hero-kind passages, the hero's name,
// music, sounds, pictures, an editor preamble and grey asides. Window-free: the event window,
// the building's encounters and the journal run their texts through here.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TCampaignState;
struct TRulesTables;
struct TTextInfo;

// One page of an event text.
struct TEventParagraph {
  std::u16string Name;  // speaker name given by the text, or empty
  std::u16string Text;  // still carrying picture, variant, music and sound tags
  bool HasSpeaker = false;
  int32_t Speaker = 0;  // unit type; 1..6 hero kinds, named characters negative, 0 none
  int32_t Side = 0;     // 0 none, 1 left, 2 right
  int32_t ShownAt = 0;  // screens' clock when last shown
  bool operator==(const TEventParagraph&) const = default;
};

// Where the speakers of a text come from.
struct TEventSpeakerSource {
  const TRulesTables& Rules;
  const TCampaignState& State;
  const std::vector<TTextInfo>& ArmyTexts;
  int32_t ContactArmy = 0;
  // 0..n-1; empty: the engine's generator.
  std::function<int32_t(int32_t n)> Random;
};

// The speaker unit type of "random" when no unit of the army qualifies.
constexpr int32_t EventRandomSpeakerDefault = 117;

// Splits an event or answer text into speaker paragraphs; a text without speaker tags gives one
// paragraph without a speaker (side 0).
std::vector<TEventParagraph> Event_BuildParagraphs(std::u16string_view text,
                                                   const TEventSpeakerSource& source);

// What the page stage and the markup read of the running game and how they play.
struct TEventMarkup {
  int32_t HeroKind = 0;  // 1 knight, 2 mystic, 6 baroness
  std::u16string HeroName;
  bool SoundOn = false;
  int32_t SfxCount = 0;  // entries of the SFX list
  std::function<void(int32_t track)> PlayMusic;
  std::function<void(int32_t entry)> PlaySfx;  // entry 1..SfxCount
};
extern TEventMarkup EventMarkup;
// The music table entry an event text started; -1 none.
extern int32_t Event_Music;

// Hero-kind passages, the hero's name, the first music and sound tags (played when play is set,
// else only removed).
std::u16string Event_ApplyMarkup(std::u16string_view text, bool play);
// Removes every passage from startTag to endTag (to the end when the end tag is missing).
std::u16string Event_CutVariant(std::u16string_view startTag, std::u16string_view endTag,
                                std::u16string_view text);

// The first picture tag of a page: removed from the text, its name lower-cased; a name that could
// leave the pictures folder becomes "book_candle". False (text untouched) when there is none or it
// starts less than 9 characters before the end.
bool Event_TakeImageTag(std::u16string& text, std::string& name);
// The music table entry of a picture with music of its own; -1 none.
int32_t Event_ImageTrack(std::string_view name);
constexpr std::string_view EventImageFallback = "Book_Candle";

// A piece of page text in the normal or the grey aside font.
struct TEventTextPiece {
  std::u16string Text;
  bool Aside = false;
  bool operator==(const TEventTextPiece&) const = default;
};
std::vector<TEventTextPiece> Event_SplitAsides(std::u16string_view text);
