// The relief and texture brushes under the main window's mouse, under Xvfb on the sample scenario:
// a drag with each across the view changes the ground under it, and the heights and texture
// weights survive a save and a reopen. Frames go to build/test-frames/editor_brush_relief_*.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <filesystem>

#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "tests/editor/EditorWindowHelpers.h"

namespace fs = std::filesystem;

namespace {

using window_test::Environment;
using window_test::WaitFor;

void Send(TGameEdit& form, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(at), form.Panel3D->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(form.Panel3D, &e);
}

// A left-button drag in steps from a to b.
void Drag(TGameEdit& form, QPoint a, QPoint b) {
  Send(form, QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
  Send(form, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
  for (int step = 1; step <= 12; ++step) {
    const QPoint at = a + (b - a) * step / 12;
    Send(form, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    form.ViewReady = true;  // the idle redraw, which makes the view ready again, does not run here
  }
  Send(form, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

void WriteFrame(TGameEdit& form, const char* name) {
  window_test::WriteFrame(form, fs::path(TV_BUILD_DIR) / "test-frames",
                          std::string("editor_brush_relief_") + name);
}

int32_t Differing(const TMapState& a, const TMapState& b, bool heights) {
  int32_t count = 0;
  const int32_t n = a.MapSide();
  for (int32_t x = 0; x <= n; ++x)
    for (int32_t z = 0; z <= n; ++z) {
      const TMapCell &p = a.MapCells(x, z), &q = b.MapCells(x, z);
      if (heights ? p.Height != q.Height
                  : !std::equal(std::begin(p.TextureWeights), std::end(p.TextureWeights), q.TextureWeights))
        ++count;
    }
  return count;
}

TEST(EditorBrushes, ReliefAndTextureDragsThenSaveAndReopen) {
  const fs::path folder = fs::current_path() / "editor_brushes";
  TGameEdit form(Environment(folder));
  std::vector<std::string> errors;
  form.ShowError = [&](const QString& text) { errors.push_back(text.toStdString()); };
  ASSERT_TRUE(form.FormCreate());
  form.show();
  ASSERT_TRUE(WaitFor([&] { return form.Scene && form.Scene->HasMap() && form.ViewReady; }))
      << form.RenderError;
  TMapState& map = form.Scene->Map();
  // The drags' length on the ground is the second zoom's (the map opens at the first).
  form.sbZoomClick(2);
  const QPoint a(form.Panel3D->width() / 2 - 80, form.Panel3D->height() / 2 + 30);
  const QPoint b(a.x() + 160, a.y() - 20);
  const auto start = std::make_unique<TMapState>(map);
  WriteFrame(form, "before");

  // Relief: the noise stroke at full force, which changes any ground.
  form.sbSelectClick(ToolRelief);
  form.PaletteEntry = 4;
  form.Tools.ReliefOption = 2;
  form.Tools.ReliefLevel = 6;
  form.TrackBarSize->setValue(60000);
  form.TrackBarForce->setValue(1000000);
  form.SetBrushSize(0);
  ASSERT_EQ(form.BrushSize, 6);
  ASSERT_EQ(form.BrushForce, 100);
  form.Modified = false;
  Drag(form, a, b);
  EXPECT_EQ(form.BrushSize, 6);
  EXPECT_TRUE(form.Modified);
  EXPECT_GT(Differing(*start, map, true), 50);
  WriteFrame(form, "raised");

  // Texture: palette entry 1 along the same way.
  const auto raised = std::make_unique<TMapState>(map);
  form.sbSelectClick(ToolTexture);
  form.PaletteEntry = 1;
  Drag(form, a, b);
  EXPECT_GT(Differing(*raised, map, false), 20);
  EXPECT_EQ(Differing(*raised, map, true), 0);
  WriteFrame(form, "painted");

  const auto stroked = std::make_unique<TMapState>(map);
  const std::string path = (folder / "user" / "Brushed.Zvl").string();
  ASSERT_TRUE(form.SaveMapTo(path, 0));
  ASSERT_TRUE(form.LoadMap(path));
  const TMapState& reopened = form.Scene->Map();
  EXPECT_EQ(Differing(*stroked, reopened, true), 0);
  EXPECT_EQ(Differing(*stroked, reopened, false), 0);
  WriteFrame(form, "reopened");
  EXPECT_TRUE(errors.empty()) << errors.front();
  form.Modified = false;  // no save question on closing
  form.close();
}

}  // namespace
