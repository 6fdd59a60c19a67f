// The map AI test from the main window: the scenario menu's entry (hidden with the developer
// tools) opens it over the opened scenario, with a minimap of the map's inner area of its own.
#include <memory>

#include "editor/AIBattle_Test/BattleTest.h"
#include "editor/AIMain_Test/TestAImap.h"
#include "editor/LandscapeEdit/ChunkRebuild.h"
#include "editor/Option/EditorSettings.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "gamedata/Global/GameData.h"
#include "landscape/Render/BridgeDecks.h"

namespace {

// The campaign the test runs lasts between openings; another opened map gets a new one.
std::unique_ptr<TMapAISession>& MapAISessionSlot() {
  static std::unique_ptr<TMapAISession> session;
  return session;
}

}  // namespace

void Editor_RulesChanged() {
  if (const std::unique_ptr<TMapAISession>& session = MapAISessionSlot()) MapAISession_RulesChanged(*session);
}

void TGameEdit::MiAImapClick() {
  if (!Scene || !Scene->HasMap()) return;
  std::unique_ptr<TMapAISession>& session = MapAISessionSlot();
  if (!session || &session->Map != &Scene->Map()) {
    session = std::make_unique<TMapAISession>(Scene->Map(), Editor_LoadedRules(), &GameData());
    // The path grid follows the map as it stands, its buildings from the view's index picture.
    session->Hooks.Land_CalkPassability = [this] {
      RunTerrainTools([](TToolContext& tools) { Tool_CalkPassability(tools, {}); });
    };
  }
  // The armies stand on the ground and on the bridges' decks as the game's map stands them; the
  // decks are read again at each opening, after whatever building the map got since.
  session->Strategic.Services.Land_PointOnSurface =
      Bridge_ModelFilesArmySurface(Scene->Map(), GameData().Folders);
  // The battle buttons fill the battle test's own set-up and open its window over the two parties.
  TMapAITestContext context;
  context.Session = session.get();
  context.Texts = &TextsIni;
  context.Setup = &BattleTestSetup();
  context.ShowBattleTest = [this] { ShowBattleTestWindow(true); };
  const auto colours = EditorSettings_TextureColors(OptionsIni);
  const std::array<float, 3> light = MinimapLight();
  context.Minimap = [this, colours, light](int32_t side) {
    TMinimap minimap;
    minimap.Colours = Minimap_Colours(colours.data(), int32_t(colours.size()));
    const std::vector<uint32_t>& pixels = minimap.Generate(Scene->Map(), light, false, side);
    TMapAIPicture picture;
    picture.Make(side);
    for (size_t i = 0; i < pixels.size() && i < picture.Pixels.size(); ++i) {
      const uint32_t c = pixels[i];
      picture.Pixels[i] = MapAI_Rgb(int32_t(c & 0xFF), int32_t((c >> 8) & 0xFF), int32_t((c >> 16) & 0xFF));
    }
    return picture;
  };
  // The sheets the pickers loaded at start-up (a missing one was reported then).
  context.UnitSheet = UnitIconsSmallLight;
  context.ItemSheet = ItemIconsSmallLight;
  context.ArmyIconSheet = PicClipSubArmyIcon;
  context.BuildingIconSheet = PicClipSubBuildingIcon;
  Show_MapAITest(context);
  Redraw(2);
}
