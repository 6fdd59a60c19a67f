#include "engine/Tv6_System/PackedChunks.h"

#include <bzlib.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/Tv6_System/Parallelizer.h"

namespace {

std::mutex sharedPoolLock;
TParallelizer* SharedPool() {
  static TParallelizer* pool = [] {
    auto* created = new TParallelizer();  // lives for the process; its threads stay parked
    created->Init(-1);
    return created;
  }();
  return pool;
}

// Runs callback over [0, count) with the worker choice of the caller.
void RunChunkWork(int64_t count, int32_t workers, TParallelCallback callback, void* data) {
  if (count <= 0) return;
  const int32_t last = static_cast<int32_t>(count - 1);
  if (workers == 1 || count == 1) {
    for (int32_t i = 0; i <= last; ++i) callback(i, data);
    return;
  }
  if (workers > 1) {
    TParallelizer pool;
    pool.InitExact(workers);
    pool.Run(callback, 0, last, data, false);
    pool.Done();
    return;
  }
  std::unique_lock<std::mutex> lock(sharedPoolLock, std::try_to_lock);
  if (!lock.owns_lock()) {
    for (int32_t i = 0; i <= last; ++i) callback(i, data);
    return;
  }
  SharedPool()->Run(callback, 0, last, data, true);
}

struct TPackWork {
  const uint8_t* Data;
  int64_t Size;
  int64_t ChunkBytes;
  int Level;
  std::vector<std::vector<uint8_t>> Packed;
  std::vector<int> Results;
};

void PackOne(int32_t index, void* data) {
  auto* work = static_cast<TPackWork*>(data);
  const int64_t start = work->ChunkBytes == 0 ? 0 : work->ChunkBytes * index;
  const int64_t length = Chunks_PartSize(work->Size, work->ChunkBytes, index);
  std::vector<uint8_t>& out = work->Packed[index];
  out.resize(static_cast<size_t>(length + length / 100 + 600));
  unsigned int outLength = static_cast<unsigned int>(out.size());
  // bzip2 takes a non-const source but does not write to it.
  char* source = const_cast<char*>(reinterpret_cast<const char*>(work->Data + start));
  char empty = 0;
  work->Results[index] =
      BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &outLength, length ? source : &empty,
                               static_cast<unsigned int>(length), work->Level, 0, 0);
  out.resize(outLength);
}

void UnpackOne(int32_t index, void* data) {
  TChunkSpan& chunk = (*static_cast<std::vector<TChunkSpan>*>(data))[index];
  char spare = 0;
  unsigned int outLength = static_cast<unsigned int>(chunk.TargetSize);
  char* target = chunk.TargetSize ? reinterpret_cast<char*>(chunk.Target) : &spare;
  char* source = const_cast<char*>(reinterpret_cast<const char*>(chunk.Source));
  int result = BZ2_bzBuffToBuffDecompress(target, &outLength, source,
                                          static_cast<unsigned int>(chunk.SourceSize), 0, 0);
  chunk.Produced = 0;
  if (result == BZ_OUTBUFF_FULL) {
    chunk.Reason = "packed data unpacks larger than declared";
  } else if (result != BZ_OK) {
    chunk.Reason = "damaged packed data";
  } else {
    chunk.Produced = outLength;
  }
}

}  // namespace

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

int64_t Chunks_Count(int64_t size, int64_t chunkBytes) {
  if (chunkBytes <= 0 || size <= chunkBytes) return 1;
  return size / chunkBytes + 1;
}

int64_t Chunks_PartSize(int64_t size, int64_t chunkBytes, int64_t index) {
  if (chunkBytes <= 0 || size <= chunkBytes) return index == 0 ? size : 0;
  const int64_t start = chunkBytes * index;
  return std::clamp<int64_t>(size - start, 0, chunkBytes);
}

static void AppendInt32(std::vector<uint8_t>& out, int32_t value) {
  uint8_t bytes[4];
  std::memcpy(bytes, &value, 4);
  out.insert(out.end(), bytes, bytes + 4);
}

bool Chunks_Pack(const uint8_t* data, int64_t size, int64_t chunkBytes, int level, int32_t workers,
                 std::vector<uint8_t>& out, const std::function<void()>& progress) {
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
  for (int64_t i = 0; i < count; ++i) {
    if (work.Results[i] != BZ_OK) return false;
    AppendInt32(out, static_cast<int32_t>(work.Packed[i].size()));
    out.insert(out.end(), work.Packed[i].begin(), work.Packed[i].end());
    std::vector<uint8_t>().swap(work.Packed[i]);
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
    chunk.Produced = std::min(chunk.SourceSize, chunk.TargetSize);
    if (chunk.SourceSize > chunk.TargetSize) chunk.Reason = "raw chunk longer than declared";
    if (chunk.Produced > 0) std::memcpy(chunk.Target, chunk.Source, static_cast<size_t>(chunk.Produced));
  }
}

std::string Chunks_Unpack(std::vector<TChunkSpan>& chunks, bool packed, int32_t workers) {
  Chunks_UnpackEach(chunks, packed, workers);
  for (const TChunkSpan& chunk : chunks) {
    if (!chunk.Reason.empty()) return chunk.Reason;
    if (chunk.Produced != chunk.TargetSize) {
      return packed ? "packed data unpacks shorter than declared" : "raw chunk shorter than declared";
    }
  }
  return {};
}
