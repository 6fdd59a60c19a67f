/*
 * Finds blocks in a container, checks that enough records are left behind a block's cursor, and
 * copies them into slots that may be wider than the stored record. The check has to come first,
 * because the read does not compare the stored size with the slot.
 */
#include "landscape/ScenarioBlocks.h"

#include <cstring>
#include <vector>

const TDatFileEntry* Scenario_FindBlock(TDatFile& file, std::string_view block) {
  return file.FindEntry(block) ? file.CurrentEntry() : nullptr;
}

bool Scenario_CheckRecords(TDatFile& file, std::string_view block, size_t slotSize, int64_t count,
                           std::string& reason, TEmptyRecords empty) {
  const TDatFileEntry* entry = Scenario_FindBlock(file, block);
  const std::string name = "\"" + std::string(block) + "\"";
  if (!entry) {
    if (count <= 0) return true;
    reason = "BLOCK " + name + " IS MISSING";
    return false;
  }
  if (entry->ElementSize < 0 || static_cast<size_t>(entry->ElementSize) > slotSize) {
    reason = "BLOCK " + name + " STORES RECORDS OF " + std::to_string(entry->ElementSize) +
             " BYTES, LARGER THAN " + std::to_string(slotSize);
    return false;
  }
  if (entry->ElementSize == 0 && count > 0 && empty == TEmptyRecords::Refused) {
    reason = "BLOCK " + name + " STORES RECORDS OF 0 BYTES";
    return false;
  }
  // Counts what is left behind the cursor: 10 elements of 40 bytes with the cursor at 80 give (400
  // - 80) / 40 = 8. The 64-bit product cannot overflow, and size 0 takes its own branch to avoid
  // dividing by zero.
  const int64_t available =
      entry->ElementSize == 0
          ? int64_t{entry->ElementCount}
          : (int64_t{entry->ElementSize} * entry->ElementCount - entry->Cursor) / entry->ElementSize;
  if (count < 0 || count > available) {
    reason = "BLOCK " + name + " IS TRUNCATED";
    return false;
  }
  return true;
}

bool Scenario_ReadRecords(TDatFile& file, std::string_view block, void* slots, size_t slotSize,
                          int32_t count) {
  const TDatFileEntry* entry = Scenario_FindBlock(file, block);
  if (!entry || count <= 0) return true;
  const size_t stored = static_cast<size_t>(entry->ElementSize);
  if (stored == slotSize)
    return file.ReadBlock(block, slots, slotSize * static_cast<size_t>(count), count, 0);
  // A stored size of 0 carries nothing: the slots keep their defaults.
  if (stored == 0) return true;
  // Shorter records lie packed in the file but a full slot apart in memory, so they pass through a
  // buffer. With 36 stored bytes and 40-byte slots, record 2 goes from byte 72 to byte 80.
  std::vector<uint8_t> records(stored * static_cast<size_t>(count));
  if (!file.ReadBlock(block, records.data(), records.size(), count, 0)) return false;
  auto* at = static_cast<uint8_t*>(slots);
  for (int32_t i = 0; i < count; ++i) std::memcpy(at + slotSize * i, records.data() + stored * i, stored);
  return true;
}
