// The main window's Workshop menu: connect, publish the scenario, its campaign or the mod, and
// update the user's published item of the open document.
#include <QMenu>
#include <cstdlib>

#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "editor/SteamWorkshop/WorkshopForm.h"
#include "platform/System/CodePage.h"

namespace {

// TMPDIR wins over TMP, and a variable that is set but empty counts as missing. The result always
// ends in a slash, so a file name can be appended directly: "/var/tmp" gives "/var/tmp/".
std::string TmpFolder() {
  for (const char* name : {"TMPDIR", "TMP"})
    if (const char* value = std::getenv(name); value && *value) {
      std::string folder = value;
      return folder.back() == '/' ? folder : folder + "/";
    }
  return "/tmp/";
}

// Works on its own copy, so the caller's path keeps its forward slashes: "Mods/A/" comes back as
// "Mods\A\".
std::string Backslashed(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

}  // namespace

// The publish actions start hidden; MiSteamConnectClick shows them once a connection stands.
void TGameEdit::CreateWorkshopMenu() {
  auto add = [&](const char* name, const char* caption) {
    QAction* a = MiWorkshop->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  MiSteamConnect = add("MiSteamConnect", "Подключиться");
  MiPublishMap = add("MiPublishMap", "Опубликовать карту");
  MiPublishCompany = add("MiPublishCompany", "Опубликовать кампанию");
  MiPublishMod = add("MiPublishMod", "Опубликовать мод");
  for (QAction* a : {MiPublishMap, MiPublishCompany, MiPublishMod}) a->setVisible(false);
  connect(MiSteamConnect, &QAction::triggered, this, [this] { MiSteamConnectClick(); });
  // The tags are the modes of Show_Workshop: positive values publish something new, zero and below
  // stand for items already published.
  const std::pair<QAction*, int32_t> publish[] = {
      {MiPublishMap, 1}, {MiPublishCompany, 2}, {MiPublishMod, 3}};
  for (const auto& [action, tag] : publish)
    connect(action, &QAction::triggered, this, [this, tag = tag] {
      if (Show_Workshop(tag)) FillWorkshopMenu(true);
    });
  // Show_Workshop runs its form through this function object. The answer is the form's own
  // WorkshopResult, not the code exec returns.
  RunWorkshop = [](TWorkshop& form) {
    form.exec();
    return form.WorkshopResult;
  };
  // Only a wrapper with every call the editor makes shows the menu.
  MiWorkshop->menuAction()->setVisible(SteamWrapper_Load(Steam, Environment.ProgramFolder, sbEditor));
}

std::string TGameEdit::UploadName() {
  if (!Scene || !Scene->HasMap()) return std::string();
  const TMapState& map = Scene->Map();
  return Workshop_UploadName(Backslashed(Doc.ModFolder), map.ScenarioHeader, map.ScenarioTexts);
}

void TGameEdit::CloseWorkshop() {
  // A connection that was made ends with the editor; the wrapper is let go either way.
  if (SteamConnected && Steam.Shutdown) Steam.Shutdown();
  // With the flag cleared, a second call does not shut the connection down again.
  SteamConnected = false;
  SteamWrapper_Free(Steam);
}

// A failed start leaves the connect action enabled for another try and keeps the publish actions
// hidden.
void TGameEdit::MiSteamConnectClick() {
  if (!Steam.Bound) return;
  MiWorkshop->menuAction()->setVisible(true);
  SteamConnected = Steam.Start();
  MiSteamConnect->setEnabled(!SteamConnected);
  for (QAction* a : {MiPublishMap, MiPublishCompany, MiPublishMod}) a->setVisible(SteamConnected);
  if (SteamConnected) FillWorkshopMenu(true);
}

// With refresh the published items are requested again and their actions rebuilt; without it the
// existing actions are just matched anew against the open document.
void TGameEdit::FillWorkshopMenu(bool refresh) {
  if (!MiWorkshop->menuAction()->isVisible() || !SteamConnected || !Scene || !Scene->HasMap()) return;
  const TMapStory& header = Scene->Map().ScenarioHeader;
  // A map outside a campaign is published by itself, a campaign from its first map, a mod when the
  // document has a mod folder. The states are set afresh on each call because the loop at the end
  // may switch them off.
  MiPublishMap->setEnabled(header.Campaign == 0);
  MiPublishCompany->setEnabled(header.Campaign != 0 && header.NotFirstOfCampaign == 0);
  MiPublishMod->setEnabled(!Doc.ModFolder.empty());
  const std::string upload = UploadName();
  if (refresh) {
    // This can run inside the triggered handler of one of these very actions, so their deletion
    // waits for the event loop.
    for (QAction* a : WorkshopItems) MiWorkshop->removeAction(a), a->deleteLater();
    WorkshopItems.clear(), WorkshopItemFiles.clear();
    const int32_t count = Steam.CatchAllUserPublishedFiles();
    for (int32_t i = 0; i < count; ++i) {
      const char* title = Steam.RequestedFile_GetTitle(i);
      const char* file = Steam.RequestedFile_GetFileName(i);
      std::string name = file ? file : "";
      // "a.map" becomes "a_map"; this altered name is both the object name and what is later
      // compared with the upload name.
      for (char& c : name)
        if (c == '.') c = '_';
      QAction* item = MiWorkshop->addAction(QString::fromUtf8(title ? title : ""));
      item->setObjectName(QString::fromStdString(name));
      connect(item, &QAction::triggered, this, [this, i] {
        // The negated index is the mode: item 0 gives 0, item 3 gives -3. It indexes the wrapper's
        // latest request, so the actions must be rebuilt whenever that list is.
        if (Show_Workshop(-i)) FillWorkshopMenu(true);
      });
      WorkshopItems.push_back(item), WorkshopItemFiles.push_back(name);
    }
  }
  for (size_t i = 0; i < WorkshopItems.size(); ++i) {
    const bool mine = Workshop_ItemIsDocument(WorkshopItemFiles[i], upload);
    WorkshopItems[i]->setEnabled(mine);
    // The open document is published already: it can only be updated.
    if (mine)
      for (QAction* a : {MiPublishMap, MiPublishCompany, MiPublishMod}) a->setEnabled(false);
  }
}

// Modes 1, 2 and 3 publish the map, the campaign or the mod; a mode of zero or less updates item
// -mode. False means nothing could be shown or the form reported no result; on true the callers
// refresh the list.
bool TGameEdit::Show_Workshop(int32_t mode) {
  if (!Scene || !Scene->HasMap() || !Steam.Bound) return false;
  const TMapState& map = Scene->Map();
  TWorkshopContext context;
  context.ProgramFolder = Environment.ProgramFolder;
  context.TmpFolder = TmpFolder();
  TWorkshopUpload& u = context.Upload;
  u.Item = mode;
  u.UploadName = UploadName();
  // The mod folder must be empty or end in a separator, as the subfolder is joined directly. The
  // relative path takes backslashes, the path for collecting campaign maps keeps forward slashes.
  const std::string relative = Backslashed(Doc.ModFolder) + "Scenarios\\";
  const std::string scenarios = Environment.ProgramFolder + Doc.ModFolder + "Scenarios/";
  const std::string mapFile = Document_BaseName(CurrentFile) + ".Zvl";
  // The last four characters tell an update what the document is: "x.map" gives ".map", while a
  // name of four characters or fewer gives an empty kind.
  const std::string kind = u.UploadName.size() > 4 ? u.UploadName.substr(u.UploadName.size() - 4) : "";
  if (mode <= 0) {
    // An index past the known items leaves title and description empty.
    const size_t item = size_t(-mode);
    if (item < WorkshopItemFiles.size()) {
      u.Title =
          Steam.RequestedFile_GetTitle(int32_t(item)) ? Steam.RequestedFile_GetTitle(int32_t(item)) : "";
      const char* description = Steam.RequestedFile_GetDescription(int32_t(item));
      u.Description = description ? description : "";
    }
  } else {
    u.Title = Wide_ToUtf8(mode == 2 ? map.ScenarioTexts.CampaignName : map.ScenarioTexts.Name);
    u.Description = Wide_ToUtf8(map.ScenarioTexts.Description);
    if (mode == 3) u.Title = Backslashed(Doc.ModFolder), u.Description.clear();
  }
  // An update gathers its content by the same rule as a first publication, with the document's
  // kind in place of the mode. Whatever is neither map nor campaign goes up as the mod folder.
  if ((mode == 1 || (mode <= 0 && kind == ".map")))
    u.Files = Workshop_MapFiles(Environment.ProgramFolder, relative, {mapFile});
  else if (mode == 2 || (mode <= 0 && kind == ".cmp"))
    u.Files = Workshop_MapFiles(Environment.ProgramFolder, relative,
                                Workshop_CollectCampaignMaps(scenarios, mapFile));
  else
    u.ModFolder = Backslashed(Doc.ModFolder);
  TWorkshop form(this, Steam, TextsIni, context);
  return RunWorkshop(form);
}
