/*
 * Reads and writes GBDF containers held wholly in memory. Opening checks the header, the directory
 * and the chunk lengths, then keeps the raw bytes in file_. An entry is unpacked on first use into
 * buffers_, which runs parallel to Directory by index, so both must grow and shrink together.
 * Writers append to the unpacked bytes, and saving packs them behind a newly laid directory. The
 * calls that take a name share Current and move it. Each buffer's state decides what is possible:
 * loaded data can be read or extended, copied chunks can only be saved, and failed or saved data
 * is gone.
 */
#include "engine/Tv6_System/DatFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/Tv6_System/ByteReader.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/PackedChunks.h"
#include "platform/System/FileSystem.h"

namespace {

constexpr char kMagic[4] = {'G', 'B', 'D', 'F'};

void PutInt32(uint8_t* at, int32_t value) { std::memcpy(at, &value, 4); }

// Fields are copied one by one because the file has no padding: the directory offset sits at byte
// 7, where a compiler would not align an int32 in the struct.
void PutHeader(uint8_t* at, const TDatFileHeader& header) {
  std::memcpy(at, header.Magic, 4);
  std::memcpy(at + 4, &header.ChunkSizeKB, 2);
  at[6] = header.Level;
  PutInt32(at + 7, header.DirectoryOffset);
  PutInt32(at + 11, header.EntryCount);
}

// Zeroing the record first leaves the unused name bytes as zeros instead of old memory. The name
// field takes bytes 1 to 64, so the numbers start at 65. Cursor is not stored.
void PutEntry(uint8_t* at, const TDatFileEntry& entry) {
  std::memset(at, 0, DatFile_EntrySize);
  at[0] = entry.NameLength;
  std::memcpy(at + 1, entry.Name, entry.NameLength);
  PutInt32(at + 65, entry.DataOffset);
  PutInt32(at + 69, entry.StoredSize);
  PutInt32(at + 73, entry.ElementSize);
  PutInt32(at + 77, entry.ElementCount);
  PutInt32(at + 81, entry.Appended);
}

// The product is taken in 64 bits, since 65536 elements of 65536 bytes would already overflow an
// int32.
int64_t UnpackedSize(const TDatFileEntry& entry) {
  return static_cast<int64_t>(entry.ElementSize) * entry.ElementCount;
}

// Chunks that hold data; the empty chunk a writer adds after an exact multiple is never read.
int64_t DataChunkCount(int64_t size, int64_t chunkBytes) {
  if (size == 0) return 0;
  // Chunk size 0 means one chunk for the whole entry, and testing it here also keeps the division
  // below from dividing by zero.
  if (chunkBytes == 0 || size <= chunkBytes) return 1;
  // Rounds up: with 1024-byte chunks, 2048 bytes give 2 chunks and 2049 give 3.
  return (size + chunkBytes - 1) / chunkBytes;
}

// Lines about one entry name it beside the file: "TDatFile.Load(x.Zvl, Units) -> ...".
std::string EntryArgument(std::string_view file, const TDatFileEntry& entry) {
  return std::string(file) + ", " + entry.NameText();
}

}  // namespace

// Unlike Done, this also resets the save settings and Workers. The open calls use only Done, so a
// chunk size, callback or worker count set beforehand survives them.
void TDatFile::Init() {
  Done();
  FileName.clear();
  Header = TDatFileHeader();
  ChunkSize = 0;
  OnProgress = nullptr;
  Modified = false;
  Bad = false;
  Current = -1;
  Workers = 0;
}

// Leaves the container closed and empty but keeps FileName, so later lookups by name simply find
// nothing. The error line is written first because it uses the name of the refused entry.
void TDatFile::Refuse(std::string_view reason) {
  Engine_AppendError("TDatFile.Open", badEntry_.empty() ? FileName : FileName + ", " + badEntry_, reason);
  Bad = true;
  Header = TDatFileHeader();
  Directory.clear();
  buffers_.clear();
  TRawBytes().swap(file_);
  open_ = false;
}

// Reported lasts as long as the buffer, so a loop that repeats a bad read logs one line, even when
// a later call fails for another reason.
void TDatFile::EntryError(int32_t index, std::string_view routine, std::string_view reason) {
  TBuffer& buffer = buffers_[index];
  if (buffer.Reported) return;
  buffer.Reported = true;
  Engine_AppendError(routine, EntryArgument(FileName, Directory[index]), reason);
}

// Fills Directory from the records, or returns false with reason set and leaves the clean-up to
// Refuse. The header's offset and count must have been checked against the file size before, as
// the seek to the directory relies on it.
bool TDatFile::CheckDirectory(int64_t fileSize, std::string& reason) {
  TByteReader reader(file_.data(), file_.size());
  auto refuse = [&](const TDatFileEntry& entry, const char* why) {
    reason = why;
    badEntry_ = entry.NameText();
    return false;
  };
  // Entry data may not start before this point: a directory at 15 with 2 records ends at 15 + 170
  // = 185.
  const int64_t directoryEnd =
      int64_t{Header.DirectoryOffset} + int64_t{DatFile_EntrySize} * Header.EntryCount;
  const int64_t chunkBytes = int64_t{Header.ChunkSizeKB} * 1024;
  std::vector<std::pair<int64_t, int64_t>> ranges;
  int64_t total = 0;
  reader.Seek(static_cast<size_t>(Header.DirectoryOffset));
  // Records join the directory as they pass their checks, so a file that claims many and fails
  // early costs little; room is reserved only for what a small container holds.
  Directory.clear();
  Directory.reserve(static_cast<size_t>(std::min<int32_t>(Header.EntryCount, 1024)));
  for (int32_t index = 0; index < Header.EntryCount; ++index) {
    TDatFileEntry entry;
    entry.NameLength = reader.U8();
    reader.ReadBytes(entry.Name, DatFile_MaxNameLength);
    entry.DataOffset = reader.I32();
    entry.StoredSize = reader.I32();
    entry.ElementSize = reader.I32();
    entry.ElementCount = reader.I32();
    entry.Appended = reader.I32();
    entry.Cursor = 0;
    if (entry.NameLength > DatFile_MaxNameLength) {
      reason = "ENTRY NAME TOO LONG";  // no usable name to show
      return false;
    }
    if (entry.DataOffset == 0) return refuse(entry, "NO DATA OFFSET");
    // The offset is compared with the file size first, so the subtraction cannot go negative. In a
    // 200-byte file, data at 185 may have at most 15 stored bytes.
    if (entry.DataOffset < directoryEnd || entry.DataOffset > fileSize || entry.StoredSize < 0 ||
        entry.StoredSize > fileSize - entry.DataOffset) {
      return refuse(entry, "DATA OUTSIDE FILE");
    }
    // This has to come before the size is computed, because two negative values would multiply to
    // a plausible positive size.
    if (entry.ElementSize < 0 || entry.ElementCount < 0)
      return refuse(entry, "NEGATIVE ELEMENT SIZE OR COUNT");
    const int64_t size = UnpackedSize(entry);
    if (size > Packed_MaxUnpackedBytes) return refuse(entry, "ENTRY TOO LARGE");
    // Entries that each pass the limit above could still add up to far too much, so the sum has
    // its own limit.
    total += size;
    if (total > Packed_MaxContainerBytes) {
      reason = "ENTRIES TOO LARGE IN ALL";
      return false;
    }
    // Walk the chunk lengths: each must lie inside the entry's stored bytes.
    reader.Seek(static_cast<size_t>(entry.DataOffset));
    // Counts down the stored bytes not yet walked. Bytes left after the last data chunk are
    // accepted, which lets the writer's extra empty chunk through.
    int64_t left = entry.StoredSize;
    const int64_t chunks = DataChunkCount(size, chunkBytes);
    for (int64_t i = 0; i < chunks; ++i) {
      if (left < 4) return refuse(entry, "ENTRY TRUNCATED");
      const int32_t length = reader.I32();
      left -= 4;
      if (length < 1 || length > left) return refuse(entry, "INVALID CHUNK LENGTH");
      // Raw chunks must have exactly the length of their part of the entry. Packed lengths cannot
      // be foretold, so they are only bounded here, and Load compares what they can yield with the
      // declared size.
      if (Header.Level == 0 && length != Chunks_PartSize(size, chunkBytes, i)) {
        return refuse(entry, "RAW CHUNK SIZE MISMATCH");
      }
      reader.Skip(static_cast<size_t>(length));
      left -= length;
    }
    // Entries without stored bytes take up no room in the file, so they are left out of the
    // overlap test.
    if (entry.StoredSize > 0)
      ranges.emplace_back(entry.DataOffset, int64_t{entry.DataOffset} + entry.StoredSize);
    Directory.push_back(entry);
    // The chunk walk has moved the shared reader into the entry's data, so it must return to the
    // next record: with the directory at 15, record 1 is at 100.
    reader.Seek(static_cast<size_t>(Header.DirectoryOffset) +
                static_cast<size_t>(index + 1) * DatFile_EntrySize);
  }
  // Once the ranges are sorted by start, comparing neighbours is enough to find an overlap. A
  // range may begin exactly where the one before it ends.
  std::sort(ranges.begin(), ranges.end());
  for (size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].first < ranges[i - 1].second) {
      reason = "ENTRIES OVERLAP";
      return false;
    }
  }
  return true;
}

bool TDatFile::Open(std::string_view path) {
  TRawBytes file;
  if (!Platform_ReadFile(path, file)) {
    Done();
    FileName = std::string(path);
    Modified = false;
    Bad = true;  // a missing file is the owner's default case, not damage
    return false;
  }
  return OpenBytes(path, std::move(file));
}

// Takes over the bytes and drops the former contents, even if the new ones are then refused. open_
// is set only after all checks have passed, since Load trusts the directory without checking it
// again.
bool TDatFile::OpenBytes(std::string_view path, TRawBytes file) {
  Done();
  FileName = std::string(path);
  Bad = false;
  Current = -1;
  Modified = false;
  file_ = std::move(file);
  const int64_t fileSize = static_cast<int64_t>(file_.size());
  if (fileSize < DatFile_MinFileSize) {
    Refuse("FILE TOO SHORT");
    return false;
  }
  TByteReader reader(file_.data(), file_.size());
  reader.ReadBytes(Header.Magic, 4);
  Header.ChunkSizeKB = reader.U16();
  Header.Level = reader.U8();
  Header.DirectoryOffset = reader.I32();
  Header.EntryCount = reader.I32();
  if (std::memcmp(Header.Magic, kMagic, 4) != 0) {
    Refuse("NOT A GBDF FILE");
    return false;
  }
  if (Header.Level > 9) {
    Refuse("UNKNOWN PACKING LEVEL");
    return false;
  }
  // Dividing the bytes behind the directory offset avoids a product that could overflow. A
  // 185-byte file with its directory at 15 has room for 170 / 85 = 2 records. The offset tests
  // must come first so that the difference is not negative.
  if (Header.EntryCount < 0 || Header.DirectoryOffset < DatFile_HeaderSize ||
      Header.DirectoryOffset > fileSize ||
      Header.EntryCount > (fileSize - Header.DirectoryOffset) / DatFile_EntrySize) {
    Refuse("DIRECTORY PAST END OF FILE");
    return false;
  }
  std::string reason;
  badEntry_.clear();
  if (!CheckDirectory(fileSize, reason)) {
    Refuse(reason);
    return false;
  }
  buffers_.assign(Directory.size(), TBuffer());
  open_ = true;
  return true;
}

// Unpacks an entry at most once and is cheap to call before every access. A failed entry is not
// tried again, and stored or consumed ones give false. The index must be valid, which callers
// ensure through a lookup or a range check.
bool TDatFile::Load(int32_t index) {
  TBuffer& buffer = buffers_[index];
  if (buffer.State == TLoad::Loaded) return true;
  if (buffer.State != TLoad::NotLoaded || !open_) return false;
  const TDatFileEntry& entry = Directory[index];
  const int64_t size = UnpackedSize(entry);
  const int64_t chunkBytes = int64_t{Header.ChunkSizeKB} * 1024;
  // The chunk lengths were checked against the stored size at open.
  std::vector<TChunkSpan> spans;
  TByteReader reader(file_.data(), file_.size());
  reader.Seek(static_cast<size_t>(entry.DataOffset));
  const int64_t chunks = DataChunkCount(size, chunkBytes);
  spans.reserve(static_cast<size_t>(chunks));
  const char* early = nullptr;
  for (int64_t i = 0; i < chunks && !early; ++i) {
    TChunkSpan span;
    span.SourceSize = reader.I32();
    span.Source = reader.Take(static_cast<size_t>(span.SourceSize));
    span.TargetSize = Chunks_PartSize(size, chunkBytes, i);
    // Room is made only for sizes the chunks can give: a few bytes may declare any size.
    const int64_t yield =
        reader.Failed() ? 0 : Chunks_MaxYield(span.Source, span.SourceSize, Header.Level != 0);
    if (reader.Failed())
      early = "CHUNK PAST END OF FILE";
    else if (yield < 0)
      early = "DAMAGED PACKED DATA";
    else if (yield < span.TargetSize)
      early = "DATA SHORTER THAN DECLARED";
    spans.push_back(span);
  }
  std::string reason;
  if (early) {
    reason = early;
  } else {
    buffer.Bytes.resize(static_cast<size_t>(size));
    // Targets are set only after the resize, because resizing can move the buffer. Each chunk has
    // a fixed place, so chunks do not depend on each other: with 4 KB chunks, chunk 2 starts at
    // byte 8192.
    for (int64_t i = 0; i < chunks; ++i)
      spans[static_cast<size_t>(i)].Target = buffer.Bytes.data() + (chunkBytes ? chunkBytes * i : 0);
    reason = Chunks_Unpack(spans, Header.Level != 0, Workers);
  }
  if (!reason.empty()) {
    // Swapping with an empty buffer frees the memory at once, and no half-unpacked data can be
    // read later.
    TRawBytes().swap(buffer.Bytes);
    buffer.State = TLoad::Failed;
    EntryError(index, "TDatFile.Load", reason);
    return false;
  }
  buffer.State = TLoad::Loaded;
  return true;
}

bool TDatFile::LoadEntry(std::string_view name) { return Lookup(name) && Load(Current); }

// The pointer leads into Directory, so it is good only until an entry is added or the directory is
// cleared.
TDatFileEntry* TDatFile::Lookup(std::string_view name) {
  return FindEntry(name) ? &Directory[Current] : nullptr;
}

// Names are compared byte for byte, so case matters. Opening does not refuse duplicate names; a
// second entry with the same name can be reached by index only.
bool TDatFile::FindEntry(std::string_view name) {
  for (size_t i = 0; i < Directory.size(); ++i) {
    const TDatFileEntry& entry = Directory[i];
    if (std::string_view(entry.Name, entry.NameLength) == name) {
      Current = static_cast<int32_t>(i);
      return true;
    }
  }
  Current = -1;
  return false;
}

void TDatFile::AddEntry(std::string_view name) {
  if (FindEntry(name)) return;
  TDatFileEntry entry;
  entry.NameLength = static_cast<uint8_t>(std::min<size_t>(name.size(), DatFile_MaxNameLength));
  std::memcpy(entry.Name, name.data(), entry.NameLength);
  Directory.push_back(entry);
  TBuffer buffer;
  // A new entry counts as loaded with no bytes, so Load succeeds at once and writers can append
  // without any open file.
  buffer.State = TLoad::Loaded;
  buffers_.push_back(std::move(buffer));
  Current = static_cast<int32_t>(Directory.size() - 1);
}

// The entry is made before the checks, so a refused block still leaves it in the directory. The
// references are taken after AddEntry, because growing the vectors can move their elements.
bool TDatFile::WriteBlock(std::string_view name, const void* data, int32_t elementSize,
                          int32_t elementCount) {
  AddEntry(name);
  TDatFileEntry& entry = Directory[Current];
  TBuffer& buffer = buffers_[Current];
  const int64_t bytes = static_cast<int64_t>(elementSize) * elementCount;
  const char* reason = nullptr;
  if (elementSize < 0 || elementCount < 0) {
    reason = "NEGATIVE ELEMENT SIZE OR COUNT";
  } else if (entry.ElementCount > 0 && entry.ElementSize != elementSize) {
    reason = "ELEMENT SIZE DIFFERS";
  } else if (static_cast<int64_t>(entry.ElementCount) + elementCount > std::numeric_limits<int32_t>::max() ||
             static_cast<int64_t>(buffer.Bytes.size()) + bytes > Packed_MaxUnpackedBytes) {
    reason = "ENTRY TOO LARGE";
  } else if (!Load(Current)) {
    reason = "STORED DATA UNREADABLE";
  }
  if (reason) {
    Engine_AppendError("TDatFile.WriteBlock", EntryArgument(FileName, entry), reason);
    return false;
  }
  // Load has unpacked any stored data by now, so the new bytes go behind the old. Adding 2
  // elements to 3 of 8 bytes gives 40 bytes and a count of 5.
  const auto* bytesIn = static_cast<const uint8_t*>(data);
  if (bytes > 0) buffer.Bytes.insert(buffer.Bytes.end(), bytesIn, bytesIn + bytes);
  entry.Appended = static_cast<int32_t>(buffer.Bytes.size());
  entry.ElementCount += elementCount;
  entry.ElementSize = elementSize;
  Modified = true;
  return true;
}

// Each call redefines the whole entry as a single element. Writing "ab" and then "c" gives 4 + 3 =
// 7 bytes, thus element size 7 and count 1.
bool TDatFile::WriteStr(std::string_view name, std::string_view text) {
  AddEntry(name);
  TDatFileEntry& entry = Directory[Current];
  TBuffer& buffer = buffers_[Current];
  if (static_cast<int64_t>(buffer.Bytes.size()) + static_cast<int64_t>(text.size()) + 2 >
          Packed_MaxUnpackedBytes ||
      !Load(Current)) {
    Engine_AppendError("TDatFile.WriteStr", EntryArgument(FileName, entry), "TEXT NOT APPENDED");
    return false;
  }
  buffer.Bytes.insert(buffer.Bytes.end(), text.begin(), text.end());
  buffer.Bytes.push_back(13);
  buffer.Bytes.push_back(10);
  entry.Appended = static_cast<int32_t>(buffer.Bytes.size());
  entry.ElementSize = entry.Appended;
  entry.ElementCount = 1;
  Modified = true;
  return true;
}

bool TDatFile::ReadBlock(std::string_view name, void* destination, size_t destinationSize,
                         int32_t elementCount, int32_t elementIndex) {
  TDatFileEntry* entry = Lookup(name);
  if (!entry || !Load(Current)) return false;
  const TRawBytes& bytes = buffers_[Current].Bytes;
  const int64_t length = static_cast<int64_t>(entry->ElementSize) * elementCount;
  // With 8-byte elements, index 3 and count 2 cover bytes 24 to 39. Index 0 means the cursor, so
  // it gives the first element only while the cursor is still at 0.
  const int64_t start =
      elementIndex != 0 ? static_cast<int64_t>(entry->ElementSize) * elementIndex : entry->Cursor;
  const char* reason = nullptr;
  if (elementCount < 0 || elementIndex < 0) {
    reason = "INVALID INDEX";
  } else if (length > static_cast<int64_t>(destinationSize)) {
    reason = "BUFFER TOO SMALL";
  }
  if (reason) {
    EntryError(Current, "TDatFile.ReadBlock", reason);
    return false;
  }
  // A read stops at the end of the entry: a short table fills what it has, the rest of the
  // destination keeps its contents.
  const int64_t size = static_cast<int64_t>(bytes.size());
  // Asking for 16 bytes from byte 24 of a 30-byte entry copies 6. The call still returns true, so
  // the result does not tell a caller that the table was short.
  const int64_t copied = start >= size ? 0 : std::min(length, size - start);
  if (copied > 0) std::memcpy(destination, bytes.data() + start, static_cast<size_t>(copied));
  // The cursor only moves forward: reading earlier elements by index leaves it where it was.
  entry->Cursor = static_cast<int32_t>(std::max<int64_t>(entry->Cursor, start + copied));
  return true;
}

// An empty result can mean an empty line, the end of the entry, or an absent or damaged entry, so
// it cannot serve as an end test.
std::string TDatFile::ReadLine(std::string_view name) {
  std::string line;
  TDatFileEntry* entry = Lookup(name);
  if (!entry || !Load(Current)) return line;
  const TRawBytes& bytes = buffers_[Current].Bytes;
  size_t at = static_cast<size_t>(entry->Cursor);
  while (at < bytes.size()) {
    const uint8_t byte = bytes[at++];
    if (byte == 13) {
      if (at < bytes.size()) ++at;  // the LF of the pair
      break;
    }
    // Tabs and line feeds are among the bytes dropped here, while control bytes from 14 up are
    // kept.
    if (byte > 13) line.push_back(static_cast<char>(byte));
  }
  entry->Cursor = static_cast<int32_t>(std::max(at, static_cast<size_t>(entry->Cursor)));
  return line;
}

// With the bytes a, b, 0, c, d the first call returns "ab" and leaves the cursor at 3, and the
// second returns "cd". CR and LF are kept as text.
std::string TDatFile::ReadStr(std::string_view name) {
  std::string text;
  TDatFileEntry* entry = Lookup(name);
  if (!entry || !Load(Current)) return text;
  const TRawBytes& bytes = buffers_[Current].Bytes;
  size_t at = static_cast<size_t>(entry->Cursor);
  while (at < bytes.size()) {
    const uint8_t byte = bytes[at++];
    if (byte == 0) break;
    text.push_back(static_cast<char>(byte));
  }
  entry->Cursor = static_cast<int32_t>(std::max(at, static_cast<size_t>(entry->Cursor)));
  return text;
}

std::u16string TDatFile::ReadWideStr(std::string_view name) {
  std::u16string text;
  TDatFileEntry* entry = Lookup(name);
  if (!entry || !Load(Current)) return text;
  const TRawBytes& bytes = buffers_[Current].Bytes;
  const int64_t size = static_cast<int64_t>(bytes.size());
  if (entry->Cursor >= size) return text;
  // Too few bytes remain for the length itself. Moving the cursor to the end makes later calls
  // return empty text at the test above instead of reading the same remains again.
  if (size - entry->Cursor < 4) {
    EntryError(Current, "TDatFile.ReadWideStr", "TEXT PAST END OF ENTRY");
    entry->Cursor = static_cast<int32_t>(size);
    return text;
  }
  int32_t count;
  std::memcpy(&count, bytes.data() + entry->Cursor, 4);
  entry->Cursor += 4;
  if (count <= 0) return text;
  if (count > size - entry->Cursor) {
    EntryError(Current, "TDatFile.ReadWideStr", "TEXT PAST END OF ENTRY");
    entry->Cursor = static_cast<int32_t>(size);
    return text;
  }
  // The length counts bytes, so 6 gives 3 code units. An odd length of 7 also gives 3, yet the
  // cursor moves by all 7.
  text.resize(static_cast<size_t>(count / 2));
  std::memcpy(text.data(), bytes.data() + entry->Cursor, text.size() * 2);
  entry->Cursor += count;
  return text;
}

// Works by index and leaves Current alone. The caller gets a copy, so the container can still read
// or save the entry.
bool TDatFile::ReadEntry(int32_t index, std::vector<uint8_t>& out) {
  out.clear();
  if (index < 0 || index >= EntryCount() || !Load(index)) return false;
  out.assign(buffers_[index].Bytes.begin(), buffers_[index].Bytes.end());
  return true;
}

bool TDatFile::CopyStoredEntry(const TDatFile& from, int32_t index) {
  if (!from.open_ || index < 0 || index >= from.EntryCount()) return false;
  TDatFileEntry entry = from.Directory[static_cast<size_t>(index)];
  if (FindEntry(entry.NameText())) return false;
  // The entry's span was checked against the file at open.
  const auto first = from.file_.begin() + entry.DataOffset;
  TBuffer buffer;
  buffer.Bytes.assign(first, first + entry.StoredSize);
  // This state makes Load return false, so reads and appends are refused for the entry. Its record
  // keeps the element size and count from the source, while Save sets a new data offset.
  buffer.State = TLoad::Stored;
  buffer.StoredPacked = from.Header.Level != 0;
  buffer.StoredChunkKB = from.Header.ChunkSizeKB;
  entry.Cursor = 0;
  Directory.push_back(entry);
  buffers_.push_back(std::move(buffer));
  Current = static_cast<int32_t>(Directory.size() - 1);
  Modified = true;
  return true;
}

bool TDatFile::Save(uint8_t mode, std::string_view path) {
  const TPackMode pack = Packed_DecodeMode(mode);
  const bool write = pack.Write && !(pack.OnlyWhenModified && !Modified);
  if (write) {
    // An opened container is written from its entries: load those not read yet.
    for (int32_t i = 0; i < EntryCount(); ++i) {
      // Must happen before the file is closed below, as Load needs its bytes. A failure is not
      // handled here; the check of all entries further down finds it and refuses the save.
      if (buffers_[i].State == TLoad::NotLoaded) Load(i);
    }
  }
  // The container is closed even when the mode writes nothing, so entries not loaded by then can
  // no longer be read.
  open_ = false;
  TRawBytes().swap(file_);
  if (!write) return true;
  if (!path.empty()) FileName = std::string(path);
  int64_t chunkKB = ChunkSize;
  int level = pack.Level;
  // Level 10 takes the level from the header. The header's chunk size is used only if ChunkSize is
  // 0, and a header level above 9 becomes raw.
  if (level == 10) {
    if (chunkKB == 0 && Header.ChunkSizeKB != 0) chunkKB = Header.ChunkSizeKB;
    level = Header.Level & 0x0F;
    if (level > 9) level = 0;
  }
  chunkKB = std::clamp<int64_t>(chunkKB, 0, 0xFFFF);
  // All entries are checked before the header changes or any packing starts, so one without usable
  // data refuses the save early.
  for (int32_t i = 0; i < EntryCount(); ++i) {
    const TBuffer& buffer = buffers_[i];
    // A reader unpacks by the header: copied chunks fit only the same chunk size and packing.
    const bool storedFits = buffer.State == TLoad::Stored && buffer.StoredChunkKB == chunkKB &&
                            buffer.StoredPacked == (level != 0);
    if (buffer.State != TLoad::Loaded && !storedFits) {
      Engine_AppendError(
          "TDatFile.Save", EntryArgument(FileName, Directory[i]),
          buffer.State == TLoad::Stored ? "ENTRY STORED WITH OTHER PACKING" : "ENTRY WITHOUT DATA");
      return false;
    }
  }
  std::memcpy(Header.Magic, kMagic, 4);
  Header.ChunkSizeKB = static_cast<uint16_t>(chunkKB);
  Header.Level = static_cast<uint8_t>(level);
  Header.DirectoryOffset = DatFile_HeaderSize;
  Header.EntryCount = EntryCount();

  const size_t directoryEnd = DatFile_HeaderSize + static_cast<size_t>(DatFile_EntrySize) * Directory.size();
  // Reserves zeroed room for header and directory, which are filled in after packing because
  // offsets and stored sizes are known only then. With one entry, its data starts at 100.
  TRawBytes out(directoryEnd, 0);
  bool ok = true;
  for (int32_t i = 0; i < EntryCount() && ok; ++i) {
    TDatFileEntry& entry = Directory[i];
    TRawBytes& bytes = buffers_[i].Bytes;
    const size_t before = out.size();
    if (buffers_[i].State == TLoad::Stored) {
      out.insert(out.end(), bytes.begin(), bytes.end());
    } else {
      ok = Chunks_Pack(bytes.data(), static_cast<int64_t>(bytes.size()), chunkKB * 1024, level, Workers, out,
                       OnProgress);
      entry.Appended = static_cast<int32_t>(bytes.size());
    }
    entry.DataOffset = static_cast<int32_t>(before);
    entry.StoredSize = static_cast<int32_t>(out.size() - before);
    entry.Cursor = 0;
    // Offsets in the file are int32, so growing past that range ends the loop and fails the save.
    if (out.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) ok = false;
  }
  PutHeader(out.data(), Header);
  for (size_t i = 0; i < Directory.size(); ++i) {
    PutEntry(out.data() + DatFile_HeaderSize + i * DatFile_EntrySize, Directory[i]);
  }
  // The entries' data stay until the file is written, so a failed save (a full disk, a bad
  // path) can be tried again; a written container has given its data away.
  if (!ok) {
    Engine_AppendError("TDatFile.Save", FileName, "PACKING FAILED");
    return false;
  }
  if (!Platform_WriteFileAtomic(FileName, out.data(), out.size())) {
    Engine_AppendError("TDatFile.Save", FileName, "FILE NOT WRITTEN");
    return false;
  }
  // Directory keeps its records, but the data is gone: another save that has to write these
  // entries is refused.
  for (TBuffer& buffer : buffers_) {
    TRawBytes().swap(buffer.Bytes);
    buffer.State = TLoad::Consumed;
  }
  Modified = false;
  return true;
}

// Empties the directory only; the open file's bytes, Modified and the save settings stay.
void TDatFile::Clear() {
  Directory.clear();
  buffers_.clear();
  Header.EntryCount = 0;
  Current = -1;
}

// Frees the data but keeps FileName, Header, the flags and the save settings. Swapping gives back
// the memory of file_, which clear() would keep reserved.
void TDatFile::Done() {
  open_ = false;
  TRawBytes().swap(file_);
  Directory.clear();
  buffers_.clear();
  Current = -1;
}
