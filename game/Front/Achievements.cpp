/*
 * Fills the board from three sources that meet in the shared Achievements state: names and hints
 * from the rules, sprites loaded into the window, and earned records read from disk. Creation has
 * a fixed order, since the icon names must be filled before the build loads them. The show message
 * then rereads the records and picks each widget's sprite. Reports from the campaign hook take a
 * separate path that updates the records and the file but leaves the widgets alone, so a new icon
 * appears at the next opening.
 */
#include "game/Front/Achievements.h"

#include <chrono>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/Files.h"
#include "game/Front/FrontWindows.h"
#include "game/Front/TopScores.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/RulesTables.h"
#include "platform/System/CodePage.h"

TAchievementsScreen Achievements;

namespace {

constexpr int32_t kPitch = 100, kInset = 40, kPerRow = 10;

// True only between a finished build and the next free; widgets are taken out of the window only
// while it is set.
bool Built = false;

// Tags run from 1 while the hints are indexed from 0, so the range check comes before the
// subtraction.
void ShowHint(TGUI_Object* place) {
  if (place == nullptr || place->Tag < 1 || place->Tag > Achievements_PlaceCount) return;
  const std::u16string& text = Achievements.Hints[size_t(place->Tag - 1)];
  if (!text.empty()) Hint_ShowText(text, place);
}

// Days since 30 December 1899, as the earned records keep their time.
double DaysNow() {
  using namespace std::chrono;
  // The clock counts from 1 January 1970 in UTC, which is day 25569 of this scale: 43200 seconds
  // after it gives 25569.5.
  const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
  return seconds / 86400.0 + 25569.0;
}

// Opening: the earned list from the user's "topscore.dat" (made when missing, with no place
// earned), then each place at its cell with the icon of its state.
void Open(TGUI_GraphicWindow& window) {
  CursorKind = 1;
  // An empty list is written only when no file exists, so a file that is present but refused by
  // the reader stays as it was.
  if (!FileFound(TopScores_Path()) && !TopScores_WriteAchievements(TopScores_Path(), {}))
    Hints_NotSavedNotice("AchievementsSaveFailed", TopScores_FileName);
  Achievements_LoadEarned();
  for (int32_t c = 1; c <= Achievements_PlaceCount; ++c) {
    TGUI_Object& widget = *Achievements.Widgets[size_t(c - 1)];
    Achievements_PlacePosition(window, c, widget.X, widget.Y);
    const TAchievementPlace& place = Achievements.Places[size_t(c)];
    // Chosen anew at each opening, because places may have been earned since the last one.
    widget.Sprite = Achievements_IsEarned(c) ? place.EarnedIcon : place.Icon;
  }
}

// An empty name gives -1, the same value a place has before its icons are loaded.
int32_t LoadIcon(TGUI_GraphicWindow& window, const std::string& folder, const std::u16string& name) {
  return name.empty() ? -1 : window.LoadImageSprite(folder + Wide_ToNarrow(name), 1, -1);
}

}  // namespace

// Places count from 1, so one is taken off before the division: place 13 becomes 12, column 2 and
// row 1, which puts it 240 right of and 140 below the corner of "w_".
void Achievements_PlacePosition(const TGUI_GraphicWindow& window, int32_t place, int32_t& x, int32_t& y) {
  x = window.GetVariable("w_.x") + kInset + (place - 1) % kPerRow * kPitch;
  y = window.GetVariable("w_.y") + kInset + (place - 1) / kPerRow * kPitch;
}

// A record alone is not enough; one whose Earned is zero leaves the place unearned.
bool Achievements_IsEarned(int32_t place) {
  for (const TAchievementRecord& record : Achievements.Earned)
    if (record.Place == place && record.Earned != 0) return true;
  return false;
}

void Achievements_FillNames() {
  const std::vector<TAchievement>& list = GameRules().AchievementList;
  for (size_t k = 0; k < size_t(Achievements_PlaceCount); ++k) {
    const TAchievement* entry = k < list.size() ? &list[k] : nullptr;
    // Without a second picture the first serves both states, and the place then looks the same
    // before and after it is earned.
    Achievements.IconNames[k] =
        entry ? Narrow_ToWide(entry->Picture2.empty() ? entry->Picture1 : entry->Picture2) : u"";
    Achievements.EarnedIconNames[k] = entry ? Narrow_ToWide(entry->Picture1) : u"";
    Achievements.Hints[k].clear();
    if (entry == nullptr) continue;
    Achievements.Hints[k] = entry->Name;
    // The colon goes in only between two non-empty parts, so a lone name or a lone text stands by
    // itself.
    if (!entry->Name.empty() && !entry->Text.empty()) Achievements.Hints[k] += u": ";
    Achievements.Hints[k] += entry->Text;
  }
}

bool Achievements_LoadEarned() {
  TDatFile file;
  file.Init();
  // Read into a local list first, so a failure halfway cannot damage the records already held.
  std::vector<TAchievementRecord> records;
  const bool read =
      file.Open(TopScores_Path()) && TopScores_ReadAchievements(file, Achievements_PlaceCount, records);
  file.Done();
  if (read) Achievements.Earned = std::move(records);
  return read;
}

void Achievements_Earn(int32_t place) {
  if (place < 1 || place > Achievements_PlaceCount) return;
  // Another run may have earned places since this one read the file.
  const bool readable = Achievements_LoadEarned() || !FileFound(TopScores_Path());
  // Checked after the reload, so a place already on file gets no second record.
  if (Achievements_IsEarned(place)) return;
  Achievements.Earned.push_back({place, 1, DaysNow()});
  // A missing file counts as readable and is created here; one that exists but could not be read
  // skips the write and goes straight to the notice.
  if (!readable || !TopScores_WriteAchievements(TopScores_Path(), Achievements.Earned))
    Hints_NotSavedNotice("AchievementsSaveFailed", TopScores_FileName);
}

void Achievements_BindSession(TCampaignHooks& hooks) {
  // Reports count from 0 and places from 1, so index 0 earns place 1; an index outside the board
  // is dropped by the range check in Achievements_Earn.
  hooks.Achievement_Reported = [](int32_t index) { Achievements_Earn(index + 1); };
}

void Achievements_BuildWindow(TGUI_GraphicWindow& window) {
  // Widgets of an earlier build must leave their old window before Window is pointed at the new
  // one.
  Achievements_Free();
  Achievements.Window = &window;
  window.WindowProc = Achievements_WindowProc;
  Achievements.Close = Front_BindCloseButton(window);
  const std::string icons = GameData().Folders.InterfaceFolder + "Common\\Icons\\Achievements\\";
  for (int32_t c = 1; c <= Achievements_PlaceCount; ++c) {
    TAchievementPlace& place = Achievements.Places[size_t(c)];
    place = TAchievementPlace{};
    place.Number = c;
    place.Icon = LoadIcon(window, icons, Achievements.IconNames[size_t(c - 1)]);
    place.EarnedIcon = LoadIcon(window, icons, Achievements.EarnedIconNames[size_t(c - 1)]);
    auto widget = std::make_unique<TGUI_Object>(window.Render);
    widget->Tag = c;
    widget->Sprite = place.Icon;
    // The widget takes its size from the unearned icon, and swapping the sprite later does not
    // change it.
    if (const T3D_Sprite* sprite = window.Render ? window.Render->Sprite_Get(place.Icon) : nullptr) {
      widget->Width = int32_t(sprite->Width);
      widget->Height = int32_t(sprite->Height);
    }
    widget->OnEnter = ShowHint;
    // The window gets a plain pointer while Widgets keeps ownership, which is why
    // Achievements_Free removes the object before destroying it.
    window.AddObject(widget.get(), "place" + std::to_string(c), 2);
    Achievements.Widgets[size_t(c - 1)] = std::move(widget);
  }
  Achievements.Earned.clear();
  Built = true;
}

TGUI_GraphicWindow* Achievements_CreateWindow() {
  Achievements_FillNames();
  Achievements_BindSession(GameSession().Hooks);
  TGUI_GraphicWindow* window = Front_LayoutWindow("Achievements");
  if (window != nullptr) Achievements_BuildWindow(*window);
  return window;
}

void Achievements_WindowProc(int32_t code, TGUI_Window* window) {
  auto& graphic = *static_cast<TGUI_GraphicWindow*>(window);
  // The handler refers to the local reference, so it must run within this call and not be stored.
  Front_WindowProc(code, graphic, Achievements.Close, Achievements.KeyHeld, [&graphic] { Open(graphic); });
}

// The window must still exist here if widgets were built for it. Names, hints and earned records
// are kept; a repeated call finds no widgets left.
void Achievements_Free() {
  for (auto& widget : Achievements.Widgets) {
    if (Built && Achievements.Window != nullptr && widget) Achievements.Window->RemoveObject(widget.get());
    widget.reset();
  }
  Achievements.Window = nullptr;
  Achievements.Close = nullptr;
  Achievements.KeyHeld = false;
  Built = false;
}
