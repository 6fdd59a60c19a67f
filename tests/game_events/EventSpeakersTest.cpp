// The event window's speakers as models in the arena's "Event" scene on the offscreen renderer:
// loaded once and kept for the next event, the speaking one shown at its side, all hidden with the
// window, the portrait for a speaker without a figure. One frame written for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "battle/Render/ArenaObjects.h"
#include "battle/Render/ArenaPipe.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "game/Battle/BattleLoading.h"
#include "game/Battle/BattleState.h"
#include "game/Events/EventMapResults.h"
#include "game/Events/EventResults.h"
#include "game/Events/EventSpeakers.h"
#include "game/Events/EventWindow.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/Console.h"
#include "game/Shell/Loading.h"
#include "game/Shell/PngWrite.h"
#include "game/Shell/ShellGlobals.h"
#include "gamedata/Global/TimeSource.h"
#include "landscape/Render/Personage.h"
#include "tests/game_battle/ArenaOverWindows.h"
#include "tests/game_front/FrontTestSupport.h"
#include "tests/game_saves/SaveWorld.h"

namespace {

constexpr int32_t Talk = 1;
// Speakers by their place in the list: the hero, the stranger (a figure of its own), the ghost (none).
constexpr int32_t Hero = 0, Stranger = 1, Ghost = 2;
constexpr int32_t QuadGroupsOfAnotherScreen = 1;

class EventSpeakersUi : public FrontWindowFixture {
 protected:
  static std::string Bin() { return std::string(TV_BUILD_DIR) + "/bin"; }

  void SetUp() override {
    FrontWindowFixture::SetUp();
    if (!std::filesystem::exists(Bin() + "/Arenas/Event/Event.aes") ||
        !std::filesystem::exists(Bin() + "/Personages/Archer01.D3D"))
      TV_SKIP_WITHOUT_SAMPLE_WORLD("no sample world");
    World = std::make_unique<game_saves::TSaveWorld>(
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    World->WriteScenario(*game_saves::MakeScenario(3, 2), "Speakers");
    World->StartNew("Speakers");
    TimeSource = [](bool) { return HintFixture::Now; };
    MakeSpeakers();
    Map_BindSession(World->Session.get());
    MapCommand_Reset();
    StartArena();
    ASSERT_NE(Event_CreateWindow(), nullptr);
    Processor->TopWindow = Event_Window;
  }
  void TearDown() override {
    if (World) {
      Event_Free();
      if (ArenaScene_Clear) ArenaScene_Clear();
      ArenaInUse = false;
      GameArena() = TArena{};
      Map_BindSession(nullptr);
      MapCommand_Reset();
      Event_Current = 0;
      Event_AnswerPending = Event_Hold = false;
      EventResults_ClearRecord();
      World.reset();
    }
    FrontWindowFixture::TearDown();
  }

  // Every soldier wears the archer; the stranger is a named character in the axeman's figure, the
  // ghost one whose figure does not exist. Both have a portrait.
  void MakeSpeakers() {
    TRulesTables& rules = *World->Rules;
    Portrait = Sprite_CreateDefault();
    for (int32_t t = 1; t <= 4; ++t) {
      rules.UnitTypeTable[t].FileName.Set("Archer01");
      rules.UnitTypeTable[t].ModelSlot = -1;
      rules.UnitTypeTable[t].PortraitLarge = Portrait;
    }
    const std::pair<const char*, const char*> named[] = {{"stranger", "Axeman01"}, {"ghost", "NoSuchFigure"}};
    for (int32_t i = 0; i < 2; ++i) {
      TUnit& type = rules.UnitTypeTable[-1 - i];
      type = rules.UnitTypeTable[1];
      type.TypeIndex = -1 - i;
      type.TagName.Set(named[i].first);
      type.FileName.Set(named[i].second);
    }
    TMapState& map = World->Session->Map;
    map.StoryEventCount = 1;
    map.StoryEvents.assign(2, TStoryEventStart{});
    map.StoryEventRows.assign(2, TStoryEventRows{});
    map.StoryEventTexts.assign(2, TStoryEventText{});
    map.StoryEventCalk.assign(2, TStoryEventCalkData{});
    map.StoryEvents[Talk].Mode = 1;
    map.StoryEvents[Talk].ChoiceCount = 1;
    map.StoryEventRows[Talk].Choices = {{TSelect{}, {}}};
    map.StoryEventTexts[Talk].Text =
        u"<p=hero>: Who goes there?\r\n<p=stranger>A friend of the road.\r\n<p=ghost>And one who is not.";
    World->Session->State.StoryEventStates.resize(2);
  }

  void StartArena() {
    arena_test::StartArenaOverWindows(Render, Bin(), TV_SOURCE_DIR);
  }

  // The event started and its window opened as the processor would.
  void OpenEvent() {
    Event_Current = -Talk;
    Event_PrepareText();
    Processor->Queue.clear();
    Event_Window->WindowProc(GUI_WND_SHOW, Event_Window);
  }
  void CloseWindow() {
    Event_Window->WindowProc(GUI_WND_HIDE, Event_Window);
    Processor->Queue.clear();
  }
  // One frame, then one drawn under another window (which leaves the picture's sprites queued):
  // whether the portrait was drawn in it.
  bool Frame() {
    Event_Window->WindowProc(GUI_WND_ACTIVE, Event_Window);
    T3D_Scene& layer = *Render->Scene_Get(Event_Window->Layer);
    layer.Overlay.Items.clear();
    Event_Window->WindowProc(GUI_WND_COVERED, Event_Window);
    bool portrait = false;
    for (const T3D_OverlayItem& item : layer.Overlay.Items)
      portrait = portrait || (item.Kind == 1 && item.A == Portrait);
    layer.Overlay.Items.clear();
    return portrait;
  }
  static size_t MeshCount() {
    size_t n = 0;
    for (const T3D_SceneMesh* sm : Arena_Scene(GameArena())->Meshes) n += sm != nullptr;
    return n;
  }
  const T3D_SceneMesh* Body(int32_t index) {
    const TPersRenderAnimationData* model = EventSpeakers_Model(index);
    return model != nullptr ? Arena_Scene(GameArena())->MeshAt(model->BodySceneMesh) : nullptr;
  }

  std::unique_ptr<game_saves::TSaveWorld> World;
  int32_t Portrait = -1;
};

}  // namespace

TEST_F(EventSpeakersUi, ASpeakerIsLoadedOnceAcrossEvents) {
  const int32_t loads = Event_SpeakerLoads(), scenes = EventSpeakers_SceneLoads();
  OpenEvent();
  EXPECT_EQ(Event_Window->Layer, GameArena().Scene);
  // The battle's field grid of the scene file stays out of the picture.
  const TSceneInfo& info = GameArena().Info;
  ASSERT_GE(info.HexObject, 0);
  EXPECT_EQ(Arena_Scene(GameArena())->MeshAt(info.Objects[size_t(info.HexObject)].SceneMesh)->Drawable, 0);
  // Nothing of the scene covers the blurred map behind the speakers: no ground, no pieces.
  for (const TObjectInfo& object : info.Objects) {
    const T3D_SceneMesh* sm = Arena_Scene(GameArena())->MeshAt(object.SceneMesh);
    EXPECT_TRUE(sm == nullptr || sm->Drawable == 0) << object.Name;
  }
  ASSERT_EQ(Event_Personages.size(), 3u);
  ASSERT_NE(Body(Hero), nullptr);
  ASSERT_NE(Body(Stranger), nullptr);
  const int32_t heroMesh = EventSpeakers_Model(Hero)->BodySceneMesh;
  const size_t meshes = MeshCount();
  CloseWindow();

  OpenEvent();
  EXPECT_EQ(Event_SpeakerLoads() - loads, 3);
  EXPECT_EQ(EventSpeakers_SceneLoads() - scenes, 1);
  ASSERT_NE(EventSpeakers_Model(Hero), nullptr);
  EXPECT_EQ(EventSpeakers_Model(Hero)->BodySceneMesh, heroMesh);
  EXPECT_EQ(MeshCount(), meshes);

  // A battle clears the arena, another screen builds on it unasked: the next opening loads scene
  // and speakers anew.
  ArenaScene_Clear();
  EXPECT_EQ(EventSpeakers_Model(Hero), nullptr);
  CloseWindow();
  OpenEvent();
  EXPECT_EQ(Event_SpeakerLoads() - loads, 6);
  EXPECT_EQ(EventSpeakers_SceneLoads() - scenes, 2);
  CloseWindow();
  ArenaScene_CreateGuiQuad(QuadGroupsOfAnotherScreen);
  OpenEvent();
  EXPECT_EQ(Event_SpeakerLoads() - loads, 9);
  EXPECT_EQ(EventSpeakers_SceneLoads() - scenes, 3);
  EXPECT_NE(Body(Stranger), nullptr);
}

TEST_F(EventSpeakersUi, TheSpeakingOneStandsAtItsSideAndHidesWithTheWindow) {
  OpenEvent();
  struct TCase {
    int32_t Speaker, Side;
    bool Portrait;
  };
  // The hero speaks from the left, the stranger from the right, the ghost as a portrait.
  const TCase pages[] = {{Hero, 1, false}, {Stranger, 2, false}, {Ghost, 1, true}};
  for (int32_t page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    const TCase& c = pages[page];
    Event_ShowPage(page);
    EXPECT_EQ(Frame(), c.Portrait);
    for (int32_t i : {Hero, Stranger, Ghost}) {
      EXPECT_EQ(Event_Personages[size_t(i)].ShownSide, i == c.Speaker ? c.Side : 0) << i;
      EXPECT_EQ(EventSpeakers_Visible(i), i == c.Speaker && !c.Portrait) << i;
    }
    if (const T3D_SceneMesh* body = Body(c.Speaker)) {
      // Left of the middle is towards -x in the arena's view.
      const float x = body->World.m[3];
      EXPECT_EQ(x < 0, c.Side == 1) << x;
    }
  }
  EXPECT_FALSE(Event_Personages[Ghost].HasModel);
  EXPECT_EQ(EventSpeakers_Model(Ghost), nullptr);

  Event_ShowPage(1);
  Frame();
  ASSERT_TRUE(EventSpeakers_Visible(Stranger));
  CloseWindow();
  for (int32_t i : {Hero, Stranger}) EXPECT_FALSE(EventSpeakers_Visible(i)) << i;
  EXPECT_EQ(Event_Window->Layer, GuiScene);
}

TEST_F(EventSpeakersUi, FrameShowsTheSpeakerBesideTheText) {
  OpenEvent();
  Event_ShowPage(1);
  for (int32_t i = 0; i < 3; ++i) Frame();
  int32_t width = 0, height = 0;
  const std::vector<uint8_t> rgb = ReadBack(width, height);
  const std::string folder = std::string(TV_BUILD_DIR) + "/test-frames";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(Png_Write(NativeToEnginePath(folder + "/game_event_speaker.png"), width, height, rgb));
  EXPECT_TRUE(Engine_ErrorText().empty()) << Engine_ErrorText();
}

namespace {

// A speaker in cloth of the sample world, close before the camera, keeps its texture's shades: its
// face and clothes are not blown out to white or to one saturated colour. Its frame is written for
// a person to look at.
TEST_F(EventSpeakersUi, ASpeakerBeforeTheCameraKeepsItsTexturesShades) {
  World->Rules->UnitTypeTable[-1].FileName.Set("Villager01");  // the stranger's type
  OpenEvent();
  Event_ShowPage(1);
  for (int32_t i = 0; i < 3; ++i) Frame();
  ASSERT_TRUE(EventSpeakers_Visible(Stranger));
  int32_t width = 0, height = 0;
  const std::vector<uint8_t> rgb = ReadBack(width, height);
  ASSERT_EQ(rgb.size(), size_t(width) * size_t(height) * 3);
  const std::string folder = std::string(TV_BUILD_DIR) + "/test-frames";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(Png_Write(NativeToEnginePath(folder + "/game_event_speaker_cloth.png"), width, height, rgb));
  // The speaker stands right of the text, over the black of an empty backdrop.
  size_t figure = 0, blown = 0;
  std::set<uint32_t> colours;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = width * 4 / 5; x < width; ++x) {
      const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
      const uint8_t top = std::max({p[0], p[1], p[2]});
      if (top <= 24) continue;
      ++figure;
      if (top >= 250) ++blown;
      colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  ASSERT_GT(figure, 2000u);
  EXPECT_LT(blown * 20, figure) << blown << " of " << figure << " pixels blown out";
  EXPECT_GT(colours.size(), 200u);
}

}  // namespace
