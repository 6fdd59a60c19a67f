#pragma once
// The picture pieces of the play screens, shared by their jobs files.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/WorldMaker/InterfaceKit.h"
#include "tools/WorldMaker/Symbols.h"
#include "tools/WorldMaker/WorldMaker.h"

// Pictures to make: a file under the interface folder ("/" separated) and how to draw it.
using TPlayPictures = std::vector<std::pair<std::string, std::function<TPicture()>>>;
using TPlaySign = std::function<void(TPicture&, float cx, float cy, float size, const TRgba& colour)>;

enum class TPlaySignKind {
  None,
  Plus,
  Minus,
  Left,
  Right,
  Up,
  Down,
  Close,
  Play,
  Pause,
  Menu,
  Book,
  Tent,
  People,
  Coin
};

TPlaySign PlaySign_Of(TPlaySignKind kind);
// A button in its four states: <base>_normal.dds, _hover, _pressed, _disabled.
void PlayPictures_AddButton(TPlayPictures& list, const std::string& base, int32_t w, int32_t h,
                            TUiMaterial material, const TPlaySign& sign);
// The jobs that write the pictures of the list (DXT5, so that rims keep their soft edges).
void PlayPictures_AddJobs(std::vector<TWorldJob>& jobs, const std::string& name, const TPlayPictures& list);

TPicture PlayPicture_Icon(int32_t size, TPlaySignKind kind, uint32_t colour);
TPicture PlayPicture_Symbol(int32_t size, TSymbol symbol, uint32_t colour);
TPicture PlayPicture_Plate(int32_t w, int32_t h, TUiMaterial material, uint32_t seed);
TPicture PlayPicture_TopShade(int32_t w, int32_t h);
TPicture PlayPicture_Glass(int32_t w, int32_t h, float alpha = 0.82f);
TPicture PlayPicture_Backdrop(int32_t w, int32_t h, uint32_t seed, TSymbol emblem, uint32_t tint);
// A shield with a gilt rim and a symbol on it.
TPicture PlayPicture_Shield(int32_t w, int32_t h, uint32_t field, TSymbol symbol);
TPicture PlayPicture_DayDial(int32_t size);
TPicture PlayPicture_Bezel(int32_t size, float inner);
TPicture PlayPicture_Cell(int32_t w, int32_t h, uint32_t tint);
TPicture PlayPicture_Glow(int32_t size, uint32_t colour);
TPicture PlayPicture_ScrollRoll(int32_t w, int32_t h);
TPicture PlayPicture_Separator(int32_t w, int32_t h);
TPicture PlayPicture_Band(int32_t w, int32_t h, uint32_t colour, float alpha);

// Each screen's own pictures (InterfacePlayScreens.cpp).
void InterfacePlay_AddScreenJobs(std::vector<TWorldJob>& jobs);
