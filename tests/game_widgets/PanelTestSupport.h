#pragma once
// The army and personage panel tests: the hint fixture's renderer and fonts, a window made in
// code that is the top window, a game session over an empty map and rules made here, and a
// player army whose roster is filled in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Tv6_GUI/WindowDescription.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Widgets/ArmyPanel.h"
#include "tests/game_widgets/HintTestSupport.h"

class PanelFixture : public HintFixture {
 protected:
  void SetUp() override {
    HintFixture::SetUp();
    savedSprites_ = SharedSprites;
    map_ = std::make_unique<TMapState>();
    rules_ = std::make_unique<TRulesTables>();
    session_ = std::make_unique<TGameSession>(*map_, *rules_);
    session_->State.ArmyTable.resize(3);
    session_->State.ArmyUnitsTable.resize(3);
    session_->State.ArmyItemsTable.resize(3, std::vector<int32_t>(1, 0));
  }
  void TearDown() override {
    if (Panel) Panel->Free();
    Panel.reset();
    if (Processor) Processor->TopWindow = Window.get();
    Screen.reset();
    SharedSprites = savedSprites_;
    HintFixture::TearDown();
  }

  // The renderer and a top window of that name on the fixture's layer.
  void StartScreen(const std::string& name, int32_t width = 800, int32_t height = 600,
                   bool guiScene = false) {
    Start(width, height, guiScene);
    Screen = std::make_unique<TGUI_GraphicWindow>(Render, name);
    Screen->Layer = Layer;
    Processor->TopWindow = Screen.get();
  }

  // A unit of type 1 in roster slot s of army a at (row, column).
  TUnit& AddUnit(int32_t a, int32_t s, int32_t row, int32_t column, int16_t health = 20) {
    TUnit& unit = session_->State.ArmyUnitsTable[size_t(a)].Place(s);
    unit.TypeIndex = 1;
    unit.FormationColumn = row;  // the record's column is the formation's line
    unit.FormationRow = column;
    TGameArmy& army = session_->State.ArmyTable[size_t(a)];
    army.UnitCount = uint8_t(std::max<int32_t>(army.UnitCount, s));
    unit.Health = health;
    unit.FullHealth = 20;
    unit.CurrentStats.Hits = 20;
    unit.WoundCapacity = 4;
    if (row >= 1 && row <= 3 && column >= 1 && column <= 6)
      session_->State.ArmyTable[size_t(a)].Formation[row - 1][column - 1] = s;
    return unit;
  }

  // A plain sprite of a solid colour, sized w x h.
  int32_t Solid(const std::string& name, int32_t w, int32_t h, uint32_t rgb, float alpha = 1) {
    TTestPicture picture(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) picture.Set(x, y, rgb, alpha);
    Write(name, picture.Tga());
    return Sprite_Load(EngineFile(name), true);
  }

  std::vector<T3D_OverlayItem> Drawn() const { return Render->Scene_Get(Layer)->Overlay.Items; }
  bool DrawnAt(int32_t sprite, int32_t x, int32_t y) const {
    for (const T3D_OverlayItem& item : Drawn())
      if (item.Kind == 1 && item.A == sprite && item.B == x && item.C == y) return true;
    return false;
  }
  void ClearDrawn() { Render->Scene_Get(Layer)->Overlay.Items.clear(); }

  std::unique_ptr<TMapState> map_;
  std::unique_ptr<TRulesTables> rules_;
  std::unique_ptr<TGameSession> session_;
  std::unique_ptr<TGUI_GraphicWindow> Screen;
  std::unique_ptr<TArmyPanel> Panel;
  TSharedSprites savedSprites_;
};
