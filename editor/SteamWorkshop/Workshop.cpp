/*
 * Prepares a map, campaign or mod for Steam Workshop and sends it through a TSteamWrapper.
 * Workshop_UploadName makes the cloud name; Workshop_CollectCampaignMaps and Workshop_MapFiles
 * find the files that belong to a map. Workshop_Send packs them into a temporary container, writes
 * that to the cloud and shares it, stopping at the first step that fails. Its outcome names that
 * step, and Workshop_MessageKey turns it into the key of a message.
 */
#include "editor/SteamWorkshop/Workshop.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/RavOzav/ScenarioDocument.h"
#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/DatFileWriter.h"
#include "landscape/ScenarioHeader.h"
#include "platform/System/CodePage.h"

namespace fs = std::filesystem;

namespace {

// Covers ASCII and Russian letters, whose small forms lie 32 above the capitals. Ё lies outside
// that run and needs its own line.
std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    if (c >= u'А' && c <= u'Я') c = char16_t(c + 32);
    if (c == u'Ё') c = u'ё';
  }
  return text;
}

// Changes only ASCII letters, so names that differ in the case of other letters still count as
// different when compared through it.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return text;
}

// An empty file is read successfully and gives an empty buffer; false means it could not be opened
// or the read broke off.
bool ReadWhole(const std::string& path, std::vector<char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

}  // namespace

std::string Workshop_UploadName(const std::string& modFolder, const TMapStory& header,
                                const TMapStoryTexts& texts) {
  std::u16string name;
  // A mod folder wins over the map's header. A campaign map other than the first gets an empty
  // name, so only the first map can stand for the campaign.
  if (!modFolder.empty())
    name = Utf8_ToWide(Document_ChangeExt(modFolder, "mod"));
  else if (header.Campaign != 0)
    name = header.NotFirstOfCampaign == 0 ? texts.CampaignName + u".cmp" : u"";
  else
    name = texts.Name + u".map";
  if (name.empty()) return std::string();
  name = Lower(name);
  // Drops a backslash that stands right before a dot, so folder\.mod becomes folder.mod.
  for (size_t at; (at = name.find(u"\\.")) != std::u16string::npos;) name.erase(at, 1);
  std::erase_if(name, [](char16_t c) { return c == u'_' || c == u' '; });
  // The letters and their Latin spellings are matched by position, so both lists must change
  // together. Only small letters are listed, which is why Lower runs first. "Щит Ёж.map" loses its
  // space and becomes shchityozh.map; the hard and soft signs vanish.
  static const std::u16string letters = u"абвгдеёжзийклмнопрстуфхцчшщьыъэюя";
  static const char* const latin[] = {"a",  "b",  "v",  "g",  "d",    "e", "yo", "zh", "z", "i",  "y",
                                      "k",  "l",  "m",  "n",  "o",    "p", "r",  "s",  "t", "u",  "f",
                                      "kh", "ts", "ch", "sh", "shch", "",  "y",  "",   "e", "yu", "ya"};
  std::string out;
  for (char16_t c : name) {
    const size_t at = letters.find(c);
    out += at == std::u16string::npos ? Wide_ToUtf8(std::u16string(1, c)) : std::string(latin[at]);
  }
  return out;
}

bool Workshop_ItemIsDocument(const std::string& itemFileName, const std::string& uploadName) {
  // Compares the last path part with its dots turned into underscores: maps\arena.map matches the
  // item arena_map. Case matters, and an empty name matches nothing.
  std::string file = uploadName.substr(
      uploadName.find_last_of("\\/") == std::string::npos ? 0 : uploadName.find_last_of("\\/") + 1);
  std::replace(file.begin(), file.end(), '.', '_');
  return !file.empty() && file == itemFileName;
}

std::vector<std::string> Workshop_CollectCampaignMaps(const std::string& scenariosFolder,
                                                      const std::string& mapFile) {
  // The starting map is listed first and stays in the list even if its header cannot be read.
  std::vector<std::string> maps{mapFile};
  // Follows the links depth first. A map is listed before its own links are followed, so campaigns
  // that loop back come to an end.
  std::function<void(const std::string&)> follow = [&](const std::string& file) {
    // Each level of the recursion keeps its own state, because next refers to a name inside it
    // while the deeper maps are read.
    auto state = std::make_unique<TMapState>();
    if (!Map_ReadHeader(*state, scenariosFolder + file)) return;
    for (int32_t k = 0; k < 3; ++k) {
      const std::string& next = state->ScenarioListTexts.NextMapNames[k];
      // A link counts only with both a positive event number and a map name.
      if (state->ScenarioListHeader.NextMapEvents[k] <= 0 || next.empty()) continue;
      const bool known = std::any_of(maps.begin(), maps.end(),
                                     [&](const std::string& m) { return Upper(m) == Upper(next); });
      if (known) continue;
      maps.push_back(next);
      follow(next);
    }
  };
  follow(mapFile);
  return maps;
}

TStringArray Workshop_MapFiles(const std::string& programFolder, const std::string& relativeFolder,
                               const std::vector<std::string>& maps) {
  TStringArray files;
  std::string native = relativeFolder;
  // Only the path used for listing gets forward slashes; the returned names keep relativeFolder as
  // it was passed.
  std::replace(native.begin(), native.end(), '\\', '/');
  std::error_code ec;
  for (const std::string& map : maps) {
    const std::string stem = Upper(Document_BaseName(map));
    std::vector<std::string> found;
    // A folder that cannot be opened gives no files instead of an exception. The comparison leaves
    // out the extension, so a map's companion files of the same name come along.
    for (const auto& entry : fs::directory_iterator(programFolder + native, ec))
      if (entry.is_regular_file(ec) && Upper(entry.path().stem().string()) == stem)
        found.push_back(relativeFolder + entry.path().filename().string());
    // Directory order is not defined, so each map's files are sorted; the maps themselves keep
    // their given order.
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

const char* Workshop_MessageKey(TWorkshopOutcome outcome) {
  switch (outcome) {
    case TWorkshopOutcome::AllOk:
      return "StrAllOk";
    case TWorkshopOutcome::PackError:
      return "SrrPackDataError";
    case TWorkshopOutcome::WriteError:
      return "StrWriteDataError";
    case TWorkshopOutcome::ShareError:
      return "StrShareDataError";
    case TWorkshopOutcome::PublishError:
      return "StrPublishDataError";
  }
  // Reached only by a value outside the enumerators.
  return "StrPublishDataError";
}

TWorkshopOutcome Workshop_Send(TSteamWrapper& w, const std::string& programFolder,
                               const std::string& tmpFolder, const TWorkshopUpload& upload,
                               const std::function<void(int32_t ms)>& wait) {
  if (!w.Bound) return TWorkshopOutcome::PublishError;
  // Only the last path part is kept, whichever slash is used. The length is then checked in bytes,
  // not characters.
  const std::string name = upload.UploadName.substr(upload.UploadName.find_last_of("\\/") == std::string::npos
                                                        ? 0
                                                        : upload.UploadName.find_last_of("\\/") + 1);
  // The package's name is its cloud name: one that a container or the cloud would cut is refused.
  if (name.empty() || name.size() > 64) return TWorkshopOutcome::PackError;
  const std::string package = tmpFolder + name;
  // An empty file list means the whole mod folder is packed.
  const bool packed = upload.Files.empty() ? Pack_DatFolder(programFolder, upload.ModFolder, package)
                                           : Pack_DatFiles(programFolder, upload.Files, package);
  std::vector<char> data;
  if (!packed || !ReadWhole(package, data)) return TWorkshopOutcome::PackError;
  const int32_t size = int32_t(data.size());
  // The limit grows with the package: 5000000 bytes give 50000 + 10000 = 60000. It is set before
  // the write so that the write already runs under it.
  w.SetCallbackWaitTimeLimit(size / 100 + 10000);
  if (!w.WriteToCloud(name.c_str(), data.data(), size)) return TWorkshopOutcome::WriteError;
  // FileShare gets the address of this pointer and may change it, so the later calls use cloudName
  // rather than name. The string must stay alive and unchanged until then.
  const char* cloudName = name.c_str();
  if (upload.Item <= 0) {
    if (!w.FileShare(&cloudName)) return TWorkshopOutcome::ShareError;
    wait(500);
    return w.FileUpdate(upload.Item, cloudName, nullptr, upload.Title.c_str(), upload.Description.c_str(),
                        upload.Visibility)
               ? TWorkshopOutcome::AllOk
               : TWorkshopOutcome::PublishError;
  }
  // The cloud name of the picture is its file name in small ASCII letters, while the file itself
  // is read from the path as given.
  std::string preview = fs::path(upload.PreviewFile).filename().string();
  for (char& c : preview)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  std::vector<char> picture;
  // A publish without its preview would send half an item.
  if (preview.empty() || !ReadWhole(upload.PreviewFile, picture)) return TWorkshopOutcome::WriteError;
  // Both files are written to the cloud before either is shared, so a failed picture write ends
  // the call with nothing shared.
  if (!w.WriteToCloud(preview.c_str(), picture.data(), int32_t(picture.size())))
    return TWorkshopOutcome::WriteError;
  const char* previewName = preview.c_str();
  if (!w.FileShare(&cloudName)) return TWorkshopOutcome::ShareError;
  wait(500);
  if (!w.FileShare(&previewName)) return TWorkshopOutcome::ShareError;
  wait(500);
  return w.FilePublish(cloudName, previewName, upload.Title.c_str(), upload.Description.c_str(),
                       upload.Visibility)
             ? TWorkshopOutcome::AllOk
             : TWorkshopOutcome::PublishError;
}
