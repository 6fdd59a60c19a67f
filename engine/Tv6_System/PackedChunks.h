#pragma once
// The chunk run shared by packed files and container entries: each chunk is an int32 length L
// and then L bytes, raw (level 0) or one complete bzip2 stream (level 1..9, the block size).
// With chunk size C bytes and S bytes of data: one chunk when C is 0 or S <= C, otherwise
// S / C + 1 chunks of C bytes, the last holding the rest (empty when S is a multiple of C).
// Chunks are independent, so they are packed and unpacked on a worker pool.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Byte buffers that are filled right after they are sized: growing one does not clear it first.
// Large ones ask for huge pages, so filling tens of MB does not fault on every 4 KB page.
void* Packed_AllocateLarge(size_t bytes);
void Packed_FreeLarge(void* memory);
constexpr size_t Packed_LargeBuffer = size_t{4} << 20;

template <class T>
struct TUninitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = TUninitAllocator<U>;
  };
  TUninitAllocator() = default;
  template <class U>
  TUninitAllocator(const TUninitAllocator<U>&) noexcept {}
  T* allocate(size_t count) {
    if (count * sizeof(T) < Packed_LargeBuffer) return std::allocator<T>::allocate(count);
    void* memory = Packed_AllocateLarge(count * sizeof(T));
    if (!memory) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, size_t count) {
    if (count * sizeof(T) < Packed_LargeBuffer) return std::allocator<T>::deallocate(memory, count);
    Packed_FreeLarge(memory);
  }
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
using TRawBytes = std::vector<uint8_t, TUninitAllocator<uint8_t>>;

// Largest unpacked size a packed file or a container entry may declare.
// Largest sum of unpacked sizes the entries of one container may declare.
#ifdef TV_FUZZING
constexpr int64_t Packed_MaxUnpackedBytes = int64_t{16} << 20;
constexpr int64_t Packed_MaxContainerBytes = int64_t{64} << 20;
#else
constexpr int64_t Packed_MaxUnpackedBytes = int64_t{256} << 20;
constexpr int64_t Packed_MaxContainerBytes = int64_t{1} << 30;
#endif

// Worker choice for chunk work: 0 = the shared pool (or the calling thread while another caller
// holds it), 1 = the calling thread only, n > 1 = a pool of exactly n workers for the call.
constexpr int32_t Chunks_SharedPool = 0;

// What a close or save mode byte asks for: low four bits a level (above 10 counts as 0), high
// bits 0x00 no write, 0x10 raw, 0x20 only when modified keeping the stored packing (level 10),
// 0x30 level 1, 0x40 and above the low bits' level.
struct TPackMode {
  bool Write = false;
  bool OnlyWhenModified = false;
  int Level = 0;  // 0 raw, 1..9 packed, 10 the packing read at open
};
TPackMode Packed_DecodeMode(uint8_t mode);

int64_t Chunks_Count(int64_t size, int64_t chunkBytes);
// Bytes of data chunk i holds.
int64_t Chunks_PartSize(int64_t size, int64_t chunkBytes, int64_t index);

// Appends the chunks of data[0..size) to out. progress (when set) runs after each chunk is
// appended, in chunk order. False only when the bzip2 library fails.
bool Chunks_Pack(const uint8_t* data, int64_t size, int64_t chunkBytes, int level, int32_t workers,
                 TRawBytes& out, const std::function<void()>& progress = {});

// One chunk to unpack: its bytes in the file and where its data goes.
struct TChunkSpan {
  const uint8_t* Source = nullptr;
  int64_t SourceSize = 0;
  uint8_t* Target = nullptr;
  int64_t TargetSize = 0;  // room for the chunk's data; it may never unpack to more
  // Results.
  int64_t Produced = 0;     // bytes in the target, at most its room
  bool Overflowed = false;  // the data went on past the room (what did not fit is not kept)
  std::string Reason;       // the damage that stopped the chunk; empty when it unpacked
};

// Unpacks every chunk into its target, bounded by its room.
void Chunks_UnpackEach(std::vector<TChunkSpan>& chunks, bool packed, int32_t workers);

// The most bytes one chunk of sourceSize bytes can unpack to, found without unpacking it, so a
// declared size is checked before room is made for it: a raw chunk holds its own bytes; a bzip2
// stream holds whole blocks of at least 173 bits after its 4-byte head, each of at most 100,000 x
// level symbols, and its run-length stage makes at most 259 bytes of 5 symbols. -1 when the
// chunk does not start as a bzip2 stream.
int64_t Chunks_MaxYield(const uint8_t* source, int64_t sourceSize, bool packed);

// Unpacks one bzip2 stream into at most room bytes of target and returns the bytes written;
// data beyond the room is dropped. damaged is set (and 0 returned) when the stream is rejected.
int64_t Chunks_UnpackBounded(const uint8_t* source, int64_t sourceSize, uint8_t* target, int64_t room,
                             bool& damaged);

// Unpacks every chunk, each of which must fill its room exactly. Returns an empty text on
// success, else the reason for the first chunk that failed (damaged stream, or data longer or
// shorter than declared).
std::string Chunks_Unpack(std::vector<TChunkSpan>& chunks, bool packed, int32_t workers);
