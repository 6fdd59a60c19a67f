// A tree stroke and a road on the sample in the real editor under Xvfb: the view shows them, and
// the saved scenario reopens with the same trees, heights and texture weights.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "editor/LandscapeEdit/Texturing.h"
#include "editor/RavOzav/EditorScene.h"
#include "tests/editor/EditorWindowHelpers.h"

namespace {

namespace fs = std::filesystem;

// The folder is created first because saving an image doesn't create missing directories; an
// existing folder is left as it is.
QString FramePath(const char* name) {
  fs::create_directories(TV_FRAMES_DIR);
  return QString::fromStdString(std::string(TV_FRAMES_DIR) + "/" + name);
}

TEST(EditorBrushWindow, ATreeStrokeAndARoadOnTheSampleSurviveSavingAndReopening) {
  const fs::path folder = fs::temp_directory_path() / "tv_editor_brush_trees";
  TGameEdit form(window_test::Environment(folder));
  std::vector<std::string> errors;
  form.ShowError = [&](const QString& text) { errors.push_back(text.toStdString()); };
  form.AskQuestion = [] { return TAskAnswer::Yes; };
  ASSERT_TRUE(form.FormCreate());
  form.show();
  // Scene may still be null while the window starts up, so the wait tests the pointer before
  // asking it for a map. Everything below dereferences Scene, hence the ASSERT.
  ASSERT_TRUE(window_test::WaitFor([&] { return form.Scene && form.Scene->HasMap(); })) << form.RenderError;
  QTest::qWait(300);
  EXPECT_TRUE(form.window()->grab().save(FramePath("editor_brush_trees_before.png")));

  // This is a reference into the scene, so the counts and cells read after each brush call are the
  // edited ones.
  TMapState& map = form.Scene->Map();
  const int32_t n = form.Scene->MapSize(), cx = n / 2, cz = n / 2;
  const int32_t before = map.MapTreeCount;
  form.BrushForce = 100;
  ASSERT_TRUE(form.MouseHooks.Brush_Trees && form.MouseHooks.Brush_Road);
  form.MouseHooks.Brush_Trees(cx, cz, 10, 4);
  EXPECT_TRUE(form.Modified);
  int32_t oaks = 0;
  // Trees are numbered from 1, so the loop includes MapTreeCount itself and leaves entry 0 alone.
  for (int32_t t = 1; t <= map.MapTreeCount; ++t)
    oaks += map.MapTrees[size_t(t)].Carried0 == 1 && map.MapTrees[size_t(t)].Kind == 4;
  EXPECT_GT(oaks, 0);
  EXPECT_NE(map.MapTreeCount, before);
  // The road runs from z = cz + 20 to cz + 24 while x goes from cx - 40 to cx + 40, so its
  // midpoint is (cx, cz + 22), the cell checked next. TexRoad counts from 1 and the weights from
  // 0. The expected weight of 100 equals the BrushForce set above.
  form.MouseHooks.Brush_Road(cx - 40, cz + 20, cx + 40, cz + 24, 3);
  EXPECT_EQ(+map.MapCells(cx, cz + 22).TextureWeights[TexRoad - 1], 100);
  form.Redraw(0);
  QTest::qWait(300);
  EXPECT_TRUE(form.window()->grab().save(FramePath("editor_brush_trees_after.png")));

  const std::string saved = form.Environment.UserFolder + "Brushed.Zvl";
  form.SaveFileDialog = [&](const std::string&, const std::string&) { return saved; };
  ASSERT_TRUE(form.MiSaveClick(1)) << (errors.empty() ? "" : errors[0]);
  // The edited state is copied before LoadMap, because the scene holds the reopened scenario
  // afterwards and there would be nothing left to compare with.
  const auto written = std::make_unique<TMapState>(map);
  ASSERT_TRUE(form.LoadMap(saved)) << (errors.empty() ? "" : errors[0]);
  const TMapState& reopened = form.Scene->Map();
  // Equal counts are asserted before the loop, since comparing tree by tree means nothing if the
  // tables differ in length.
  ASSERT_EQ(reopened.MapTreeCount, written->MapTreeCount);
  for (int32_t t = 1; t <= written->MapTreeCount; ++t)
    EXPECT_EQ(std::memcmp(&reopened.MapTrees[size_t(t)], &written->MapTrees[size_t(t)], sizeof(TMapTree)), 0)
        << t;
  // The compared area encloses the whole road with a margin of 5 cells in x and 6 beyond its far
  // end in z, as well as the centre of the tree stroke.
  for (int32_t x = cx - 45; x <= cx + 45; ++x)
    for (int32_t z = cz - 15; z <= cz + 30; ++z) {
      EXPECT_EQ(+reopened.MapCells(x, z).Height, +written->MapCells(x, z).Height) << x << "," << z;
      EXPECT_EQ(
          std::memcmp(reopened.MapCells(x, z).TextureWeights, written->MapCells(x, z).TextureWeights, 16), 0)
          << x << "," << z;
    }
  // The message is evaluated only when the check fails, which is when errors has a first entry.
  EXPECT_TRUE(errors.empty()) << errors[0];
}

}  // namespace
