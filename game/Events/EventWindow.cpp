/*
 * Drives story events from the moment one falls due until the map or building takes over again.
 * Event_PrepareText picks the event, or the text of an answer just given, and either runs it
 * silently or opens the window, where Event_ShowPage lays out one page at a time. The buttons
 * queue the window's hiding and execute the answer; the hide branch of Event_WindowProc then calls
 * Event_PrepareText again, so events chain until none is due. Event_Current, Event_AnswerPending
 * and Event_Hold carry the state between these steps. Speakers and the results panel are drawn
 * along with each frame of the window.
 */
#include "game/Events/EventWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "campaign/ArmyMovement.h"
#include "campaign/Equipment.h"
#include "campaign/CampaignDriver.h"
#include "campaign/StoryResults.h"
#include "campaign/StoryScan.h"
#include "engine/Tv6_GUI/Button.h"
#include "engine/Tv6_GUI/Label.h"
#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/ScrollBar.h"
#include "engine/Tv6_GUI/StringList.h"
#include "engine/Tv6_GUI/WindowDescription.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"
#include "engine/Tv6_Render/Sprite.h"
#include "engine/Tv6_Sound/Sound.h"
#include "engine/Tv6_System/IniFile.h"
#include "engine/Tv6_System/Random.h"
#include "game/Events/EventMapResults.h"
#include "game/Events/EventResults.h"
#include "game/Events/EventSpeakers.h"
#include "game/Front/OptionsScreen.h"
#include "game/Front/Tutorials.h"
#include "game/Map/Companions.h"
#include "game/Map/MapCommands.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapMenu.h"
#include "game/Map/MapOverlay.h"
#include "game/Map/MapScene.h"
#include "game/Map/MapScreen.h"
#include "game/Saves/Telemetry.h"
#include "game/Shell/Console.h"
#include "game/Shell/DecisionLog.h"
#include "game/Shell/GameSession.h"
#include "game/Shell/Loading.h"
#include "game/Shell/Music.h"
#include "game/Shell/ScreenText.h"
#include "game/Shell/ShellGlobals.h"
#include "game/Shell/SoundTables.h"
#include "game/Widgets/Hints.h"
#include "game/Widgets/WidgetHelpers.h"
#include "gamedata/Global/GameData.h"
#include "gamedata/Global/MapTables.h"
#include "gamedata/Support/Fonts.h"
#include "gamedata/Support/SupportRender.h"
#include "platform/System/CodePage.h"
#include "platform/System/FileSystem.h"
#include "platform/Video/VirtualKeys.h"

TGUI_GraphicWindow* Event_Window = nullptr;
int32_t Event_Answer = 0;
int32_t Event_Last = 0;
bool Event_AnswerPending = false;
int32_t Event_Page = -1;
int32_t Event_ButtonMode = 1;
bool Event_KeyHeld = false;
bool Event_ImageShown = false;
std::vector<TEventParagraph> Event_Paragraphs;
std::vector<TEventPersonage> Event_Personages;
TEventLinks EventLinks;

namespace {

constexpr int32_t PageCapacity = 100, ChoiceCapacity = 20;
constexpr int32_t White = int32_t(0xFFFFFFFFu);
// A chain of silent events that keeps finding itself due would never end.
constexpr int32_t MaxSilentChain = 100;

std::unique_ptr<TGUI_GraphicWindow> OwnWindow;
std::unique_ptr<TGUI_StringList> PageList, ChoiceList;
std::unique_ptr<TGUI_Label> ChoicePrompt, GoldShadow, GoldLabel;
std::vector<std::unique_ptr<TGUI_Label>> CountLabels;
// The results panel's pictures, each a sprite of its own sized to its box, made as rows grow.
std::vector<int32_t> ResultPictures;
TGUI_Button *NextButton = nullptr, *YesButton = nullptr, *NoButton = nullptr;
TGUI_ScrollBar* ScrollBar = nullptr;
float ScrollBarSeen = 0;
int32_t ImageTexture = -1;
TParticles ImageParticles;
bool ResultsShown = false;
int32_t SpeakerLoads = 0;
// The last speaker request and the personage it showed (-1 none): a page keeps its speaker for many
// frames, and the frames should not walk every speaker met since the start.
struct TShownSpeaker {
  int32_t UnitType = 0, Side = 0, Index = -1;
  // Length of Event_Personages at the time of the request; a personage added since then makes the
  // remembered answer stale.
  size_t Listed = 0;
  bool Valid = false;
};
TShownSpeaker ShownSpeaker;
// Counts how deep RunSilent and Event_PrepareText are nested in each other; it goes back down as
// the calls return.
int32_t SilentDepth = 0;

TGameSession& Session() { return Map_Session(); }

int32_t Font(TCandaraFont font) { return SupportRender().Fonts.Candara[font]; }
int32_t GreyFont21() { return SupportRender().Fonts.ScreenRoles[5]; }

// Event numbers start at 1. Zero means no event and a negative Event_Current asks for a particular
// event to be started, so neither passes here.
bool EventKnown(const TMapState& map, int32_t e) {
  return e > 0 && e <= map.StoryEventCount && size_t(e) < map.StoryEvents.size();
}
const TStoryEventText* EventText(const TMapState& map, int32_t e) {
  return e > 0 && size_t(e) < map.StoryEventTexts.size() ? &map.StoryEventTexts[size_t(e)] : nullptr;
}
// The way the event is answered: 1 shows Yes and No, 2 a list of choices, 3 and 4 take the variant
// the story has chosen. An unknown event gives 0.
int32_t SelectMode(int32_t e) {
  const TMapState& map = Session().Map;
  return EventKnown(map, e) ? map.StoryEvents[size_t(e)].ChoiceMode : 0;
}
int32_t RunCount(int32_t e) {
  const TCampaignState& state = Session().State;
  return e > 0 && size_t(e) < state.StoryEventStates.size() ? state.StoryEventStates[size_t(e)].FireCount : 0;
}
// An empty result also means that the answer has no page of its own, and the callers then go on to
// the next event.
std::u16string AnswerText(int32_t e, int32_t answer) {
  const TStoryEventText* text = EventText(Session().Map, e);
  if (text == nullptr || answer < 0 || size_t(answer) >= text->Captions.size()) return {};
  return text->Captions[size_t(answer)];
}
bool BuildingOpen() { return EventLinks.BuildingOpen && EventLinks.BuildingOpen(); }

}  // namespace

// The services keep a reference to the session, so the context must not outlive it.
TStoryContext Event_StoryContext(TGameSession& s) {
  TStoryContext story{s.Units, s.Strategic.Economy};
  story.Services.Army_SetWait = [&s](int32_t army, bool on, int32_t minutes) {
    Army_SetWait(s.Strategic, army, on, minutes);
  };
  story.Services.Land_PointOnSurface = s.Strategic.Services.Land_PointOnSurface;
  story.Services.MapArmyRender_Refresh = Map_RequestArmyUpdate;
  return story;
}

namespace {

int64_t Clock() { return Session().State.GameClock; }

void Execute(int32_t e, int32_t answer) {
  TGameSession& s = Session();
  // Read before the execution, so that the log line bears the time at which the answer was given.
  const int64_t clock = Clock();
  StoryEvent_Execute(Event_StoryContext(s), e, answer);
  // The hash the answer left, for the replay to hold its own against; nothing of the execution
  // writes lines, so the order is kept.
  if (DecisionLog_On()) DecisionLog_Line("answer", clock, e, answer, SavedTables_Hash(s.Campaign));
  // The count is read after the execution, so an event that has just fired for the first time
  // reaches the journal too.
  if (RunCount(e) > 0 && EventLinks.JournalUpdateEvent) EventLinks.JournalUpdateEvent(e);
}

// The map results come before the command queue is run, so the queue starts from a map that
// already shows what the answer did.
void AfterAnswer() {
  DecisionLog_Line("mapresults", Clock());
  Event_ApplyMapResults();
  MapCommand_Run();
}

void UpdateMapPanels() {
  if (Console_UpdateTopBar) Console_UpdateTopBar();
  Companions.Update();
}

// The hero's name and kind, and how the tags play, for the texts of this chain.
void BindMarkup() {
  TGameSession& s = Session();
  EventMarkup.HeroKind = s.Context.HeroType;
  EventMarkup.HeroName.clear();
  if (!s.State.ArmyUnitsTable.empty())
    EventMarkup.HeroName = Narrow_ToWide(s.State.ArmyUnitsTable[0].Place(1).Name.Get());
  EventMarkup.SoundOn = MusicEnabled;
  EventMarkup.SfxCount = int32_t(SfxTable.size());
  EventMarkup.PlayMusic = [](int32_t track) { Music_PlayTrack(track, 0); };
  EventMarkup.PlaySfx = [](int32_t entry) {
    // Sound tags count entries from 1, the table from 0.
    const TSfxEntry& sfx = SfxTable[size_t(entry - 1)];
    if (sfx.Voices[0].Sound > 0) Sound_Play(sfx.Voices[0].Sound, true, false);
  };
}

// A running wait at the head stops while the window shows and resumes after it.
void SuspendWait() {
  if (MapCommandQueue.empty() || !MapWaitActive) return;
  MapWaitActive = false;
  // Short waits are only stopped. A longer one has its command rewritten to what is left of it:
  // begun at 1000 for 4000, it keeps 1500 when stopped at 3500, while at 4800 the remaining 200 is
  // raised to 500. The argument becomes the game time still to pass.
  if (MapWaitLength <= 10000) return;
  TMapCommand& head = MapCommandQueue.front();
  head.Start = 0;
  head.Duration = std::max(500, MapWaitStart + MapWaitDuration - Clock_GetTime(false));
  head.Argument = MapWaitEnd - Session().State.GameClock;
}

// Fills the pages from the event's text or, with an answer pending, from that answer's caption,
// and queues the window to show. The speakers must be listed before that, because the show branch
// of Event_WindowProc loads the models of those listed.
void ShowWindow(int32_t e, bool letsThrough) {
  if (letsThrough) SuspendWait();
  // In a building the map is left as it is. Otherwise it stays suspended over the whole chain of
  // events, until the hide branch finds that the chain has ended.
  if (!BuildingOpen()) {
    ArmyPath_StopArmy(true);
    MapSuspended = true;
  }
  TGameSession& s = Session();
  const TStoryEventText* text = EventText(s.Map, e);
  const std::u16string source = Event_AnswerPending ? AnswerText(e, Event_Answer) : text ? text->Text : u"";
  const TEventSpeakerSource speakers{s.Rules, s.State, s.Map.ArmyTexts, s.State.ContactArmy, {}};
  Event_Paragraphs = Event_BuildParagraphs(source, speakers);
  for (const TEventParagraph& p : Event_Paragraphs)
    if (p.HasSpeaker) Event_AddPersonage(p.Speaker);
  // Reading the first paragraph relies on Event_BuildParagraphs giving at least one, even for an
  // empty text. A lone paragraph without a side is shown as page -1, the layout without a speaker.
  const bool speakersFound = Event_Paragraphs.size() > 1 || Event_Paragraphs[0].Side != 0;
  Event_ShowPage(speakersFound ? 0 : -1);
  Event_KeyHeld = false;
  MapPopup_Queue(Event_Window, GUI_WND_SHOW);
}

// Executes an event that needs no window, with the story's chosen variant as its answer or 0
// without one. It then looks for the next event at once through Event_PrepareText, which may come
// back here.
void RunSilent(int32_t e) {
  const TStoryState& story = Session().State.Story;
  Execute(e, story.EventVariantChosen ? story.EventVariantIndex : 0);
  BetaLog_Event(e, false);
  Tutorials_ShowForEvent(e, false);
  AfterAnswer();
  // A queue that holds time still, or a hold on events, ends the chain here.
  if ((MapCommandQueue.empty() || MapCommand_TimeRuns()) && !Event_Hold) {
    if (SilentDepth < MaxSilentChain) {
      ++SilentDepth;
      Event_PrepareText();
      --SilentDepth;
    } else {
      std::fprintf(stderr, "Event chain: %d silent events in a row, the rest wait for the next check\n",
                   MaxSilentChain);
      // Leaves the search to a later check instead of nesting deeper.
      Event_CheckDue = true;
    }
  }
  UpdateMapPanels();
}

// The caller's pointer owns the label and the window only gets a plain pointer. The label starts
// hidden; whoever places it makes it visible.
TGUI_Label* MakeLabel(TGUI_GraphicWindow& window, std::unique_ptr<TGUI_Label>& label, const std::string& name,
                      int32_t font, int32_t color) {
  label = std::make_unique<TGUI_Label>(window.Render);
  label->SetFont(font);
  label->SetColor(color);
  label->Align = 2;
  label->Input = 0;
  label->Visible = 0;
  window.AddObject(label.get(), name, 2);
  return label.get();
}

TGUI_StringList* MakeList(TGUI_GraphicWindow& window, std::unique_ptr<TGUI_StringList>& list,
                          const std::string& name, int32_t capacity) {
  list = std::make_unique<TGUI_StringList>(window.Render, capacity);
  list->Blending = 2;
  window.AddObject(list.get(), name, 2);
  return list.get();
}

void SetVariable(const char* name, int32_t value) {
  if (Event_Window != nullptr) Event_Window->SetVariableInt(name, value, true);
}

// The picture tag of the page: its picture over the whole screen, its particles and its music.
void ShowPicture(std::u16string& text) {
  std::string name;
  T3D_Render* render = Event_Window != nullptr ? Event_Window->Render : nullptr;
  // Takes the tag out of the caller's text. Event_ShowPage has already cleared Event_ImageShown,
  // so returning early leaves the page without a picture.
  if (!Event_TakeImageTag(text, name)) {
    // A tag too near the end stays as text and changes nothing.
    if (text.find(u"<image=") != std::u16string::npos) return;
    SetVariable("Image.mode", 0);
    // Music entries 60 to 68 do not outlast the picture pages: the first page without a picture
    // puts random music in their place. Other entries play on.
    if (Event_Music >= 60 && Event_Music <= 68) {
      NextMusicChange = 0;
      Music_PlayRandom(0, 0);
      Event_Music = -1;
    }
    return;
  }
  const std::string folder =
      GameData().Folders.InterfaceFolder + GameData().Folders.CommonFolder + "Images\\";
  // The fallback replaces the name itself, so the particles and the music below are also looked up
  // under it.
  if (!Platform_FileExists(folder + name + ".dds")) name = std::string(EventImageFallback);
  if (render != nullptr) {
    const int32_t slot = Event_Window->FindSprite("s_Image");
    T3D_Sprite* sprite = render->Sprite_Get(slot);
    // The picture before is released first, and its sprite loses the texture, so a failed load
    // leaves no reference to a flushed one.
    if (ImageTexture > 0) {
      render->Texture_Flush(ImageTexture, true);
      if (sprite != nullptr) sprite->SetTexture(-1, 0, 0);
    }
    ImageTexture = render->Texture_Load(folder + name + ".dds");
    if (sprite != nullptr && ImageTexture >= 0) sprite->SetTexture(ImageTexture, 0, 0);
    const std::string particles = folder + name + "\\" + name + ".psi";
    if (Platform_FileExists(particles)) {
      if (ImageParticles.Active) Particles_Free(ImageParticles);
      const std::string shaders = GameData().Folders.SpriteShadersFolder;
      Particles_Load(particles, shaders + "Sprite_VS.bin", shaders + "Sprite_PS.bin", "GUI", ImageParticles);
      // Started 3000 in the past, so the effect is already under way in the first frame.
      Particles_Start(ImageParticles, Clock_GetTime(false) - 3000, 0, 0);
    }
  }
  Event_ImageShown = true;
  const int32_t track = Event_ImageTrack(name);
  // Pages in a row with the same music do not start it over. The next change of music is put far
  // off so that the track is not soon replaced.
  if (track >= 0 && track != Event_Music) {
    Music_PlayTrack(track, 0);
    NextMusicChange = Clock_GetTime(false) + 10000000;
    Event_Music = track;
  }
  SetVariable("Image.mode", 1);
  // Overrides the dialogue mode that Event_ShowPage has set for a page with a speaker, which is
  // why this must run after it.
  SetVariable("Dialogue.mode", 0);
}

// Hero kinds bear the hero's name even when the text gives another. For the rest the text's name
// goes before the one in the unit table, which is indexed from -MaxUnitTypes to MaxUnitTypes; a
// type outside it has no name.
std::u16string SpeakerName(const TEventParagraph& p) {
  if (p.Speaker >= 1 && p.Speaker <= 6) return EventMarkup.HeroName;
  if (!p.Name.empty()) return p.Name;
  const TRulesTables& rules = Session().Rules;
  if (p.Speaker < -MaxUnitTypes || p.Speaker > MaxUnitTypes) return {};
  return Text_CutAtHash(Narrow_ToWide(rules.UnitTypeTable[p.Speaker].Name.Get()));
}

// The follow-up titles, the last first, then the event's own choices.
std::vector<std::u16string> ChoiceLines(int32_t e) {
  std::vector<std::u16string> lines;
  const TGameSession& s = Session();
  const std::vector<int32_t>& followUps = s.State.Story.PendingFollowUps;
  for (auto it = followUps.rbegin(); it != followUps.rend(); ++it)
    if (const TStoryEventText* text = EventText(s.Map, *it))
      lines.push_back(Event_ApplyMarkup(Text_CutAtHash(text->Title), false));
    else
      lines.emplace_back();
  if (const TStoryEventText* text = EventText(s.Map, e))
    for (const std::u16string& choice : text->ChoiceTexts) lines.push_back(choice);
  return lines;
}

void HandleKeys() {
  // While the console is open, the keys belong to it.
  if (Console_IsOpen()) return;
  // With Yes and No on show, Space means Yes and Escape means No; with the single button both
  // press it.
  TGUI_Button* space = Event_ButtonMode == 2 ? YesButton : NextButton;
  TGUI_Button* escape = Event_ButtonMode == 2 ? NoButton : NextButton;
  const TShortcut keys[] = {{VK_SPACE, space, nullptr}, {VK_ESCAPE, escape, nullptr}};
  Shortcuts_Process(keys, Event_KeyHeld);
}

void SyncScrollBar() {
  if (ScrollBar == nullptr || PageList == nullptr || !ScrollBar->Visible) return;
  // ScrollBarSeen is the position last dealt with. The list's OnScroll sets it together with the
  // bar, so only a move of the bar itself gets here and the two do not drive each other in
  // circles. At 0.5 a MaxScroll of 300 gives 150.
  if (ScrollBar->Position != ScrollBarSeen) {
    PageList->SetScroll(int32_t(std::lrint(double(PageList->MaxScroll) * ScrollBar->Position)));
    ScrollBarSeen = ScrollBar->Position;
  }
}

void DrawPicture() {
  if (!Event_ImageShown || Event_Window == nullptr) return;
  const int32_t slot = Event_Window->FindSprite("s_Image");
  Screen_DrawSprite(slot, 0, 0, -1);
  if (ImageParticles.Active) {
    float scale = 1;
    if (const T3D_Sprite* sprite = Event_Window->Render ? Event_Window->Render->Sprite_Get(slot) : nullptr)
      scale = float(sprite->Width) / 1280.0f;
    Particles_Process(ImageParticles, Event_Window->Layer, Clock_GetTime(false), float(GuiWidth) / 2,
                      float(GuiHeight) / 2, scale, true);
  }
}

// What the map results do on the running game's map.
void BindMapLinks() {
  EventMapLinks.RefreshArmy = Map_RequestArmyUpdate;
  EventMapLinks.RequestPicking = [] { MapPickState = 3; };
  EventMapLinks.HeroMoved = [] {
    if (MapFrameLinks.FollowHero) MapFrameLinks.FollowHero();
    MapSceneRefresh = true;
    const TCampaignState& state = Session().State;
    // The target becomes the building the first army now stands at; no army or a negative number
    // gives 0.
    MapTargetBuilding = state.ArmyTable.empty() ? 0 : std::max(state.ArmyTable[0].Building, 0);
    ArmyPath_StopArmy(false);
    Map_BuildNamePlates();
    Map_RequestArmyUpdate(0);
  };
  EventMapLinks.BuildingOpen = [] { return BuildingOpen(); };
  EventMapLinks.TutorialCompleted = Tutorials_MarkCompleted;
  EventMapLinks.ShowScenarioEnd = [](bool transfer) {
    MapPopup_Queue(Map_Window, GUI_WND_HIDE);
    MapPopup_Queue(Screen_FindWindow(transfer ? "Transfer" : "ScenarioEnd"), GUI_WND_SHOW);
  };
}

}  // namespace

// Loads the window, finds its buttons and adds the lists and labels that are made in code. The
// widget pointers stay owned by the window and are null where it lacks the widget. Everything kept
// from an earlier window is reset here, so it must run before any event is shown.
TGUI_GraphicWindow* Event_CreateWindow() {
  TGUI_GraphicWindow& window = MapPopup_LoadWindow("Event", OwnWindow);
  Event_Window = &window;
  window.WindowProc = Event_WindowProc;
  if (TextsIni != nullptr) {
    static constexpr std::pair<const char*, const char*> Captions[] = {
        {"c_Close", "EventNext"}, {"c_Yes", "EventYes"}, {"c_No", "EventNo"}};
    for (auto [label, key] : Captions) Window_SetLabelText(window, label, Text_Get(*TextsIni, key));
  }
  NextButton = dynamic_cast<TGUI_Button*>(Window_FindWidget(window, "b_Close"));
  YesButton = dynamic_cast<TGUI_Button*>(Window_FindWidget(window, "b_Yes"));
  NoButton = dynamic_cast<TGUI_Button*>(Window_FindWidget(window, "b_No"));
  ScrollBar = dynamic_cast<TGUI_ScrollBar*>(Window_FindWidget(window, "sb_Bar"));
  // Button and caption share one handler, which is always given the button. Yes uses the same
  // handler as Next, because Event_OnNext gives answer 0 unless a choice or a variant says
  // otherwise.
  auto next = [](TGUI_Object*) { Event_OnNext(NextButton); };
  auto no = [](TGUI_Object*) { Event_OnNo(NoButton); };
  for (const char* name : {"b_Close", "c_Close", "b_Yes", "c_Yes"})
    if (TGUI_Object* object = Window_FindWidget(window, name)) object->OnLeftUp = next;
  for (const char* name : {"b_No", "c_No"})
    if (TGUI_Object* object = Window_FindWidget(window, name)) object->OnLeftUp = no;

  MakeList(window, PageList, "l_Page", PageCapacity);
  PageList->Input = 1;
  PageList->OnScroll = [](TGUI_StringList* list) {
    // A list that cannot scroll has a MaxScroll of 0 and must not reach the division.
    if (ScrollBar == nullptr || !ScrollBar->Visible || list->MaxScroll <= 0) return;
    ScrollBar->SetPosition(float(list->Scroll) / float(list->MaxScroll));
    ScrollBarSeen = ScrollBar->Position;
  };
  MakeList(window, ChoiceList, "l_Choices", ChoiceCapacity);
  ChoiceList->Input = 1;
  ChoiceList->HighlightOn = 1;
  const TDataFolders& folders = GameData().Folders;
  ChoiceList->HighlightSprite =
      Sprite_Load(folders.InterfaceFolder + folders.CommonFolder + "Selector.DDS", false);
  MakeLabel(window, ChoicePrompt, "c_Choice", Font(font19), White);
  MakeLabel(window, GoldShadow, "c_GoldShadow", Font(font25), int32_t(0xFF000000u));
  MakeLabel(window, GoldLabel, "c_Gold", Font(font25), White);
  CountLabels.clear();
  ResultPictures.clear();
  // Personages and speaker models are matched by index, so this list and the one emptied in
  // EventSpeakers_Install have to start over together.
  Event_Personages.clear();
  ShownSpeaker.Valid = false;
  Event_Paragraphs.clear();
  ImageTexture = -1;
  EventResults_Init();
  BindMapLinks();
  Event_BindMapHook(true);
  EventSpeakers_Install();
  window.Layout();
  return &window;
}

void Event_Free() {
  if (ImageParticles.Active) Particles_Free(ImageParticles);
  PageList.reset();
  ChoiceList.reset();
  ChoicePrompt.reset();
  GoldShadow.reset();
  GoldLabel.reset();
  CountLabels.clear();
  // The sprites are freed through the window's renderer, so this has to come before the window
  // itself goes.
  if (T3D_Render* render = OwnWindow ? OwnWindow->Render : nullptr)
    for (int32_t sprite : ResultPictures) render->Sprite_Free(sprite);
  ResultPictures.clear();
  OwnWindow.reset();
  Event_Window = nullptr;
  NextButton = YesButton = NoButton = nullptr;
  ScrollBar = nullptr;
  if (MapScreenLinks.CheckStoryEvents) Event_BindMapHook(false);
  EventMapLinks = {};
}

void Event_BindMapHook(bool on) {
  MapScreenLinks.CheckStoryEvents = on ? std::function<void()>(Event_PrepareText) : nullptr;
}

// Decides what happens next: the page of an answer just given, an event asked for by a negative
// Event_Current, or the next one found by the scan. The map calls it through its hook, RunSilent
// after a silent event and the hide branch after a shown one. It does nothing while there are no
// armies.
void Event_PrepareText() {
  TGameSession& s = Session();
  if (s.State.ArmyTable.empty()) return;
  BindMarkup();
  bool answerText = false;
  if (Event_AnswerPending) {
    // An event with one caption uses it for any answer, so the answer is set to 0 before the
    // caption is looked up.
    if (EventKnown(s.Map, Event_Current) && s.Map.StoryEvents[size_t(Event_Current)].OneCaption != 0)
      Event_Answer = 0;
    answerText = !AnswerText(Event_Current, Event_Answer).empty();
  }
  const bool letsThrough = !MapCommandQueue.empty() && MapCommand_TimeRuns();
  // Queued commands that hold time keep new events back, but not what follows a pending answer.
  // Commands that let time run, such as a wait, let events through, and ShowWindow then suspends
  // the wait.
  if (!MapCommandQueue.empty() && !letsThrough && !Event_AnswerPending) return;
  bool show = false;
  if (Event_AnswerPending && answerText) {
    show = true;
  } else {
    // A choice of a follow-up leaves its number negative. The sign is turned and the event started
    // directly, without a scan; an unknown number becomes 0, so that nothing starts.
    if (Event_Current < 0) {
      Event_Current = -Event_Current;
      if (EventKnown(s.Map, Event_Current)) {
        DecisionLog_Line("eventstart", Clock(), Event_Current);
        StoryEvent_PickVariant(s.Campaign, Event_Current);
        StoryEvent_CollectNext(s.Campaign, Event_Current);
      } else {
        std::fprintf(stderr, "Event window: event %d is not in the scenario, not started\n", Event_Current);
        Event_Current = 0;
      }
    } else {
      Event_Current = StoryEvent_ScanAll(s.Campaign);
      DecisionLog_Line("scan", Clock(), Event_Current);
    }
    // This is Mode, which decides between window and silent run, and not the ChoiceMode that
    // SelectMode reads. Only 1 and 3 open the window.
    const int32_t mode = EventKnown(s.Map, Event_Current) ? s.Map.StoryEvents[size_t(Event_Current)].Mode : 0;
    show = Event_Current > 0 && (mode == 1 || mode == 3);
    // Cleared before the window opens, or ShowWindow would take an answer's caption instead of the
    // event's text.
    Event_AnswerPending = false;
  }
  if (show) {
    ShowWindow(Event_Current, letsThrough);
  } else if (Event_Current > 0) {
    RunSilent(Event_Current);
  }
}

// Lays out one page and sizes the window around it. Index -1 shows the first paragraph without a
// speaker, higher ones are kept within the list. The order matters: the picture decides the width,
// the width the height of the text, and only after the window's layout are positions known.
void Event_ShowPage(int32_t index) {
  if (Event_Window == nullptr || PageList == nullptr || Event_Paragraphs.empty()) return;
  index = std::clamp<int32_t>(index, -1, int32_t(Event_Paragraphs.size()) - 1);
  TGUI_GraphicWindow& window = *Event_Window;
  const bool speakers = index >= 0;
  SetVariable("Dialogue.mode", speakers ? 1 : 0);
  TEventParagraph& paragraph = Event_Paragraphs[size_t(std::max(index, 0))];
  if (speakers) paragraph.ShownAt = Clock_GetTime(false);
  // A copy, so that the paragraph keeps its tags when the picture tag is cut out below.
  std::u16string text = paragraph.Text;
  Event_ImageShown = false;
  ShowPicture(text);

  TGUI_StringList& list = *PageList;
  list.Clear();
  list.MarginX = 7;
  list.MarginY = 0;
  const int32_t guiW = std::max(GuiWidth, 1), guiH = std::max(GuiHeight, 1);
  int32_t width = 0;
  // Beside a picture the text gets a third of the screen, or of a 1.78666 wide area on wider
  // screens: 1920 x 1080 gives 640 and 2560 x 1080 gives 643. Without one it is half the screen
  // within 700 and 1000, so 1280 gives 700.
  if (Event_ImageShown)
    width = double(guiW) / guiH < 1.78666 ? int32_t(std::lrint(guiW / 3.0))
                                          : int32_t(std::lrint(guiH * 1.78666 / 3));
  else
    width = std::clamp(guiW / 2, 700, 1000);
  list.Width = width;
  // Ample room while the lines go in; the real height is set once the text has been measured.
  list.SetHeight(2000);
  // This also plays the page's music and sound tags, so it must run just once for each showing.
  const std::u16string shown = Event_ApplyMarkup(text, true);
  list.SetLineSpacing(Font(font21), 4.0f / 3.0f);
  list.SetLineSpacing(GreyFont21(), 4.0f / 3.0f);
  if (speakers) {
    list.AddFitted(SpeakerName(paragraph), Font(font25), -1, paragraph.Side == 2 ? 3 : 1, true, White, 0);
    list.AddFitted(u"", Font(font13), -1, 2, true, White, 0);
  }
  for (const TEventTextPiece& piece : Event_SplitAsides(shown))
    list.AddText(piece.Text, piece.Aside ? GreyFont21() : Font(font21), -1, 1, White, 0);

  // Text without a speaker shrinks to its longest line but not below 400; with a speaker the width
  // stays the same from page to page.
  if (!speakers) width = std::max(list.ListWidth(), 400);
  int32_t height = list.TextHeight();
  const int32_t mode = SelectMode(Event_Current);
  // Page -1 counts as the last one. Choices or Yes and No wait for the last page and are left out
  // on the page of an answer.
  const bool lastPage = index < 0 || index == int32_t(Event_Paragraphs.size()) - 1;
  const bool choices = mode == 2 && !Event_AnswerPending && lastPage;
  if (choices && ChoiceList && ChoicePrompt) {
    std::u16string prompt;
    if (TextsIni != nullptr && TextsIni->SelectSection("Texts"))
      prompt = TextsIni->ReadWideString("EventChoice" + LanguageSuffix);
    ChoicePrompt->SetText(prompt);
    // Room for the prompt between the text and the choices, the same 38 by which the choice list
    // is set lower further down.
    height += 38;
    ChoiceList->Clear();
    ChoiceList->MarginX = 7;
    ChoiceList->MarginY = 0;
    ChoiceList->Width = width;
    ChoiceList->SetHeight(1000);
    ChoiceList->SetLineSpacing(Font(font21), 4.0f / 3.0f);
    for (const std::u16string& line : ChoiceLines(Event_Current))
      ChoiceList->Add_Item(line, Font(font21), -1, 1, true, White, 0);
    height += ChoiceList->TextHeight();
    ChoicePrompt->Visible = ChoiceList->Visible = 1;
  } else if (ChoiceList && ChoicePrompt) {
    ChoicePrompt->Visible = ChoiceList->Visible = 0;
  }
  height = std::max(height, speakers ? 250 : 100);
  list.Width = width;
  list.SetHeight(list.TextHeight());
  bool scroll = false;
  // The window leaves 200 of the screen's height free: at 768, a text 700 high is cut to 568 and
  // gets the scroll bar.
  if (GuiHeight - 200 < height) {
    list.SetHeight(GuiHeight - 200);
    height = GuiHeight - 200;
    scroll = true;
  }
  SetVariable("Scroll.vis", scroll ? 1 : 0);
  const bool yesNo = mode == 1 && !Event_AnswerPending && lastPage;
  SetVariable("YesNo.vis", yesNo ? 1 : 0);
  Event_ButtonMode = yesNo ? 2 : 1;
  // Three on each side of the text, matched by the offset of 3 when the list is placed.
  SetVariable("tex.Width", width + 6);
  SetVariable("tex.Height", height + 6);
  // Must run between setting the size and reading tex.X and tex.Y, which the layout works out from
  // it.
  window.Layout();
  list.X = window.GetVariable("tex.X") + 3;
  list.Y = window.GetVariable("tex.Y") + 3;
  if (ScrollBar != nullptr) {
    ScrollBar->SetPosition(0);
    ScrollBarSeen = 0;
  }
  if (choices && ChoiceList && ChoicePrompt) {
    ChoicePrompt->X = list.X + width / 2;
    ChoicePrompt->Y = list.Y + list.Height + 8;
    ChoiceList->X = list.X;
    ChoiceList->Y = list.Y + list.Height + 38;
    ChoiceList->Width = width;
    ChoiceList->SetHeight(ChoiceList->TextHeight());
    // The first line starts highlighted, so that going on without a click picks it.
    ChoiceList->SetHighlight(ChoiceList->Lines.empty() ? 0 : ChoiceList->Lines[0].Key);
  }
  Event_Page = index;
}

// Serves Next and Yes. With pages left it only turns the page; otherwise it queues the hiding and
// either closes an answer's page or works out and executes the answer. What it leaves in
// Event_Current and Event_AnswerPending tells the hide branch how to go on.
void Event_OnNext(TGUI_Button*) {
  if (Event_Page >= 0 && Event_Page < int32_t(Event_Paragraphs.size()) - 1) {
    Event_ShowPage(Event_Page + 1);
    return;
  }
  // Kept aside because a follow-up replaces Event_Current below, while the log still needs the
  // event that was answered.
  const int32_t e = Event_Current;
  Event_Last = e;
  MapPopup_Queue(Event_Window, GUI_WND_HIDE);
  if (Event_AnswerPending) {
    Event_AnswerPending = false;
    return;
  }
  TGameSession& s = Session();
  const int32_t mode = SelectMode(e);
  int32_t answer = 0;
  if (mode == 2) {
    const std::vector<int32_t>& followUps = s.State.Story.PendingFollowUps;
    const int32_t n = int32_t(followUps.size());
    // Stays 0, the first line, when the list is empty or no key matches.
    int32_t line = 0;
    if (ChoiceList)
      for (int32_t i = 0; i < int32_t(ChoiceList->Lines.size()) && i <= ChoiceList->LastIndex; ++i)
        if (ChoiceList->Lines[size_t(i)].Key == ChoiceList->HighlightKey) {
          // Distance from the first key, so it does not depend on where the list's keys begin.
          line = ChoiceList->Lines[size_t(i)].Key - ChoiceList->Lines[0].Key;
          break;
        }
    if (n > 0 && line < n) {
      Event_Current = -followUps[size_t(n - line - 1)];
      Event_AnswerPending = false;
      BetaLog_Event(Event_Last, true);
      return;
    }
    answer = line - n;
  }
  if ((mode == 3 || mode == 4) && s.State.Story.EventVariantChosen) answer = s.State.Story.EventVariantIndex;
  Event_Answer = answer;
  Execute(e, answer);
  // Reads the change lists the execution has just left in the story state, so it comes directly
  // after it.
  EventResults_Collect(e, answer);
  // Only an answer with a caption gets a page of its own; without one the hide branch goes
  // straight on to look for the next event.
  Event_AnswerPending = mode >= 1 && mode <= 4 && !AnswerText(e, answer).empty();
  AfterAnswer();
  Companions.Update();
  if (Console_UpdateTopBar) Console_UpdateTopBar();
  BetaLog_Event(e, true);
}

// No is answer 1. The answer is marked as pending without looking at its caption, since
// Event_PrepareText drops the mark when there is no text to show.
void Event_OnNo(TGUI_Button*) {
  const int32_t e = Event_Current;
  Event_Last = e;
  MapPopup_Queue(Event_Window, GUI_WND_HIDE);
  Event_Answer = 1;
  Execute(e, 1);
  Event_AnswerPending = true;
  AfterAnswer();
  if (Console_UpdateTopBar) Console_UpdateTopBar();
  BetaLog_Event(Event_Last, true);
}

// Draws each frame and carries the chain from one event to the next. A covered window still draws
// its picture, text and speaker, but takes no keys and does not render the scene.
void Event_WindowProc(int32_t code, TGUI_Window* window) {
  switch (code) {
    case GUI_WND_ACTIVE:
    case GUI_WND_COVERED: {
      DrawPicture();
      if (code == GUI_WND_ACTIVE) MapCommand_DrawEffects();
      CursorKind = 1;
      // The panel's labels are placed before the window draws them.
      EventResults_Draw();
      window->Draw();
      // Null on page -1, which sends the request for no speaker and so hides the one of the page
      // before.
      const TEventParagraph* page = Event_Page >= 0 && size_t(Event_Page) < Event_Paragraphs.size()
                                        ? &Event_Paragraphs[size_t(Event_Page)]
                                        : nullptr;
      if (page != nullptr && page->HasSpeaker && page->Side != 0)
        Event_ShowSpeaker(page->Speaker, page->Side);
      else
        Event_ShowSpeaker(0, 0);
      if (code != GUI_WND_ACTIVE) break;
      SyncScrollBar();
      Hints_DrawAll();
      Console_Draw();
      // EventSpeakers_Frame names the scene to render: the arena's when the speakers stand there,
      // else the plain window scene.
      if (window->Render != nullptr)
        if (T3D_Scene* scene = window->Render->Scene_Get(EventSpeakers_Frame(*window))) scene->Render(true);
      MapPopup_SetBlur(false);
      HandleKeys();
      break;
    }
    case GUI_WND_SHOW:
      // The map lies behind the building window too: a talk begun there stands before the same
      // blurred map as one met on the road, not before whatever the blur last read.
      MapPipe_RenderBackdrop();
      MapPopup_SetBlur(true);
      // Has to come before the personages are loaded. LoadSpeaker gives no model without a ready
      // scene, and as each personage is marked as loaded either way, it would be left with its
      // portrait.
      if (Event_Window != nullptr) EventSpeakers_Open(*Event_Window);
      Event_LoadPersonages();
      BetaLog_GuiEvent("Event_Window", GUI_WND_SHOW);
      Options_PlayInterfaceSound(isWindowPAppear);
      break;
    case GUI_WND_HIDE: {
      BetaLog_GuiEvent("Event_Window", GUI_WND_HIDE);
      Tutorials_ShowForEvent(Event_Current, false);
      // The queue is run first, because whether it is empty afterwards decides below if the chain
      // goes on.
      MapCommand_Run();
      for (TEventPersonage& p : Event_Personages) p.ShownSide = 0;
      ShownSpeaker.Valid = false;
      Event_ShowSpeaker(0, 0);
      if (Event_Window != nullptr) EventSpeakers_Close(*Event_Window);
      // The page of a pending answer is shown even under a hold; new events are not looked for
      // then.
      if (Event_AnswerPending || !Event_Hold) Event_PrepareText();
      // The window is already showing again for the next page or event, so nothing of the chain is
      // wound up.
      if (Event_Window != nullptr && Event_Window->State == GUI_WND_SHOW) break;
      // The chain is over when no answer is pending and the queue is busy, no event was found, or
      // events are held.
      const bool chainEnds =
          !Event_AnswerPending && (!MapCommandQueue.empty() || Event_Current == 0 || Event_Hold);
      if (chainEnds && BuildingOpen()) {
        // Back to the building the talk began in: a scripted queue closes it, else the building
        // takes up the talk again.
        if (!MapCommandQueue.empty()) {
          if (EventMapLinks.BuildingCloseRequest) EventMapLinks.BuildingCloseRequest();
        } else if (EventLinks.BuildingTalkEnded) {
          EventLinks.BuildingTalkEnded(Event_Last);
        }
        if (Event_Music > 0) {
          NextMusicChange = 0;
          Music_PlayRandom(0, 0);
        }
        Event_Music = -1;
        EventResults_Clear();
      } else if (chainEnds) {
        // Gives the map back: its layer returns, it runs again and the contact army is forgotten.
        MapPopup_MapLayerBack();
        MapSuspended = false;
        TGameSession& s = Session();
        s.State.ContactArmy = 0;
        EventResults_Clear();
        Companions.Update();
        if (Event_Music >= 60 && Event_Music <= 68) {
          NextMusicChange = 0;
          Music_PlayRandom(0, 0);
        }
        Event_Music = -1;
        // The hold stands for a battle to come. It starts last, after the map and the panel have
        // been put in order.
        if (Event_Hold) Map_BattleStart();
      }
      Map_RequestArmyUpdate(0);
      break;
    }
    default:
      break;
  }
}

// One entry for each unit type, however often it speaks. The index links it to its model, so new
// ones are only added at the end.
void Event_AddPersonage(int32_t unitType) {
  for (const TEventPersonage& p : Event_Personages)
    if (p.UnitType == unitType) return;
  Event_Personages.push_back({false, unitType, 0});
}

void Event_LoadPersonages() {
  ShownSpeaker.Valid = false;
  for (size_t i = 0; i < Event_Personages.size(); ++i) {
    TEventPersonage& p = Event_Personages[i];
    p.ShownSide = 0;
    // Loaded means that loading was tried, not that there is a model: a speaker without one keeps
    // its portrait and is not tried again at each opening, unless the flag is cleared.
    if (p.Loaded) continue;
    if (EventLinks.LoadSpeaker) EventLinks.LoadSpeaker(int32_t(i), p.UnitType);
    p.Loaded = true;
    ++SpeakerLoads;
  }
}

int32_t Event_SpeakerLoads() { return SpeakerLoads; }

namespace {

// Without a model the speaker's portrait stands beside the text.
void DrawPortrait(const TEventPersonage& p) {
  if (Event_Window == nullptr || (EventLinks.ShowSpeakerModel && p.HasModel) || p.ShownSide == 0) return;
  const TRulesTables& rules = Session().Rules;
  if (p.UnitType < -MaxUnitTypes || p.UnitType > MaxUnitTypes) return;
  // Named characters have negative types, so the table is read on both sides of zero.
  const int32_t sprite = rules.UnitTypeTable[p.UnitType].PortraitLarge;
  if (sprite <= 0) return;
  const int32_t x = Event_Window->GetVariable("tex.X"), y = Event_Window->GetVariable("tex.Y");
  const int32_t w = Event_Window->GetVariable("tex.Width");
  // On the right the portrait begins 230 before the text box's right edge: a box at 400 with a
  // width of 706 puts it at 876.
  Screen_DrawSprite(sprite, p.ShownSide == 1 ? x : x + w - 230, y - 200, -1);
}

}  // namespace

// Called in each frame. A repeated request only draws the portrait again, since that must be done
// every frame while a model stays in the scene. A new request goes through the whole list, shows
// the speaker asked for and hides the others; unit type 0 hides them all.
void Event_ShowSpeaker(int32_t unitType, int32_t side) {
  TShownSpeaker& last = ShownSpeaker;
  if (last.Valid && last.UnitType == unitType && last.Side == side &&
      last.Listed == Event_Personages.size()) {
    if (last.Index >= 0 && size_t(last.Index) < Event_Personages.size())
      DrawPortrait(Event_Personages[size_t(last.Index)]);
    return;
  }
  last = {unitType, side, -1, Event_Personages.size(), true};
  for (size_t i = 0; i < Event_Personages.size(); ++i) {
    TEventPersonage& p = Event_Personages[i];
    // Skipped for now and found later, because Event_LoadPersonages makes the remembered request
    // invalid.
    if (!p.Loaded) continue;
    const int32_t want = p.UnitType == unitType && unitType != 0 ? side : 0;
    if (p.ShownSide != want) {
      p.ShownSide = want;
      if (EventLinks.ShowSpeakerModel) EventLinks.ShowSpeakerModel(int32_t(i), want);
    }
    if (want == 0) continue;
    last.Index = int32_t(i);
    DrawPortrait(p);
  }
}

void EventResults_Init() {
  if (Event_Window == nullptr || TextsIni == nullptr) return;
  // In the order of TEventResultsRow, as the layout gives its caption positions by row number.
  static constexpr std::pair<const char*, const char*> Rows[] = {
      {"c_1", "ItemsReceived"}, {"c_2", "ItemsLost"}, {"c_3", "UnitsAdded"}, {"c_4", "UnitsLeft"}};
  for (auto [label, key] : Rows) Window_SetLabelText(*Event_Window, label, Text_Get(*TextsIni, key));
}

namespace {

// Draws the picture shrunk into its cell's box through the panel's own sprite number n.
void DrawResultPicture(size_t n, int32_t picture, int32_t x, int32_t y) {
  T3D_Render* render = Event_Window != nullptr ? Event_Window->Render : nullptr;
  const T3D_Sprite* source = render != nullptr ? render->Sprite_Get(picture) : nullptr;
  // The first texture and the vertices 0 and 2 are read below.
  if (source == nullptr || source->Textures.empty() || source->Vertices.size() < 4) return;
  while (ResultPictures.size() <= n) ResultPictures.push_back(render->Sprite_Create(0, 0, 0));
  T3D_Sprite* own = render->Sprite_Get(ResultPictures[n]);
  if (own == nullptr) return;
  // Borrows the source's texture, so that the shrinking affects only the panel's own sprite and
  // not the shared picture.
  own->SetTexture(source->Textures[0].Slot, 0, 0);
  // The picture may fill only part of its texture.
  own->SetQuadTexCoords(0, source->Vertices[0].U, source->Vertices[0].V, source->Vertices[2].U,
                        source->Vertices[2].V);
  own->SetState(0x300, 2);
  const TEventResultsPictureBox box = EventResults_PictureBox(x, y, source->Width, source->Height);
  own->SetSize(-1, float(box.Width), float(box.Height));
  Screen_DrawSprite(ResultPictures[n], box.X, box.Y, -1);
}

void ApplyResultsLayout(const TEventResultsLayout& layout) {
  ResultsShown = layout.Shown;
  if (Event_Window == nullptr) return;
  SetVariable("Items.vis", layout.Shown ? 1 : 0);
  static constexpr const char* Captions[] = {"c_1", "c_2", "c_3", "c_4"};
  // A hidden caption keeps its old position, which does no harm as it is set again before it
  // shows.
  for (size_t i = 0; i < 4; ++i) {
    const std::string name = Captions[i];
    SetVariable((name + ".Visible").c_str(), layout.CaptionVisible[i] ? 1 : 0);
    if (layout.CaptionVisible[i]) SetVariable((name + ".Y").c_str(), layout.CaptionY[i]);
  }
  if (layout.Shown) {
    SetVariable("s_Area.Width", layout.AreaWidth);
    SetVariable("s_Area.Height", layout.AreaHeight);
    SetVariable("s_Area.Y", layout.AreaY);
  }
  Event_Window->Layout();
}

}  // namespace

void EventResults_Clear() { ApplyResultsLayout(EventResults_ClearRecord()); }

void EventResults_Collect(int32_t, int32_t) {
  ApplyResultsLayout(EventResults_CollectFrom(Session().State.Story));
}

// Runs before the window draws in each frame. All labels are hidden first and then handed out
// again from the front, so labels left over from a fuller panel stay hidden.
void EventResults_Draw() {
  for (auto& label : CountLabels) label->Visible = 0;
  if (GoldLabel) GoldLabel->Visible = GoldShadow->Visible = 0;
  if (!ResultsShown || Event_Window == nullptr) return;
  const TRulesTables& rules = Session().Rules;
  size_t used = 0, pictures = 0;
  for (const TEventResultsCell& cell : EventResults_Cells(GuiWidth)) {
    int32_t sprite = -1;
    const bool items = cell.Row == erReceived || cell.Row == erLost;
    if (items && cell.Id == EventGoldItem) {
      sprite = SharedSprites.Trophy;
      const std::u16string amount = Narrow_ToWide(std::to_string(cell.Count));
      // One pair of labels is enough: the record puts gold in either the received or the lost row,
      // not in both.
      GoldShadow->SetText(amount), GoldLabel->SetText(amount);
      GoldShadow->X = cell.X + 42, GoldShadow->Y = cell.Y + 76;
      GoldLabel->X = cell.X + 40, GoldLabel->Y = cell.Y + 77;
      GoldShadow->Visible = GoldLabel->Visible = 1;
    } else if (items) {
      if (const TItems* item = Item_Of(rules, cell.Id))
        if (item->Image >= 0 && size_t(item->Image) < rules.ItemIconSprites.size())
          sprite = rules.ItemIconSprites[size_t(item->Image)];
      if (cell.Count > 1) {
        // Labels are made as rows grow: every entry keeps its count.
        if (used == CountLabels.size()) {
          CountLabels.emplace_back();
          MakeLabel(*Event_Window, CountLabels.back(), "c_Count" + std::to_string(used), Font(font25), White);
        }
        TGUI_Label& label = *CountLabels[used++];
        label.SetText(Narrow_ToWide(std::to_string(cell.Count)));
        label.X = cell.X + 40, label.Y = cell.Y + 77;
        label.Visible = 1;
      }
    } else if (cell.Id >= -MaxUnitTypes && cell.Id <= MaxUnitTypes) {
      sprite = rules.UnitTypeTable[cell.Id].PortraitSmall;
    }
    // An entry without a picture draws nothing and uses up none of the panel's sprites.
    if (sprite > 0) DrawResultPicture(pictures++, sprite, cell.X, cell.Y);
  }
}
