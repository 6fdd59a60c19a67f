/*
 * Cuts data into chunks, packs each as its own bzip2 stream or stores it raw behind a 32-bit
 * length, and unpacks such chunks into targets the caller supplies. No chunk depends on another,
 * so RunChunkWork can spread them over threads through one atomic counter. Results land in slots
 * by chunk index, and the calling thread then joins or checks them in order. Callers share one
 * long-lived pool behind a lock, and each thread reuses its own bzip2 work space.
 */
#include "engine/Tv6_System/PackedChunks.h"

#include <bzlib.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/Tv6_System/Parallelizer.h"
#include "platform/System/FileSystem.h"

namespace {

// Held for a whole run on the shared pool, so one caller uses it at a time.
std::mutex sharedPoolLock;
TParallelizer* SharedPool() {
  static TParallelizer* pool = [] {
    auto* created = new TParallelizer();  // lives for the process; its threads stay parked
    created->Init(-1);
    return created;
  }();
  return pool;
}

// Chunks handed out one at a time, so a worker that the system slows down takes fewer.
struct TChunkQueue {
  std::atomic<int64_t> Next{0};
  int64_t Count = 0;
  TParallelCallback Work = nullptr;
  void* Data = nullptr;
};

void DrainQueue(int32_t, void* data) {
  auto* queue = static_cast<TChunkQueue*>(data);
  // fetch_add gives each chunk to exactly one worker. A drain that finds the queue empty still
  // adds one, so Next ends above Count, but such an index never reaches Work.
  for (int64_t chunk; (chunk = queue->Next.fetch_add(1)) < queue->Count;) {
    queue->Work(static_cast<int32_t>(chunk), queue->Data);
  }
}

// Every worker gets at least one index of the run (the pool splits statically), and each index
// drains the queue until it is empty.
void RunOnPool(TParallelizer& pool, int64_t count, TParallelCallback callback, void* data, bool keep) {
  // The queue lives on this stack frame, so the pool must be done with it before Run returns.
  TChunkQueue queue;
  queue.Count = count;
  queue.Work = callback;
  queue.Data = data;
  const int32_t workers = pool.WorkerCount();
  // Four workers get the 16 indexes 0 to 15; a drain that starts after the queue has run dry
  // returns at once.
  pool.Run(DrainQueue, 0, workers * workers - 1, &queue, keep);
}

// Runs callback over [0, count) with the worker choice of the caller.
void RunChunkWork(int64_t count, int32_t workers, TParallelCallback callback, void* data) {
  // One worker means this thread, more than one a pool built for this call, zero or less the
  // shared pool. Indexes are 32-bit, so count must fit in an int32_t.
  if (count <= 0) return;
  const int32_t last = static_cast<int32_t>(count - 1);
  if (workers == 1 || count == 1) {
    for (int32_t i = 0; i <= last; ++i) callback(i, data);
    return;
  }
  if (workers > 1) {
    TParallelizer pool;
    // Threads beyond the number of chunks would find no work: 8 workers for 3 chunks make a pool
    // of 3.
    pool.InitExact(std::min<int64_t>({workers, count, 64}));
    RunOnPool(pool, count, callback, data, false);
    pool.Done();
    return;
  }
  // A caller that finds the pool busy does its chunks on its own thread instead of waiting.
  std::unique_lock<std::mutex> lock(sharedPoolLock, std::try_to_lock);
  if (!lock.owns_lock()) {
    for (int32_t i = 0; i <= last; ++i) callback(i, data);
    return;
  }
  RunOnPool(*SharedPool(), count, callback, data, true);
}

// bzip2 asks for several MB of work space per stream. Fresh blocks from the system cost page
// faults on every chunk, and faults on one process serialise its threads, so each thread keeps
// the blocks it was given for its next stream.
class TBzipMemory {
 public:
  ~TBzipMemory() {
    for (Block& block : free_) std::free(block.Memory);
  }
  void* Take(size_t bytes) {
    for (size_t i = 0; i < free_.size(); ++i) {
      // Only an exact size matches, so the size stamped in a block stays true for its whole life.
      if (free_[i].Bytes == bytes) {
        Block block = free_[i];
        free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(i));
        cached_ -= bytes;
        return Stamp(block);
      }
    }
    Block block{std::malloc(bytes + kStamp), bytes};
    return block.Memory ? Stamp(block) : nullptr;
  }
  void Give(void* memory) {
    if (!memory) return;
    // The caller's address lies kStamp bytes into the malloc block, which begins with its size.
    // Only memory that came from Take may be given here.
    Block block{static_cast<uint8_t*>(memory) - kStamp, 0};
    std::memcpy(&block.Bytes, block.Memory, sizeof block.Bytes);
    if (block.Bytes > kMaxCached) {
      std::free(block.Memory);
      return;
    }
    // The oldest blocks make room: a thread keeps what its latest streams used.
    while (cached_ + block.Bytes > kMaxCached) {
      // The new block alone fits the limit, so the loop ends at the latest when the list is empty
      // and cached_ is 0. With 10 MB cached, a 4 MB block evicts until at most 8 MB remain.
      cached_ -= free_.front().Bytes;
      std::free(free_.front().Memory);
      free_.erase(free_.begin());
    }
    cached_ += block.Bytes;
    free_.push_back(block);
  }

 private:
  struct Block {
    void* Memory;
    size_t Bytes;
  };
  static constexpr size_t kStamp = 16;                    // keeps the block's size and the alignment
  static constexpr size_t kMaxCached = size_t{12} << 20;  // one level-9 packing and one unpacking
  static void* Stamp(const Block& block) {
    std::memcpy(block.Memory, &block.Bytes, sizeof block.Bytes);
    return static_cast<uint8_t*>(block.Memory) + kStamp;
  }
  std::vector<Block> free_;
  size_t cached_ = 0;
};

TBzipMemory& ThreadBzipMemory() {
  thread_local TBzipMemory memory;
  return memory;
}

void* BzipAlloc(void*, int items, int size) {
  // Multiplied as size_t, since the product of two ints could overflow. A null result makes
  // bzip2's init call fail with BZ_MEM_ERROR.
  return ThreadBzipMemory().Take(static_cast<size_t>(items) * static_cast<size_t>(size));
}
void BzipFree(void*, void* memory) { ThreadBzipMemory().Give(memory); }

// The stream is returned by value before its init call. bzip2 remembers the stream's address at
// init and refuses one that has moved since.
bz_stream NewStream() {
  bz_stream stream;
  std::memset(&stream, 0, sizeof stream);
  stream.bzalloc = BzipAlloc;
  stream.bzfree = BzipFree;
  return stream;
}

// The library's buffer-to-buffer calls, on the thread's cached work space.
int BzipCompress(char* target, unsigned int* targetLength, char* source, unsigned int sourceLength,
                 int level) {
  bz_stream stream = NewStream();
  int result = BZ2_bzCompressInit(&stream, level, 0, 0);
  if (result != BZ_OK) return result;
  stream.next_in = source;
  stream.avail_in = sourceLength;
  stream.next_out = target;
  stream.avail_out = *targetLength;
  result = BZ2_bzCompress(&stream, BZ_FINISH);
  // BZ_FINISH_OK means output was still pending when the room ran out.
  if (result == BZ_FINISH_OK) result = BZ_OUTBUFF_FULL;
  if (result == BZ_STREAM_END) {
    *targetLength -= stream.avail_out;
    result = BZ_OK;
  }
  BZ2_bzCompressEnd(&stream);
  return result;
}

int BzipDecompress(char* target, unsigned int* targetLength, char* source, unsigned int sourceLength) {
  bz_stream stream = NewStream();
  int result = BZ2_bzDecompressInit(&stream, 0, 0);
  if (result != BZ_OK) return result;
  stream.next_in = source;
  stream.avail_in = sourceLength;
  stream.next_out = target;
  stream.avail_out = *targetLength;
  result = BZ2_bzDecompress(&stream);
  // All input is offered in one call, so BZ_OK means it stopped before the stream's end: with room
  // left the input ran out, otherwise the target is full.
  if (result == BZ_OK) result = stream.avail_out > 0 ? BZ_UNEXPECTED_EOF : BZ_OUTBUFF_FULL;
  // The bytes written so far, also when the room ran out.
  *targetLength -= stream.avail_out;
  if (result == BZ_STREAM_END) result = BZ_OK;
  BZ2_bzDecompressEnd(&stream);
  return result;
}

// Shared by all PackOne calls of a run. Each writes only its own slot of Packed and Results, which
// are sized beforehand, so no lock is needed.
struct TPackWork {
  const uint8_t* Data;
  int64_t Size;
  int64_t ChunkBytes;
  int Level;
  std::vector<TRawBytes> Packed;
  std::vector<int> Results;
};

void PackOne(int32_t index, void* data) {
  auto* work = static_cast<TPackWork*>(data);
  const int64_t start = work->ChunkBytes == 0 ? 0 : work->ChunkBytes * index;
  const int64_t length = Chunks_PartSize(work->Size, work->ChunkBytes, index);
  TRawBytes& out = work->Packed[index];
  // Room for data that grows when packed: 900000 bytes get 909600, and an empty chunk still gets
  // 600 for the stream's own framing.
  out.resize(static_cast<size_t>(length + length / 100 + 600));
  unsigned int outLength = static_cast<unsigned int>(out.size());
  // bzip2 takes a non-const source but does not write to it.
  char* source = const_cast<char*>(reinterpret_cast<const char*>(work->Data + start));
  char empty = 0;
  work->Results[index] =
      BzipCompress(reinterpret_cast<char*>(out.data()), &outLength, length ? source : &empty,
                   static_cast<unsigned int>(length), work->Level);
  out.resize(outLength);
}

// Reason and Overflowed are only set here, not cleared, so spans must arrive with both clear.
void UnpackOne(int32_t index, void* data) {
  TChunkSpan& chunk = (*static_cast<std::vector<TChunkSpan>*>(data))[index];
  char spare = 0;
  unsigned int outLength = static_cast<unsigned int>(chunk.TargetSize);
  // An empty target gets a valid address, but outLength stays 0, so nothing is written to spare.
  char* target = chunk.TargetSize ? reinterpret_cast<char*>(chunk.Target) : &spare;
  char* source = const_cast<char*>(reinterpret_cast<const char*>(chunk.Source));
  int result = BzipDecompress(target, &outLength, source, static_cast<unsigned int>(chunk.SourceSize));
  chunk.Produced = 0;
  if (result == BZ_OUTBUFF_FULL) {
    chunk.Produced = chunk.TargetSize;
    chunk.Overflowed = true;
  } else if (result != BZ_OK) {
    chunk.Reason = "DAMAGED PACKED DATA";
  } else {
    chunk.Produced = outLength;
  }
}

}  // namespace

// The high four bits choose the case, and the low four count only in the default one. So 0x49
// gives level 9, 0x4C gives level 0 because 12 is above 10, and 0x25 gives level 10 whatever its
// low bits.
TPackMode Packed_DecodeMode(uint8_t mode) {
  TPackMode result;
  int low = mode & 0x0F;
  if (low > 10) low = 0;
  switch (mode & 0xF0) {
    case 0x00:
      return result;
    case 0x10:
      result.Level = 0;
      break;
    case 0x20:
      result.Level = 10;
      result.OnlyWhenModified = true;
      break;
    case 0x30:
      result.Level = 1;
      break;
    default:
      result.Level = low;
      break;
  }
  result.Write = true;
  return result;
}

void* Packed_AllocateLarge(size_t bytes) {
  constexpr size_t kHugePage = size_t{2} << 20;
  // aligned_alloc wants a multiple of the alignment, so 3 MB becomes 4 MB.
  const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* memory = std::aligned_alloc(kHugePage, rounded);
  if (memory) ::madvise(memory, rounded, MADV_HUGEPAGE);  // only a hint; refusal is harmless
  return memory;
}

void Packed_FreeLarge(void* memory) { std::free(memory); }

// Size 250 in chunks of 100 gives 3. An exact multiple above one chunk ends with an empty chunk:
// 200 also gives 3, while 100 gives 1.
int64_t Chunks_Count(int64_t size, int64_t chunkBytes) {
  if (chunkBytes <= 0 || size <= chunkBytes) return 1;
  return size / chunkBytes + 1;
}

int64_t Chunks_PartSize(int64_t size, int64_t chunkBytes, int64_t index) {
  if (chunkBytes <= 0 || size <= chunkBytes) return index == 0 ? size : 0;
  const int64_t start = chunkBytes * index;
  // For size 250 in chunks of 100 the parts are 100, 100 and 50; an index past the end gives a
  // negative rest, clamped to 0.
  return std::clamp<int64_t>(size - start, 0, chunkBytes);
}

// Written in the byte order of the machine.
static void AppendInt32(TRawBytes& out, int32_t value) {
  uint8_t bytes[4];
  std::memcpy(bytes, &value, 4);
  out.insert(out.end(), bytes, bytes + 4);
}

// Appends to out without clearing it. On false, out may already hold the chunks before the failed
// one. Progress is called on the calling thread, and for packed data only after all chunks are
// compressed.
bool Chunks_Pack(const uint8_t* data, int64_t size, int64_t chunkBytes, int level, int32_t workers,
                 TRawBytes& out, const std::function<void()>& progress) {
  const int64_t count = Chunks_Count(size, chunkBytes);
  if (level <= 0) {
    for (int64_t i = 0; i < count; ++i) {
      const int64_t length = Chunks_PartSize(size, chunkBytes, i);
      AppendInt32(out, static_cast<int32_t>(length));
      if (length)
        out.insert(out.end(), data + (chunkBytes ? chunkBytes * i : 0),
                   data + (chunkBytes ? chunkBytes * i : 0) + length);
      if (progress) progress();
    }
    return true;
  }
  TPackWork work{data, size, chunkBytes, std::clamp(level, 1, 9), {}, {}};
  work.Packed.resize(static_cast<size_t>(count));
  work.Results.assign(static_cast<size_t>(count), BZ_OK);
  RunChunkWork(count, workers, PackOne, &work);
  size_t total = 0;
  for (int64_t i = 0; i < count; ++i) total += 4 + work.Packed[i].size();
  out.reserve(out.size() + total);
  for (int64_t i = 0; i < count; ++i) {
    if (work.Results[i] != BZ_OK) return false;
    AppendInt32(out, static_cast<int32_t>(work.Packed[i].size()));
    out.insert(out.end(), work.Packed[i].begin(), work.Packed[i].end());
    // The swap releases the chunk's memory at once, where clear would keep its capacity, so the
    // copies do not pile up beside out.
    TRawBytes().swap(work.Packed[i]);
    if (progress) progress();
  }
  return true;
}

void Chunks_UnpackEach(std::vector<TChunkSpan>& chunks, bool packed, int32_t workers) {
  if (packed) {
    RunChunkWork(static_cast<int64_t>(chunks.size()), workers, UnpackOne, &chunks);
    return;
  }
  for (TChunkSpan& chunk : chunks) {
    // Raw chunks are copied on the calling thread: 10 source bytes for a target of 8 yield 8 and
    // set Overflowed.
    chunk.Produced = std::min(chunk.SourceSize, chunk.TargetSize);
    chunk.Overflowed = chunk.SourceSize > chunk.TargetSize;
    if (chunk.Produced > 0) std::memcpy(chunk.Target, chunk.Source, static_cast<size_t>(chunk.Produced));
  }
}

std::string Chunks_Unpack(std::vector<TChunkSpan>& chunks, bool packed, int32_t workers) {
  Chunks_UnpackEach(chunks, packed, workers);
  // Reports the first bad chunk in order; an empty text means success. Reason is tested first
  // because a damaged chunk has Produced 0 and would pass for a short one. Overflowed needs its
  // own test because there Produced equals TargetSize.
  for (const TChunkSpan& chunk : chunks) {
    if (!chunk.Reason.empty()) return chunk.Reason;
    if (chunk.Overflowed) return "DATA LONGER THAN DECLARED";
    if (chunk.Produced != chunk.TargetSize) return "DATA SHORTER THAN DECLARED";
  }
  return {};
}

// Computes from the size and the four header bytes alone, without unpacking. Packed data without a
// bzip2 header gives -1.
int64_t Chunks_MaxYield(const uint8_t* source, int64_t sourceSize, bool packed) {
  if (!packed) return std::max<int64_t>(sourceSize, 0);
  if (sourceSize < 4 || source[0] != 'B' || source[1] != 'Z' || source[2] != 'h' || source[3] < '1' ||
      source[3] > '9')
    return -1;
  // Per block: magic 48, check 32, randomised 1, origin 24, byte map 16 + 16, table count 3,
  // selector count 15, one selector 1, two coding tables of three symbols 2 x (5 + 3), the end
  // symbol 1.
  constexpr int64_t kMinBlockBits = 173;
  const int64_t blocks = (sourceSize - 4) * 8 / kMinBlockBits;
  const int64_t symbols = int64_t{100000} * (source[3] - '0');
  // bzip2's first run-length step stores four equal bytes and a count, so 5 symbols yield at most
  // 4 + 255 = 259 bytes. A 26-byte source with level digit 9 has room for 1 block: 180001 * 259 =
  // 46620259.
  return blocks * (symbols / 5 + 1) * 259;
}

int64_t Chunks_UnpackBounded(const uint8_t* source, int64_t sourceSize, uint8_t* target, int64_t room,
                             bool& damaged) {
  damaged = false;
  if (room <= 0) return 0;
  unsigned int outLength = static_cast<unsigned int>(room);
  int result = BzipDecompress(reinterpret_cast<char*>(target), &outLength,
                              const_cast<char*>(reinterpret_cast<const char*>(source)),
                              static_cast<unsigned int>(sourceSize));
  // A full target is not damage: the first room bytes are returned, so a result equal to room does
  // not tell whether more would follow.
  if (result != BZ_OK && result != BZ_OUTBUFF_FULL) {
    damaged = true;
    return 0;
  }
  return outLength;
}
