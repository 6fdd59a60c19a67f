/*
 * Builds the score window's row labels, feat icons and wheel area over a loaded layout, fills the
 * labels from the table and draws them. The state sits in the global TopScores and the wheel area
 * below, so one window is served at a time. TopScores_BuildWindow must come first, since the row
 * texts need its labels. After that the window procedure hands Front_WindowProc two callbacks: one
 * reloads the table and refills the labels, the other draws the rows. TopScores_Free has to run
 * while the window still exists.
 */
#include "game/Front/TopScores.h"

#include <algorithm>
#include <string_view>

#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/Files.h"
#include "engine/Tv6_System/IniFile.h"
#include "game/Front/FrontWindows.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/GameData.h"
#include "platform/System/CodePage.h"

TTopScoresScreen TopScores;

namespace {

// In the order of TTopScoresColumn. Each name is used twice: for the caption object whose look the
// column copies, and with ".x" for the column's position.
constexpr std::array<std::string_view, TopScores_ColumnCount> kColumns = {
    "c_Num",  "c_UserName", "c_Scenario", "c_DifLevel1", "c_Quests1",
    "c_Time", "c_Wounds1",  "c_Battles1", "c_Scores",    "c_Experience"};
// Feat n has its icon at n - 1, so the order here is tied to the feat numbers in the score file.
constexpr std::array<std::string_view, TopScores_FeatCount> kFeatIcons = {
    "Bonus_DuelOfHonor",    "Bonus_BlessedWeapon", "Bonus_FlameOfFaith",     "Bonus_Poisoned",
    "Charact_DistantArmor", "Bonus_HolySoul",      "Bonus_TournamentWinner", "Bonus_TerribleCurse",
    "Skill_Book",           "Bonus_Undead",        "Charact_MeleeArmor",     "Bonus_Counterblow",
    "Charact_Health",       "Unit_Companion",      "Unit_Mercenary"};
// The second line of a row: quests, time, battles and experience.
constexpr int32_t kSecondLine = 20;
constexpr int32_t kRowPitch = 50, kFirstRow = 80, kIconPitch = 40;

// Owned here; the window is given only the raw pointer, so the area must be removed from it before
// being destroyed.
std::unique_ptr<TGUI_Object> WheelArea;
bool Built = false;

bool SecondLine(int32_t column) {
  return column == TopScores_ColQuests || column == TopScores_ColTime || column == TopScores_ColBattles ||
         column == TopScores_ColExperience;
}

std::u16string Number(int64_t value) { return Narrow_ToWide(std::to_string(value)); }

// The short name of the level: "Level<n>" of the texts is the choice screen's description, too
// long for a column; it stays the fall-back.
std::u16string DifficultyText(uint8_t level) {
  // Levels outside 1..3 give an empty text. Level 2 looks up "Level2s" first, then "Level2".
  if (level < 1 || level > 3 || !TextsIni) return {};
  const std::string key = "Level" + std::to_string(level);
  std::u16string text = Text_Get(*TextsIni, key + "s");
  return text.empty() ? Text_Get(*TextsIni, key) : text;
}

// Rows 0..9 with their labels and the icons of their feats 1..15, after the window.
void DrawRows() {
  TGUI_GraphicWindow* window = TopScores.Window;
  if (window == nullptr || window->Render == nullptr) return;
  for (int32_t i = 0; i < TopScores_ShownRows; ++i) {
    for (auto& label : TopScores.Rows[size_t(i)])
      if (label) label->Draw(window->Layer);
    // The icons that fit the board's last column; more would cover the scroll bar.
    int32_t x = TopScores.FeatX;
    // An unknown feat number is skipped and takes no space, while the first icon that would cross
    // FeatRight ends the row.
    for (int32_t feat : TopScores.Table[size_t(i)].Feats) {
      if (feat < 1 || feat > TopScores_FeatCount) continue;
      if (x + kIconPitch > TopScores.FeatRight) break;
      window->Render->Scene_DrawSprite(window->Layer, TopScores.FeatIcons[size_t(feat - 1)], x,
                                       TopScores.RowY[size_t(i)], -1);
      x += kIconPitch;
    }
  }
}

}  // namespace

std::string TopScores_Path() { return UserFolder + TopScores_FileName; }

void TopScores_BuildWindow(TGUI_GraphicWindow& window) {
  // Has to come before the new window is stored, because the old wheel area is removed through the
  // old pointer.
  TopScores_Free();
  TopScores.Window = &window;
  window.WindowProc = TopScores_WindowProc;
  TopScores.Close = Front_BindCloseButton(window);
  const int32_t top = window.GetVariable("s_inner_border.y");
  for (int32_t column = 0; column < TopScores_ColumnCount; ++column) {
    const std::string name(kColumns[size_t(column)]);
    // A layout without this caption is allowed: the labels then keep their default font, blending
    // and colour.
    const auto* caption = dynamic_cast<const TGUI_Label*>(window.FindObject(name));
    const int32_t x = window.GetVariable(name + ".x");
    for (int32_t i = 0; i < TopScores_RowCount; ++i) {
      auto label = std::make_unique<TGUI_Label>(window.Render);
      if (caption != nullptr) {
        label->SetFont(caption->GetFont());
        label->SetBlending(caption->Blending);
        label->SetColor(caption->Color);
      }
      label->Align = 2;
      label->X = x;
      // Row 3 has its first line at top + 3 * 50 + 80 = top + 230, and its second-line columns at
      // top + 250.
      label->Y = top + i * kRowPitch + kFirstRow + (SecondLine(column) ? kSecondLine : 0);
      TopScores.Rows[size_t(i)][size_t(column)] = std::move(label);
    }
  }
  for (int32_t i = 0; i < TopScores_RowCount; ++i)
    TopScores.RowY[size_t(i)] = top + i * kRowPitch + kFirstRow;
  TopScores.FeatX = window.GetVariable("s_ml5.x") + 10;
  TopScores.FeatRight = window.GetVariable("w_.x") + window.GetVariable("w_.width");
  const std::string icons = GameData().Folders.InterfaceFolder + "Big\\Common\\Icons\\";
  // LoadImageSprite's results are kept as the slots that DrawRows passes to Scene_DrawSprite.
  for (size_t k = 0; k < kFeatIcons.size(); ++k)
    TopScores.FeatIcons[k] = window.LoadImageSprite(icons + std::string(kFeatIcons[k]) + ".dds", 1, -1);
  TopScores_Clear(TopScores.Table);

  WheelArea = std::make_unique<TGUI_Object>(window.Render);
  WheelArea->X = window.GetVariable("w_.x");
  WheelArea->Y = window.GetVariable("w_.y");
  WheelArea->Width = window.GetVariable("w_.width");
  WheelArea->Height = window.GetVariable("w_.height");
  auto* bar = dynamic_cast<TGUI_ScrollBar*>(window.FindObject("sb_Bar"));
  WheelArea->OnMove = [bar](TGUI_Object*) {
    // A notch is 120; the rows themselves stay where they are.
    if (bar == nullptr || GUI_MouseWheel == 0) return;
    // One notch adds 1/200 of the bar's range, so 0.5 becomes 0.505; the clamp holds the position
    // within 0..1.
    bar->SetPosition(std::clamp(bar->Position + float(GUI_MouseWheel) / 120.0f / 200.0f, 0.0f, 1.0f));
  };
  window.AddObject(WheelArea.get(), "w_area", 2);
  // The wheel area lies under the bar and the button, which keep their clicks.
  window.SendToBack(WheelArea.get());
  Built = true;
}

TGUI_GraphicWindow* TopScores_CreateWindow() {
  TGUI_GraphicWindow* window = Front_LayoutWindow("TopScores");
  if (window != nullptr) TopScores_BuildWindow(*window);
  return window;
}

void TopScores_Load() {
  // Placeholders go in first, so a missing file is written from them and the window has rows to
  // show even if that write fails.
  TopScores_Clear(TopScores.Table);
  const std::string path = TopScores_Path();
  if (!FileFound(path)) {
    TopScores_Write(path, TopScores.Table);
    return;
  }
  // A damaged file keeps its bytes (it named itself in the error text); placeholders show.
  if (!TopScores_Read(path, TopScores.Table)) TopScores_Clear(TopScores.Table);
}

void TopScores_FillRows() {
  for (int32_t i = 0; i < TopScores_ShownRows; ++i) {
    const TTopScoreRow& row = TopScores.Table[size_t(i)];
    auto& labels = TopScores.Rows[size_t(i)];
    // The build makes the labels of all rows together, so an empty first one means there is no
    // built window to fill.
    if (!labels[0]) return;
    labels[TopScores_ColNum]->SetText(Number(i));
    labels[TopScores_ColUserName]->SetText(Narrow_ToWide(row.UserName));
    labels[TopScores_ColScenario]->SetText(Narrow_ToWide(row.Scenario));
    labels[TopScores_ColDifficulty]->SetText(DifficultyText(row.Difficulty));
    labels[TopScores_ColQuests]->SetText(TopScores_QuestsText(row));
    labels[TopScores_ColTime]->SetText(Narrow_ToWide(row.Time));
    labels[TopScores_ColWounds]->SetText(TopScores_WoundsText(row));
    labels[TopScores_ColBattles]->SetText(Number(row.Battles));
    labels[TopScores_ColScores]->SetText(Number(row.Scores));
    labels[TopScores_ColExperience]->SetText(Number(row.Experience));
  }
}

// The cast is unchecked: this procedure may be set only on a TGUI_GraphicWindow.
void TopScores_WindowProc(int32_t code, TGUI_Window* window) {
  const auto show = [] {
    CursorKind = 1;
    TopScores_Load();
    TopScores_FillRows();
  };
  Front_WindowProc(code, *static_cast<TGUI_GraphicWindow*>(window), TopScores.Close, TopScores.KeyHeld, show,
                   DrawRows);
}

// Repeated calls do no harm, since the first one clears the flag and the pointers tested here. The
// wheel area leaves the window before it is destroyed, otherwise the window would keep a dangling
// pointer.
void TopScores_Free() {
  if (Built && TopScores.Window != nullptr && WheelArea) TopScores.Window->RemoveObject(WheelArea.get());
  WheelArea.reset();
  for (auto& row : TopScores.Rows)
    for (auto& label : row) label.reset();
  TopScores.Window = nullptr;
  TopScores.Close = nullptr;
  TopScores.KeyHeld = false;
  Built = false;
}
