/*
 * Collects map-screen hints in the caller's list, up to a fixed length.
 */
#include "campaign/Notices.h"

#include <string>

#include "campaign/EconomySupport.h"

void Notice_Add(std::vector<TNotice>& notices, uint8_t kind, int32_t key1, int32_t key2, int32_t value) {
  const TNotice notice{kind, key1, key2, value};
  // Equality includes Value, so the same keys with another value still append.
  if (value > 0)
    for (const TNotice& listed : notices)
      if (listed == notice) return;
  if (notices.size() >= Notices_MaxCount) {
    Economy_ReportOnce("Notice_Add", std::to_string(kind), "NOTICE LIST FULL");
    return;
  }
  notices.push_back(notice);
}
