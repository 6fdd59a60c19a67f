/*
 * Adds the remaining container writers and packs files from disk into one container, each file as
 * one entry named by its relative path. Packing a folder lists its tree and passes the prefixed
 * names to the list packer, which reads the files one after another, collects them in memory and
 * saves once at the end. The first failure stops the work and the target is deleted.
 */
#include "engine/Tv6_System/DatFileWriter.h"

#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/Tv6_System/DatFile.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/SmallServices.h"
#include "platform/System/FileSystem.h"

void TDatFile::SetChunk(int32_t chunkKB, std::function<void()> callback) {
  ChunkSize = chunkKB;
  OnProgress = std::move(callback);
}

int64_t TDatFile::TotalSize() const {
  int64_t total = 0;
  for (const TDatFileEntry& e : Directory) total += int64_t{e.ElementSize} * e.ElementCount;
  if (total > std::numeric_limits<int32_t>::max()) {
    Engine_AppendError("TDatFile.TotalSize", FileName, "THE ENTRIES HOLD MORE THAN 2 GB");
    return -1;
  }
  return total;
}

bool TDatFile::WriteWideString(std::string_view name, std::u16string_view text) {
  const int32_t bytes = static_cast<int32_t>(text.size() * 2);
  AddEntry(name);
  TDatFileEntry& entry = Directory[Current];
  TBuffer& buffer = buffers_[Current];
  if (static_cast<int64_t>(buffer.Bytes.size()) + bytes + 4 > Packed_MaxUnpackedBytes || !Load(Current)) {
    Engine_AppendError("TDatFile.WriteWideString", FileName, "TEXT NOT APPENDED TO " + entry.NameText());
    return false;
  }
  // The length counts bytes, not code units: three units store 6 and then 6 bytes, 10 in all.
  // Further calls append further pairs, which ReadWideStr returns one by one.
  const auto* length = reinterpret_cast<const uint8_t*>(&bytes);
  buffer.Bytes.insert(buffer.Bytes.end(), length, length + 4);
  const auto* units = reinterpret_cast<const uint8_t*>(text.data());
  buffer.Bytes.insert(buffer.Bytes.end(), units, units + bytes);
  entry.Appended = static_cast<int32_t>(buffer.Bytes.size());
  entry.ElementSize = entry.Appended;
  entry.ElementCount = 1;
  Modified = true;
  return true;
}

// Returns the bytes written including the length: 7 for "abc", 4 for empty text, and 0 when the
// length could not be written.
int32_t FileWriteStr(TRawFile file, std::string_view text, int64_t position) {
  const int32_t length = static_cast<int32_t>(text.size());
  if (FileWriteAt(file, &length, 4, position) != 4) return 0;
  if (length == 0) return 4;
  return 4 + FileWriteAt(file, text.data(), length, -1);
}

namespace {
void DeleteQuietly(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(Platform_NativePath(path), ec);
}
}  // namespace

bool Pack_DatFiles(const std::string& programFolder, const TStringArray& files, const std::string& target) {
  DeleteQuietly(target);
  TDatFile dat;
  dat.Init();
  bool ok = true;
  for (const std::string& relative : files) {
    // A cut name would unpack as another file.
    if (relative.size() > size_t(DatFile_MaxNameLength)) {
      Engine_AppendError("Pack_DatFiles", relative, "NAME LONGER THAN 64 CHARACTERS");
      ok = false;
      break;
    }
    std::vector<uint8_t> bytes;
    if (!Platform_ReadFile(programFolder + relative, bytes)) {
      Engine_AppendError("Pack_DatFiles", programFolder + relative, "FILE NOT READ");
      ok = false;
      break;
    }
    if (bytes.empty()) {
      // An empty file still gets an entry, one without elements, so its name is kept in the
      // package.
      dat.AddEntry(relative);
    } else if (!dat.WriteBlock(relative, bytes.data(), static_cast<int32_t>(bytes.size()), 1)) {
      ok = false;
      break;
    }
  }
  ok = ok && dat.Save(0x30, target);
  dat.Done();
  if (!ok) DeleteQuietly(target);
  return ok;
}

bool Pack_DatFolder(const std::string& programFolder, const std::string& folder, const std::string& target) {
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/') prefix += '\\';
  if (!Platform_DirExists(programFolder + prefix)) return false;
  TStringArray found;
  // A folder without files counts as failure, and an existing target is left alone because the
  // list packer is not reached.
  if (ListFolderTree(programFolder + prefix + "*.*", found) <= 0) return false;
  TStringArray files;
  // Names keep the folder, so a.txt in Maps becomes Maps\a.txt, and the 64-character limit covers
  // the prefix too.
  for (const std::string& f : found) files.push_back(prefix + f);
  return Pack_DatFiles(programFolder, files, target);
}
