#pragma once
// The front screens' tests: the processor's queued requests, the loading screen run to its
// hand-over, and a scenario file whose header reads but whose body the reader refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Tv6_GUI/Processor.h"
#include "engine/Tv6_GUI/Window.h"
#include "engine/Tv6_System/DatFile.h"
#include "game/Saves/SaveGame.h"

// A queued request: the window's name and the state asked of it.
using TRequest = std::pair<std::string, int32_t>;

inline std::vector<TRequest> QueuedRequests(const TGUI_Processor& processor) {
  std::vector<TRequest> requests;
  for (const TGUI_StateRequest& r : processor.Queue) requests.emplace_back(r.Window->Name, r.Code);
  return requests;
}

// The loading screen's frames until it hands over; the requests of the hand-over.
inline std::vector<TRequest> RunLoadingScreen(TGUI_Processor& processor, TGUI_Window* loading) {
  processor.Queue.clear();
  loading->WindowProc(GUI_WND_SHOW, loading);
  for (int32_t frame = 0; frame < 2000 && processor.Queue.empty(); ++frame) {
    processor.TopWindow = loading;
    loading->WindowProc(GUI_WND_ACTIVE, loading);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  SaveGame_Finish();
  return QueuedRequests(processor);
}

inline void WriteRefusedBody(const std::string& from, const std::string& to) {
  TDatFile in, out;
  in.Init(), out.Init();
  ASSERT_TRUE(in.Open(from));
  for (int32_t i = 0; i < in.EntryCount(); ++i) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(in.ReadEntry(i, bytes));
    const TDatFileEntry& entry = in.Entry(i);
    const int32_t size = std::max(entry.ElementSize, 1);
    const int32_t count = entry.NameText() == "MapLandscape" ? 10 : int32_t(bytes.size()) / size;
    out.WriteBlock(entry.NameText(), bytes.data(), size, count);
  }
  in.Done();
  ASSERT_TRUE(out.Save(0x10, to));
  out.Done();
}
