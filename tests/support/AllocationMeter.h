#pragma once
// Counts the bytes a program holds through operator new, for tests and benchmarks that bound
// memory. Linked only into the programs that use it (AllocationMeter.cpp replaces the global
// operator new and delete there).
#include <cstddef>

// Bytes held now and the most held since the last Meter_ResetPeak.
size_t Meter_CurrentBytes();
size_t Meter_PeakBytes();
// Starts a new peak from the bytes held now.
void Meter_ResetPeak();
// Allocations that would raise the bytes held above limit throw std::bad_alloc; 0 = no limit.
void Meter_SetLimit(size_t limit);

// The peak bytes above those held at construction, while the object lives.
class TMeterScope {
 public:
  TMeterScope() : base_(Meter_CurrentBytes()) { Meter_ResetPeak(); }
  size_t PeakAbove() const {
    const size_t peak = Meter_PeakBytes();
    return peak > base_ ? peak - base_ : 0;
  }
  size_t NowAbove() const {
    const size_t now = Meter_CurrentBytes();
    return now > base_ ? now - base_ : 0;
  }

 private:
  size_t base_;
};

// Refuses allocations beyond limit bytes above those held now, for as long as it lives.
class TMeterLimit {
 public:
  explicit TMeterLimit(size_t bytesAbove) { Meter_SetLimit(Meter_CurrentBytes() + bytesAbove); }
  ~TMeterLimit() { Meter_SetLimit(0); }
  TMeterLimit(const TMeterLimit&) = delete;
  TMeterLimit& operator=(const TMeterLimit&) = delete;
};
