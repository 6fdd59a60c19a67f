// The graphics driver, once loaded by a window, a probe or a device, stays loaded after they are
// gone: loading it again costs time, and the leak checker needs its code at exit.
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/Video/GameWindow.h"
#include "platform/Video/VideoDevice.h"

namespace {

int LoadedDriverModules() {
  int count = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* module, size_t, void* data) {
        const char* path = module->dlpi_name;
        const char* slash = path ? std::strrchr(path, '/') : nullptr;
        const char* name = slash ? slash + 1 : path;
        if (name && (std::strstr(name, "_dri.so") || std::strncmp(name, "libgallium", 10) == 0))
          ++*static_cast<int*>(data);
        return 0;
      },
      &count);
  return count;
}

intptr_t QuietProc(TWindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return Window_DefaultProc(window, message, wParam, lParam);
}

TEST(VideoDriver, StaysLoadedAfterWhatLoadedItIsGone) {
  const struct {
    const char* Way;
    std::function<bool()> LoadAndLetGo;
  } ways[] = {
      {"probe",
       [] {
         TVideoAdapterInfo info;
         return Video_ProbeAdapter(0, info);
       }},
      {"device",
       [] {
         TVideoPresentParams p;
         p.backBufferWidth = p.backBufferHeight = 16;
         TVideoDevice* device = nullptr;
         if (TVideoDevice::Create(0, nullptr, p, &device) != D3D_OK) return false;
         delete device;
         return true;
       }},
      {"game window",
       [] {
         Window_Create(64, 48, QuietProc, "Driver load test", false);
         const bool made = Window_Handle() != nullptr;
         Window_Shutdown();
         return made;
       }},
  };
  // Each way in a fresh process, where nothing has loaded the driver before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const auto& way : ways) {
    EXPECT_EXIT(
        {
          const bool made = way.LoadAndLetGo();
          std::_Exit(!made ? 2 : LoadedDriverModules() > 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << way.Way;
  }
}

}  // namespace
