#pragma once
// A whole file held in memory, read and written through a cursor and written back whole when it
// is closed, raw or in the engine's packed form:
//   0 char[4] "Tvpf" (bytes 0, 2 and 3 are tested)   4 uint16 chunk size in KB (0 = one chunk)
//   6 uint8 level 1..9   7 uint8 reserved (0)   8 int32 unpacked size   12 the chunk run
// (see PackedChunks.h). A file shorter than 12 bytes or without the magic is the data itself.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr int32_t ZipFile_HeaderSize = 12;

struct TZipFileHeader {
  char Magic[4] = {};
  uint16_t ChunkSizeKB = 0;
  uint8_t Level = 0;
  uint8_t Reserved = 0;
  int32_t UnpackedSize = 0;
};

struct TZipFile {
  void Init();
  // Reads the file whole, unpacking it when packed. A missing or empty file opens as a new file
  // with the given capacity (true). A damaged packed file keeps the chunks that unpacked before
  // the damage, sets Incomplete, adds one error line and returns false.
  bool Open(std::string_view path, int32_t capacity);
  // The same over bytes already in memory (a missing file is an empty one); path names them.
  bool OpenBytes(std::string_view path, std::vector<uint8_t> file, int32_t capacity);
  // Writes by the mode byte (low four bits a level, above 10 counts as 0; high bits 0x00 nothing,
  // 0x10 raw, 0x20 only when modified keeping the packing read at open, 0x30 level 1, 0x40 and
  // above the low bits' level; 0 raw), through a temporary file renamed over the target, then
  // frees the buffer. A non-empty path replaces the open one. False when writing failed.
  bool Close(uint8_t mode, std::string_view path = {});
  void Done();

  // Copies up to count bytes from position (-1 = the cursor) and puts the cursor behind them;
  // nothing when the cursor is at or past the data. Never reads past the data: returns the
  // bytes copied, the rest of destination is left as it was.
  int32_t Read(void* destination, int32_t count, int32_t position = -1);
  // Bytes above 13 up to an LF, a CR or the end; after a CR the next byte is skipped too.
  std::string ReadLine();
  bool Eof() const { return Cursor >= DataSize; }
  uint8_t* Data() { return buffer_.data(); }
  // Copies count bytes to position (-1 = the cursor), growing the buffer by whole KB.
  bool Write(const void* source, int32_t count, int32_t position = -1);
  // The text and one zero byte.
  bool WriteStr(std::string_view text);

  // Forgets the written bytes (not the memory), so a freshly created buffer starts empty.
  void ResetSize() { DataSize = 0; }
  int32_t Capacity() const { return static_cast<int32_t>(buffer_.size()); }

  std::string FileName;
  bool Modified = false;
  bool NewFile = false;
  bool Packed = true;
  TZipFileHeader Header;
  int32_t ChunkSize = 0;             // KB, for packing
  std::function<void()> OnProgress;  // after each chunk written
  int32_t Cursor = 0;
  int32_t DataSize = 0;
  bool Incomplete = false;
  // Chunk work: 0 = the shared worker pool, 1 = the calling thread, n = n workers.
  int32_t Workers = 0;

 private:
  bool Unpack(const std::vector<uint8_t>& file);

  std::vector<uint8_t> buffer_;
};
