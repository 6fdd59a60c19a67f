// The terrain tools under the main window's mouse, under Xvfb on the sample scenario: a building
// placed, moved, turned, scaled and another deleted by pointer events on the view, the grid's
// item marks following each step, the caption of the item under the pointer, and the tables
// surviving a save and a reopen. Frames of each step go to
// build/test-frames/editor_placing_*.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "editor/RavOzav/EditorMain.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "engine/Tv6_System/ErrorText.h"
#include "landscape/TerrainGrid.h"
#include "platform/System/CodePage.h"
#include "tests/editor/EditorWindowHelpers.h"

namespace fs = std::filesystem;

namespace {

using window_test::Environment;
using window_test::WaitFor;

// held: the buttons down during a move; a press holds its own button.
void Send(TGameEdit& form, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton,
          Qt::MouseButtons held = Qt::NoButton) {
  if (type == QEvent::MouseButtonPress) held = button;
  QMouseEvent e(type, QPointF(at), form.Panel3D->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(form.Panel3D, &e);
}

void Wheel(TGameEdit& form, QPoint at, int delta, Qt::MouseButtons held) {
  QWheelEvent e(QPointF(at), form.Panel3D->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), held,
                Qt::NoModifier, Qt::NoScrollPhase, false);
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

TEST(EditorPlacing, PlaceMoveTurnScaleDeleteByMouseThenSaveAndReopen) {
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

  // Placing: the building page (chosen from the Edit menu) shows a preview that follows the
  // pointer; a click makes it real.
  form.MiHills->trigger();
  EXPECT_EQ(form.PaletteKind, 2);
  EXPECT_TRUE(form.sbUpDown->isChecked());
  form.MiStructur->trigger();
  EXPECT_EQ(form.PaletteKind, 4);
  EXPECT_TRUE(form.sbBuildings->isChecked());
  EXPECT_FALSE(form.sbUpDown->isChecked());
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

  // Moving (unlocked from the Edit menu): the right button takes the building under the pointer,
  // the left one sets it down.
  form.MiMove->trigger();
  ASSERT_TRUE(form.Tools.MoveMode);
  EXPECT_TRUE(form.MiMove->isChecked());
  EXPECT_FALSE(form.sbMoveObject->isChecked());
  const QPoint grab = FindItem(form, placed);
  ASSERT_GE(grab.x(), 0) << "the placed building not found under the pointer";
  const int32_t gx = form.CursorX, gz = form.CursorZ;
  Click(form, grab, Qt::RightButton);
  ASSERT_EQ(form.Tools.MoveItemKind, ItemBuilding);
  ASSERT_EQ(form.Tools.MoveItemIndex, placed);
  const TMapBuilding before = map.MapBuildings[placed];
  Send(form, QEvent::MouseMove, b);
  const int32_t bx = form.CursorX, bz = form.CursorZ;
  // Turning: the right button held while the pointer goes round below the building; scaling:
  // three wheel notches up while it is held. The left button then sets it down where it was.
  Send(form, QEvent::MouseButtonPress, b, Qt::RightButton);
  ASSERT_TRUE(form.Tools.RightHeld);
  const QPoint round(b.x() + 40, b.y() + 70);
  Send(form, QEvent::MouseMove, QPoint(b.x() + 40, b.y()), Qt::NoButton, Qt::RightButton);
  Send(form, QEvent::MouseMove, round, Qt::NoButton, Qt::RightButton);
  const float turned = form.TerrainTools.Preview.Angle;
  for (int notch = 0; notch < 3; ++notch) Wheel(form, round, 120, Qt::RightButton);
  const float defScale = form.TerrainTools.View.Scene->DefBuildingScale;
  EXPECT_NEAR(form.TerrainTools.Preview.Scale, before.Scale * defScale + 0.03f, 1e-5f);
  WriteFrame(form, "turned");
  Send(form, QEvent::MouseButtonRelease, round, Qt::RightButton);
  EXPECT_FALSE(form.Tools.RightHeld);
  Send(form, QEvent::MouseButtonPress, b, Qt::LeftButton);
  Send(form, QEvent::MouseButtonRelease, b, Qt::LeftButton);
  EXPECT_EQ(form.Tools.MoveItemIndex, 0);
  const TMapBuilding moved = map.MapBuildings[placed];
  EXPECT_NEAR(moved.X - before.X, float(bx - gx), 2.0f);
  EXPECT_NEAR(moved.Z - before.Z, float(bz - gz), 2.0f);
  EXPECT_GT(std::hypot(moved.X - before.X, moved.Z - before.Z), 3.0f);
  EXPECT_EQ(+moved.Angle, turned);
  EXPECT_GT(std::abs(moved.Angle - before.Angle), 0.3f) << "the drag round the building turned it";
  EXPECT_NEAR(moved.Scale, before.Scale + 0.03f / defScale, 1e-4f);
  EXPECT_EQ(CentreMark(map, moved), placed);
  EXPECT_EQ(CentreMark(map, before), 0);
  WriteFrame(form, "moved");

  // In select mode the pointer over building 1 shows its name.
  form.MenuBuildingClick(1);  // brings it into view
  form.Redraw(1);
  QTest::qWait(150);
  const TMapBuilding first = map.MapBuildings[1];
  ASSERT_EQ(form.ToolMode, ToolSelect);
  ASSERT_GE(FindItem(form, 1).x(), 0) << "building 1 not found under the pointer";
  EXPECT_FALSE(form.ViewHint.isEmpty());
  EXPECT_EQ(form.ViewHint, QString::fromStdU16String(Narrow_ToWide(map.BuildingTexts[1].Name)));
  WriteFrame(form, "caption");

  // Deleting building 1 by a click on it: the later buildings' grid marks move down with them.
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
  // The reader keeps a building's turn in whole degrees.
  const double degrees = std::fmod(std::nearbyint(moved.Angle * 180 / std::numbers::pi), 360);
  EXPECT_NEAR(back.Angle, degrees * std::numbers::pi / 180, 1e-5);
  EXPECT_EQ(+back.Scale, +moved.Scale);
  EXPECT_EQ(+back.UID, +moved.UID);
  EXPECT_EQ(CentreMark(reopened, back), buildings);
  EXPECT_TRUE(errors.empty()) << errors.front();
  form.Modified = false;  // no save question on closing
  form.close();
}

}  // namespace
