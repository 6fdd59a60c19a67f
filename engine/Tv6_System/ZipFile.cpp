#include "engine/Tv6_System/ZipFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/Tv6_System/ByteReader.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/PackedChunks.h"
#include "platform/System/FileSystem.h"

namespace {
constexpr char kMagic[4] = {'T', 'v', 'p', 'f'};
}

void TZipFile::Init() {
  FileName.clear();
  Modified = NewFile = Incomplete = false;
  Packed = true;
  Header = TZipFileHeader();
  ChunkSize = 0;
  OnProgress = nullptr;
  Cursor = DataSize = 0;
  Workers = 0;
  std::vector<uint8_t>().swap(buffer_);
}

bool TZipFile::Open(std::string_view path, int32_t capacity) {
  std::vector<uint8_t> file;
  if (!Platform_ReadFile(path, file)) file.clear();
  return OpenBytes(path, std::move(file), capacity);
}

bool TZipFile::OpenBytes(std::string_view path, std::vector<uint8_t> file, int32_t capacity) {
  FileName = std::string(path);
  Modified = NewFile = Incomplete = false;
  Packed = true;
  Cursor = DataSize = 0;
  std::vector<uint8_t>().swap(buffer_);
  if (file.empty()) {
    NewFile = Incomplete = true;
    buffer_.assign(static_cast<size_t>(std::max(capacity, 0)), 0);
    return true;
  }
  if (file.size() >= ZipFile_HeaderSize && file[0] == kMagic[0] && file[2] == kMagic[2] &&
      file[3] == kMagic[3]) {
    TByteReader reader(file.data(), file.size());
    reader.ReadBytes(Header.Magic, 4);
    Header.ChunkSizeKB = reader.U16();
    Header.Level = reader.U8();
    Header.Reserved = reader.U8();
    Header.UnpackedSize = reader.I32();
    ChunkSize = Header.ChunkSizeKB;
    return Unpack(file);
  }
  Packed = false;
  DataSize = static_cast<int32_t>(std::min<size_t>(file.size(), std::numeric_limits<int32_t>::max()));
  file.resize(static_cast<size_t>(DataSize));
  buffer_ = std::move(file);
  return true;
}

bool TZipFile::Unpack(const std::vector<uint8_t>& file) {
  const int64_t size = Header.UnpackedSize;
  auto refuse = [&](const char* reason) {
    Engine_AppendError("TZipFile.Open", FileName, reason);
    Incomplete = true;
    return false;
  };
  if (size < 0 || size > Packed_MaxUnpackedBytes) return refuse("INVALID UNPACKED SIZE");
  // Find the chunks first: each length must lie inside the file.
  const int64_t chunkBytes = int64_t{Header.ChunkSizeKB} * 1024;
  const int64_t count = Chunks_Count(size, chunkBytes);
  TByteReader reader(file.data(), file.size());
  reader.Seek(ZipFile_HeaderSize);
  std::vector<TChunkSpan> spans;
  const char* scanReason = nullptr;
  for (int64_t i = 0; i < count; ++i) {
    if (reader.Remaining() < 4) {
      scanReason = "CHUNK MISSING";
      break;
    }
    const int32_t length = reader.I32();
    if (length < 0 || static_cast<uint64_t>(length) > reader.Remaining()) {
      scanReason = "CHUNK PAST END OF FILE";
      break;
    }
    TChunkSpan span;
    span.SourceSize = length;
    span.Source = reader.Take(static_cast<size_t>(length));
    span.TargetSize = Chunks_PartSize(size, chunkBytes, i);
    spans.push_back(span);
  }
  // Room only for what the chunks really present can give, so a file that declares much and
  // holds little costs little; a chunk never gives more than its bound, so the data kept is the
  // same as with room for the whole declared size. The room is not cleared: only the bytes that
  // really unpack are touched, and they are what the buffer keeps.
  int64_t room = 0, yields = 0;
  for (TChunkSpan& span : spans) {
    const int64_t yield = std::max<int64_t>(Chunks_MaxYield(span.Source, span.SourceSize, true), 0);
    room += span.TargetSize;
    yields += yield;
    span.TargetSize = std::min(span.TargetSize, yield);
  }
  room = std::min(room, yields);
  TRawBytes unpacked;
  unpacked.resize(static_cast<size_t>(room));
  int64_t offset = 0;
  for (TChunkSpan& span : spans) {
    span.Target = unpacked.data() + offset;
    offset += span.TargetSize;
  }
  Chunks_UnpackEach(spans, true, Workers);
  // Each chunk's data is appended behind the data before it: a chunk that unpacked short moves
  // the rest down. A chunk that unpacked to more than its share pushes the later chunks up, so
  // from there on the chunks are unpacked again one after another straight into place; what
  // lies beyond the room is dropped.
  const char* reason = nullptr;
  int64_t filled = 0;
  for (size_t i = 0; i < spans.size() && !reason; ++i) {
    const TChunkSpan& span = spans[i];
    if (!span.Reason.empty()) {
      reason = "DAMAGED PACKED DATA";
      break;
    }
    if (!span.Overflowed) {
      if (span.Target != unpacked.data() + filled && span.Produced > 0) {
        std::memmove(unpacked.data() + filled, span.Target, static_cast<size_t>(span.Produced));
      }
      filled += span.Produced;
      continue;
    }
    for (size_t j = i; j < spans.size() && filled < room; ++j) {
      bool damaged = false;
      filled += Chunks_UnpackBounded(spans[j].Source, spans[j].SourceSize, unpacked.data() + filled,
                                     room - filled, damaged);
      if (damaged) {
        reason = "DAMAGED PACKED DATA";
        break;
      }
    }
    break;
  }
  DataSize = static_cast<int32_t>(filled);
  buffer_.assign(unpacked.data(), unpacked.data() + filled);
  Incomplete = filled != size;
  if (!reason) reason = scanReason;
  if (reason) return refuse(reason);
  return true;
}

bool TZipFile::Close(uint8_t mode, std::string_view path) {
  const TPackMode pack = Packed_DecodeMode(mode);
  bool ok = true;
  if (pack.Write && !(pack.OnlyWhenModified && !Modified)) {
    if (!path.empty()) FileName = std::string(path);
    int64_t chunkKB = ChunkSize;
    int level = pack.Level;
    if (level == 10) {
      // Keep the packing the file was read with; a raw file, or a new one, stays raw.
      level = 0;
      if (Packed && Header.Level >= 1 && Header.Level <= 9) {
        if (chunkKB == 0 && Header.ChunkSizeKB != 0) chunkKB = Header.ChunkSizeKB;
        level = Header.Level;
      }
    }
    const int32_t size = std::clamp(DataSize, 0, Capacity());
    TRawBytes out;
    if (level >= 1 && level <= 9) {
      chunkKB = std::clamp<int64_t>(chunkKB, 0, 0xFFFF);
      std::memcpy(Header.Magic, kMagic, 4);
      Header.ChunkSizeKB = static_cast<uint16_t>(chunkKB);
      Header.Level = static_cast<uint8_t>(level);
      Header.Reserved = 0;
      Header.UnpackedSize = size;
      out.resize(ZipFile_HeaderSize);
      std::memcpy(out.data(), Header.Magic, 4);
      std::memcpy(out.data() + 4, &Header.ChunkSizeKB, 2);
      out[6] = Header.Level;
      out[7] = 0;
      std::memcpy(out.data() + 8, &Header.UnpackedSize, 4);
      ok = Chunks_Pack(buffer_.data(), size, chunkKB * 1024, level, Workers, out, OnProgress);
    } else {
      out.assign(buffer_.begin(), buffer_.begin() + size);
    }
    if (ok) ok = Platform_WriteFileAtomic(FileName, out.data(), out.size());
    if (!ok) Engine_AppendError("TZipFile.Close", FileName, "FILE NOT WRITTEN");
  }
  std::vector<uint8_t>().swap(buffer_);
  DataSize = Cursor = 0;
  return ok;
}

void TZipFile::Done() { std::vector<uint8_t>().swap(buffer_); }

int32_t TZipFile::Read(void* destination, int32_t count, int32_t position) {
  if (Cursor >= DataSize || count <= 0) return 0;
  const int32_t start = position == -1 ? Cursor : position;
  if (start < 0 || start >= DataSize) return 0;
  const int32_t copied = std::min(count, DataSize - start);
  std::memcpy(destination, buffer_.data() + start, static_cast<size_t>(copied));
  Cursor = start + copied;
  return copied;
}

std::string TZipFile::ReadLine() {
  std::string line;
  while (Cursor < DataSize) {
    const uint8_t byte = buffer_[Cursor++];
    if (byte == 10) break;
    if (byte == 13) {
      if (Cursor < DataSize) ++Cursor;  // taken to be the LF of a CR LF pair, whatever it is
      break;
    }
    if (byte > 13) line.push_back(static_cast<char>(byte));
  }
  return line;
}

bool TZipFile::Write(const void* source, int32_t count, int32_t position) {
  const int64_t start = position == -1 ? Cursor : position;
  const int64_t end = start + count;
  if (count < 0 || start < 0 || end > std::numeric_limits<int32_t>::max()) {
    Engine_AppendError("TZipFile.Write", FileName, "WRITE OUT OF RANGE");
    return false;
  }
  if (end > Capacity()) {
    const int64_t excess = end - Capacity();
    const int64_t grown = int64_t{Capacity()} + (excess / 1024 + 1) * 1024;
    buffer_.resize(static_cast<size_t>(std::min<int64_t>(grown, std::numeric_limits<int32_t>::max())));
  }
  if (count > 0) std::memcpy(buffer_.data() + start, source, static_cast<size_t>(count));
  Cursor = static_cast<int32_t>(end);
  Modified = true;
  if (DataSize < end) DataSize = static_cast<int32_t>(end);
  return true;
}

bool TZipFile::WriteStr(std::string_view text) {
  if (text.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  if (!Write(text.data(), static_cast<int32_t>(text.size()))) return false;
  const uint8_t zero = 0;
  return Write(&zero, 1);
}
