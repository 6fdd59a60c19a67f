#pragma once
// The named-table container (magic "GBDF") of scenarios, saved games, top scores and Workshop
// packages. Owners write tables of equal-sized elements (or texts) under names and read them
// back by name; the container records each entry's element size and count.
//
// On disk, little-endian, no padding:
//   0  char[4] "GBDF"          4 uint16 chunk size in KB (0 = one chunk per entry)
//   6  uint8 level (0 raw, 1..9 bzip2 block size)   7 int32 directory offset (15)
//   11 int32 entry count N     15 N directory records of 85 bytes, then the entries' data
// Directory record: 0 uint8 name length (0..64), 1 char[64] name, 65 int32 data offset,
//   69 int32 stored size, 73 int32 element size, 77 int32 element count, 81 int32 bytes appended.
// An entry's data is its chunk run (see PackedChunks.h).
//
// A file is checked whole when it is opened: every offset, size, count and chunk length must lie
// inside the bytes really present; a refused file gives one error line naming it and the reason.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Tv6_System/PackedChunks.h"

constexpr int32_t DatFile_HeaderSize = 15;
constexpr int32_t DatFile_EntrySize = 85;
constexpr int32_t DatFile_MaxNameLength = 64;
constexpr int32_t DatFile_MinFileSize = 101;

struct TDatFileHeader {
  char Magic[4] = {};
  uint16_t ChunkSizeKB = 0;
  uint8_t Level = 0;
  int32_t DirectoryOffset = 0;
  int32_t EntryCount = 0;
};

struct TDatFileEntry {
  uint8_t NameLength = 0;
  char Name[DatFile_MaxNameLength] = {};
  int32_t DataOffset = 0;
  int32_t StoredSize = 0;
  int32_t ElementSize = 0;
  int32_t ElementCount = 0;
  int32_t Appended = 0;  // stored in the file: the bytes the writer appended
  int32_t Cursor = 0;    // memory only: the read cursor

  std::string NameText() const { return std::string(Name, NameLength); }
};

struct TDatFile {
  void Init();
  // True when the file is usable. A missing file is false without an error line (owners then
  // use their defaults); a damaged one is false with one.
  bool Open(std::string_view path);
  // The same over a file's bytes already in memory; path names them in error lines.
  bool OpenBytes(std::string_view path, TRawBytes file);
  // Makes the first entry of exactly this name current; false and current = -1 when none.
  bool FindEntry(std::string_view name);
  // Makes the entry of this name current, appending an empty one (name cut to 64) when none.
  void AddEntry(std::string_view name);
  // Appends elementSize x elementCount bytes. An entry keeps one element size: an append with
  // another size to an entry that holds elements is refused (false, error line).
  bool WriteBlock(std::string_view name, const void* data, int32_t elementSize, int32_t elementCount);
  // Appends the text and CR LF; the entry becomes one element of its whole length.
  bool WriteStr(std::string_view name, std::string_view text);
  // The editor's writers: the chunk size and callback of the next Save, the unpacked size of all
  // entries (-1, with an error line, past 32 bits), a line entry and a wide-string entry (an
  // int32 byte length, then the UTF-16 code units).
  void SetChunk(int32_t chunkKB, std::function<void()> callback);
  int64_t TotalSize() const;
  bool WriteString(std::string_view name, std::string_view text) { return WriteStr(name, text); }
  bool WriteWideString(std::string_view name, std::u16string_view text);
  // Unpacks the entry now, so an owner can learn that it is damaged before sizing anything for
  // it. False when it is absent or damaged (the damage gets its error line).
  bool LoadEntry(std::string_view name);
  // Copies elementCount stored elements from element elementIndex (0 = the read cursor) into
  // destination and moves the cursor behind them; the copy stops at the end of the entry, and
  // the rest of destination keeps its contents. Nothing is copied (false) when the entry is
  // absent or damaged, or when the elements asked for would not fit destinationSize (error line).
  bool ReadBlock(std::string_view name, void* destination, size_t destinationSize, int32_t elementCount,
                 int32_t elementIndex);
  // From the cursor up to a CR (bytes up to 13 dropped); the LF after it is skipped.
  std::string ReadLine(std::string_view name);
  // From the cursor up to a zero byte (consumed) or the end of the entry.
  std::string ReadStr(std::string_view name);
  // An int32 byte count n and then n bytes of UTF-16 code units.
  std::u16string ReadWideStr(std::string_view name);
  // Adds entry index of the open container from as it is stored, without unpacking it: its packed
  // bytes are written again unchanged. Such an entry can only be saved, by a save whose chunk size
  // equals from's and which packs exactly when from's data are packed (else the save fails). False
  // (nothing added) when from is not open, index is outside its directory or the name is taken.
  bool CopyStoredEntry(const TDatFile& from, int32_t index);
  // Closes the open file, then writes by the mode byte: low four bits a level (above 10 counts
  // as 0); high bits 0x00 nothing, 0x10 raw, 0x20 only when modified keeping the header's
  // chunk size and level, 0x30 level 1, 0x40 and above the low bits' level. The file is written
  // to a temporary file and renamed over the target. False when writing was refused or failed;
  // the entries keep their data until a save has written them.
  bool Save(uint8_t mode, std::string_view path = {});
  void Clear();
  void Done();

  // The directory, for owners that walk every entry (package unpacking).
  int32_t EntryCount() const { return static_cast<int32_t>(Directory.size()); }
  const TDatFileEntry& Entry(int32_t index) const { return Directory[index]; }
  const TDatFileEntry* CurrentEntry() const { return Current >= 0 ? &Directory[Current] : nullptr; }
  // The whole unpacked data of entry index; false when it is damaged or the index is out of range.
  bool ReadEntry(int32_t index, std::vector<uint8_t>& out);

  std::string FileName;
  TDatFileHeader Header;
  int32_t ChunkSize = 0;             // KB, for saving
  std::function<void()> OnProgress;  // after each chunk written
  bool Modified = false;
  bool Bad = false;
  int32_t Current = -1;
  // Chunk work: 0 = the shared worker pool, 1 = the calling thread, n = n workers.
  int32_t Workers = 0;
  std::vector<TDatFileEntry> Directory;

 private:
  // Stored: Bytes hold the entry's packed chunks as another container stored them.
  enum class TLoad : uint8_t { NotLoaded, Loaded, Failed, Consumed, Stored };
  struct TBuffer {
    TRawBytes Bytes;
    TLoad State = TLoad::NotLoaded;
    bool Reported = false;       // one error line per entry
    bool StoredPacked = false;   // Stored: the chunks are packed
    uint16_t StoredChunkKB = 0;  // Stored: their chunk size
  };

  TDatFileEntry* Lookup(std::string_view name);
  bool Load(int32_t index);
  void Refuse(std::string_view reason);
  void EntryError(int32_t index, std::string_view routine, std::string_view reason);
  bool CheckDirectory(int64_t fileSize, std::string& reason);

  std::vector<TBuffer> buffers_;
  TRawBytes file_;        // the open file's bytes
  std::string badEntry_;  // the record a refused open stopped at
  bool open_ = false;
};
