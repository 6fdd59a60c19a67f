// The main window's map items under Xvfb, on the sample scenario: the story menu lists its items,
// deleting takes an item out of the tables, the lists and the drawn view, and the object edit box
// changes a placement and marks the scenario modified; the preset file fills the buildings.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <numbers>

#include "editor/RavOzav/EditorMain.h"
#include "editor/RavOzav/EditorScene.h"
#include "editor/RavOzav/GameEdit.h"
#include "engine/Tv6_System/Engine.h"
#include "tests/editor/EditorWindowHelpers.h"

namespace fs = std::filesystem;

namespace {

using window_test::Environment;
using window_test::WaitFor;

int GeneratedItems(const QMenu* list, const char* prefix) {
  int n = 0;
  for (const QAction* a : list->findChildren<QAction*>())
    if (a->objectName().startsWith(prefix)) ++n;
  return n;
}

TEST(EditorItems, ListsDeletingAndTheObjectBox) {
  TGameEdit form(Environment(fs::current_path() / "editor_items"));
  std::vector<std::string> errors;
  form.ShowError = [&](const QString& text) { errors.push_back(text.toStdString()); };
  ASSERT_TRUE(form.FormCreate());
  form.show();
  ASSERT_TRUE(WaitFor([&] { return form.Scene && form.Scene->HasMap(); })) << form.RenderError;
  TMapState& map = form.Scene->Map();
  ASSERT_GT(map.MapBuildingCount, 1);
  ASSERT_GT(map.MapArmyCount, 0);
  EXPECT_FALSE(form.Modified);

  // The lists hold what the tables hold.
  EXPECT_EQ(GeneratedItems(form.MiArmyList, "MenuArmy"), map.MapArmyCount);
  EXPECT_EQ(GeneratedItems(form.MiBuildingList, "MenuBuilding"), int(BuildingMenu_Entries(map).size()));
  EXPECT_TRUE(form.MiArmyList->isEnabled());

  // Choosing an army centres the view on it before its dialog opens.
  int32_t opened = 0;
  form.Show_EditArmy = [&](int32_t index) {
    opened = index;
    EXPECT_FLOAT_EQ(form.Camera.TargetX, -map.MapArmies[size_t(index)].X);
    return false;
  };
  form.MenuArmyClick(1);
  EXPECT_EQ(opened, 1);

  // Deleting: the tables, the lists and the drawn view follow.
  const int32_t buildings = map.MapBuildingCount, armies = map.MapArmyCount;
  const TMapBuilding second = map.MapBuildings[2];
  ASSERT_TRUE(form.DeleteItem(ItemBuilding, 1));
  EXPECT_EQ(map.MapBuildingCount, buildings - 1);
  EXPECT_EQ(map.MapBuildings[1], second);
  EXPECT_EQ(GeneratedItems(form.MiBuildingList, "MenuBuilding"), int(BuildingMenu_Entries(map).size()));
  ASSERT_TRUE(form.DeleteItem(ItemArmy, 1));
  EXPECT_EQ(map.MapArmyCount, armies - 1);
  EXPECT_EQ(GeneratedItems(form.MiArmyList, "MenuArmy"), armies - 1);
  EXPECT_FALSE(form.DeleteItem(ItemArmy, armies));  // past the count now
  form.Redraw(2);
  QTest::qWait(200);
  EXPECT_FALSE(form.GrabView().isNull());

  // The object edit box: a building can only turn and scale, and a change marks the scenario.
  form.Modified = false;
  form.ShowObjectInfo(ItemBuilding, 1);
  EXPECT_TRUE(form.sGroupBoxObjectEdit->isVisible());
  EXPECT_FALSE(form.XiTrackBarX->isEnabled());
  EXPECT_FALSE(form.Modified);  // showing changes nothing
  form.XiTrackBarZ->setValue(-90);
  EXPECT_TRUE(form.Modified);
  EXPECT_FLOAT_EQ(map.MapBuildings[1].Angle, 3 * std::numbers::pi_v<float> / 2);
  form.sbZeroRotate->setEnabled(true);
  form.EditObjectChange(2);
  EXPECT_EQ(form.XiTrackBarP->value(), 100);
  EXPECT_FLOAT_EQ(map.MapBuildings[1].Scale, 1.0f);

  // Every building refilled from the project's preset file with the rules' unit names.
  form.ItemDefaults.AutoInitBuilding = true;
  form.MiAutoSetBuildingClick();
  int32_t garrisoned = 0;
  for (int32_t b = 1; b <= map.MapBuildingCount; ++b)
    if (map.MapBuildings[b].Services[1] && map.MapBuildings[b].Garrison[1].UnitType > 0) ++garrisoned;
  EXPECT_GT(garrisoned, 0);
  EXPECT_TRUE(errors.empty()) << errors.front();
  form.Modified = false;  // no save question on closing
  form.close();
}

}  // namespace
