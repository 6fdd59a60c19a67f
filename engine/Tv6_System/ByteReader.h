#pragma once
// A bounded little-endian reader over a byte buffer, shared by every binary reader.
// Every read is clamped to the bytes that remain; a short read sets a sticky fail flag and
// yields zeros, so a lying file can never make a reader step past its buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

class TByteReader {
 public:
  TByteReader() = default;
  TByteReader(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}

  size_t Size() const { return size_; }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return size_ - pos_; }
  bool Failed() const { return failed_; }
  bool AtEnd() const { return pos_ >= size_; }
  const uint8_t* Data() const { return data_; }
  const uint8_t* Current() const { return data_ + pos_; }
  void Fail() { failed_ = true; }

  // True when count items of itemSize bytes remain, without overflow.
  bool CanRead(uint64_t count, uint64_t itemSize = 1) const {
    if (itemSize != 0 && count > Remaining() / itemSize) return false;
    return true;
  }

  bool Seek(size_t position) {
    if (position > size_) {
      failed_ = true;
      return false;
    }
    pos_ = position;
    return true;
  }

  bool Skip(size_t count) {
    if (count > Remaining()) {
      pos_ = size_;
      failed_ = true;
      return false;
    }
    pos_ += count;
    return true;
  }

  bool ReadBytes(void* out, size_t count) {
    if (count > Remaining()) {
      if (count) std::memset(out, 0, count);
      pos_ = size_;
      failed_ = true;
      return false;
    }
    if (count) std::memcpy(out, data_ + pos_, count);
    pos_ += count;
    return true;
  }

  // Returns a pointer to count bytes in place and steps over them, or nullptr when short.
  const uint8_t* Take(size_t count) {
    if (count > Remaining()) {
      pos_ = size_;
      failed_ = true;
      return nullptr;
    }
    const uint8_t* at = data_ + pos_;
    pos_ += count;
    return at;
  }

  template <typename T>
  T Read() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    ReadBytes(&value, sizeof(T));  // the engine's files are little-endian, as is every target
    return value;
  }

  uint8_t U8() { return Read<uint8_t>(); }
  uint16_t U16() { return Read<uint16_t>(); }
  uint32_t U32() { return Read<uint32_t>(); }
  int32_t I32() { return Read<int32_t>(); }
  int64_t I64() { return Read<int64_t>(); }
  float F32() { return Read<float>(); }

  // A text of exactly count bytes.
  std::string Text(size_t count) {
    const uint8_t* at = Take(count);
    return at ? std::string(reinterpret_cast<const char*>(at), count) : std::string();
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool failed_ = false;
};
