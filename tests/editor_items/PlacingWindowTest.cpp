// The terrain tools under the main window's mouse, under Xvfb on the sample scenario: a building
// placed, moved and another deleted by pointer events on the view, the grid's item marks
// following each step, and the tables surviving a save and a reopen. Frames of each step go to
// build/test-frames/editor_placing_*.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "editor/RavOzav/EditorMain.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/ErrorText.h"
#include "landscape/TerrainGrid.h"
#include "tests/editor/EditorWindowHelpers.h"

namespace fs = std::filesystem;

namespace {

using window_test::Environment;
using window_test::WaitFor;

void Send(TGameEdit& form, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
  QMouseEvent e(type, QPointF(at), form.Panel3D->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(form.Panel3D, &e);
}

void Click(TGameEdit& form, QPoint at, Qt::MouseButton button) {
  Send(form, QEvent::MouseMove, at);
  Send(form, QEvent::MouseButtonPress, at, button);
  Send(form, QEvent::MouseButtonRelease, at, button);
}

void WriteFrame(TGameEdit& form, const char* name) {
  window_test::WriteFrame(form, fs::path(TV_BUILD_DIR) / "test-frames",
                          std::string("editor_placing_") + name);
}

// Where a map point shows in the view, in view pixels.
QPointF Shown(TGameEdit& form, float x, float y, float z) {
  const TMapPipe& pipe = form.Scene->Pipe;
  const TMatrix4 all =
      Matrix_Multiply(Matrix_Multiply(pipe.MapCameraMatrix, pipe.MapViewMatrix), pipe.MapProjMatrix);
  const TVec4 p = Vec4_Transform({x, y, z, 1}, all);
  return {(p.x / p.w + 1) / 2 * pipe.ViewWidth, (1 - p.y / p.w) / 2 * pipe.ViewHeight};
}

// A view point where the pointer finds the item of the picking code, as a person would look for
// it; (-1, -1) when it shows nowhere.
QPoint FindItem(TGameEdit& form, int32_t code) {
  for (int y = 10; y < form.Panel3D->height(); y += 8)
    for (int x = 10; x < form.Panel3D->width(); x += 8) {
      Send(form, QEvent::MouseMove, QPoint(x, y));
      if (form.PickId == code) return {x, y};
    }
  return {-1, -1};
}

// The item mark of the grid vertex under a building's centre.
uint16_t CentreMark(TMapState& map, const TMapBuilding& b) {
  const int32_t n = Land_MapSide(map);
  return map.MapVertices(Land_RoundToGrid(b.X, n), Land_RoundToGrid(b.Z, n)).Building;
}

TEST(EditorPlacing, PlaceMoveDeleteByMouseThenSaveAndReopen) {
  const fs::path folder = fs::current_path() / "editor_placing";
  TGameEdit form(Environment(folder));
  std::vector<std::string> errors;
  form.ShowError = [&](const QString& text) { errors.push_back(text.toStdString()); };
  form.Show_EditBuilding = [](int32_t) { return false; };
  ASSERT_TRUE(form.FormCreate());
  form.show();
  ASSERT_TRUE(WaitFor([&] { return form.Scene && form.Scene->HasMap() && form.ViewReady; }))
      << form.RenderError;
  TMapState& map = form.Scene->Map();
  const int32_t buildings = map.MapBuildingCount;
  ASSERT_GT(buildings, 1);
  const TMapBuilding second = map.MapBuildings[2];
  const QPoint a(form.Panel3D->width() / 2 - 60, form.Panel3D->height() / 2 + 40);
  const QPoint b(a.x() + 140, a.y() - 50);

  // Placing: the building page shows a preview that follows the pointer; a click makes it real.
  form.sbSelectClick(ToolBuilding);
  ASSERT_FALSE(form.TerrainTools.Preview.Meshes.empty());
  Send(form, QEvent::MouseMove, a);
  ASSERT_TRUE(form.GroundHit);
  const int32_t ax = form.CursorX, az = form.CursorZ;
  EXPECT_NEAR(form.TerrainTools.Preview.Pos.x, float(ax), 1.0f);
  WriteFrame(form, "preview");
  Click(form, a, Qt::LeftButton);
  ASSERT_EQ(map.MapBuildingCount, buildings + 1);
  const int32_t placed = map.MapBuildingCount;
  EXPECT_NEAR(map.MapBuildings[placed].X, float(ax), 1.0f);
  EXPECT_NEAR(map.MapBuildings[placed].Z, float(az), 1.0f);
  EXPECT_GT(map.MapBuildings[placed].Category, 0);
  EXPECT_EQ(CentreMark(map, map.MapBuildings[placed]), placed);
  const auto near = [&](const TMapBuilding& item, QPoint pointer) {
    const QPointF at = Shown(form, item.X, item.Y, item.Z);
    return std::hypot(at.x() - pointer.x(), at.y() - pointer.y()) < 20;
  };
  EXPECT_TRUE(near(map.MapBuildings[placed], a)) << "the building shows where the pointer was";
  EXPECT_EQ(form.ToolMode, ToolSelect);
  EXPECT_TRUE(form.Modified);
  WriteFrame(form, "placed");

  // Moving: the right button takes the building under the pointer, the left one sets it down.
  form.Tools.MoveMode = true;
  const QPoint grab = FindItem(form, placed);
  ASSERT_GE(grab.x(), 0) << "the placed building not found under the pointer";
  const int32_t gx = form.CursorX, gz = form.CursorZ;
  Click(form, grab, Qt::RightButton);
  ASSERT_EQ(form.Tools.MoveItemKind, ItemBuilding);
  ASSERT_EQ(form.Tools.MoveItemIndex, placed);
  const TMapBuilding before = map.MapBuildings[placed];
  Send(form, QEvent::MouseMove, b);
  const int32_t bx = form.CursorX, bz = form.CursorZ;
  Click(form, b, Qt::LeftButton);
  EXPECT_EQ(form.Tools.MoveItemIndex, 0);
  const TMapBuilding moved = map.MapBuildings[placed];
  EXPECT_NEAR(moved.X - before.X, float(bx - gx), 2.0f);
  EXPECT_NEAR(moved.Z - before.Z, float(bz - gz), 2.0f);
  EXPECT_GT(std::hypot(moved.X - before.X, moved.Z - before.Z), 3.0f);
  EXPECT_EQ(CentreMark(map, moved), placed);
  EXPECT_EQ(CentreMark(map, before), 0);
  WriteFrame(form, "moved");

  // Deleting building 1 by a click on it: the later buildings' grid marks move down with them.
  form.MenuBuildingClick(1);  // brings it into view
  form.Redraw(1);
  QTest::qWait(150);
  const TMapBuilding first = map.MapBuildings[1];
  form.sbDeleteClick();
  const QPoint over = FindItem(form, 1);
  ASSERT_GE(over.x(), 0) << "building 1 not found under the pointer";
  Click(form, over, Qt::LeftButton);
  ASSERT_EQ(map.MapBuildingCount, buildings);
  EXPECT_EQ(map.MapBuildings[1], second);
  EXPECT_EQ(map.MapBuildings[placed - 1], moved);
  EXPECT_EQ(CentreMark(map, moved), placed - 1);
  EXPECT_EQ(CentreMark(map, second), 1);
  EXPECT_NE(CentreMark(map, first), 1);
  WriteFrame(form, "deleted");

  // The tables as the reader gives them back.
  const std::string path = (folder / "user" / "Placed.Zvl").string();
  ASSERT_TRUE(form.SaveMapTo(path, 0));
  ASSERT_TRUE(form.LoadMap(path)) << (errors.empty() ? Engine_ErrorText() : errors.back());
  TMapState& reopened = form.Scene->Map();
  ASSERT_EQ(reopened.MapBuildingCount, buildings);
  // The records are packed: their fields are compared by value.
  EXPECT_EQ(+reopened.MapBuildings[1].X, +second.X);
  EXPECT_EQ(+reopened.MapBuildings[1].Z, +second.Z);
  const TMapBuilding& back = reopened.MapBuildings[buildings];
  EXPECT_EQ(+back.X, +moved.X);
  EXPECT_EQ(+back.Z, +moved.Z);
  EXPECT_EQ(+back.Category, +moved.Category);
  EXPECT_EQ(+back.Model, +moved.Model);
  EXPECT_EQ(+back.UID, +moved.UID);
  EXPECT_EQ(CentreMark(reopened, back), buildings);
  EXPECT_TRUE(errors.empty()) << errors.front();
  form.Modified = false;  // no save question on closing
  form.close();
}

}  // namespace
