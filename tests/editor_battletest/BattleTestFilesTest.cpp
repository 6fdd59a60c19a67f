/*
 * Checks saving and loading of battle test set-ups in both file forms. A layout holds only the
 * cell maps, and its units are built again through the maker callback; a dump holds the whole
 * set-up, and its units are checked and the unit map is rebuilt from them. The fixture gives each
 * test its own directory, unit types and cleared set-up, and counts in Made how often the maker
 * was called. The tests cover what each form keeps, which units are left out and reported, and
 * which files are refused with the set-up unchanged.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleField.h"
#include "editor/AIBattle_Test/BattleTestFiles.h"
#include "tests/campaign/UnitRulesTestSupport.h"

namespace {

// In English: "Incorrect unit in the layout: " and "Data file of an old structure." Units follow
// the first text as A2.U3, meaning side 2, unit 3.
constexpr const char kBadUnits[] = "Некорректный юнит в расстановке: ";
constexpr const char kOldStructure[] = "Файл данных старой структуры.";

class BattleTestFilesTest : public ::testing::Test, protected TUnitRulesFixture {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/battletest_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    Dir = pattern;
    Knight = AddType();
    Archer = AddType(8, 3);
    Sword = AddItem(TItemType::Sword);
    Setup = NewSetup();
  }
  void TearDown() override { std::system(("rm -rf '" + Dir + "'").c_str()); }

  static std::unique_ptr<TBattleTestSetup> NewSetup() {
    auto setup = std::make_unique<TBattleTestSetup>();
    BattleTest_Clear(*setup);
    return setup;
  }
  std::string Path(const std::string& name) const { return Dir + "/" + name; }
  std::vector<uint8_t> Bytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void Write(const std::string& name, const void* data, size_t size) const {
    std::ofstream(Path(name), std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
  }

  // The unit maker stands in for the window's: it records what it was asked for.
  TBattleTestMakeUnit Maker() {
    // The callback captures this, so it can be used only while the fixture lives. The weapon goes
    // into Equipment[0], where the layout test looks for it.
    return [this](int32_t type, int32_t level, int32_t weapon) {
      TUnit unit;
      std::memset(&unit, 0, sizeof unit);
      unit.TypeIndex = type;
      unit.Name = Type(type).Name;
      unit.Level = level;
      unit.Equipment[0] = weapon;
      unit.Health = 10;
      ++Made;
      return unit;
    };
  }
  TBattleTestLoad Load(const std::string& name, TBattleTestSetup& setup) {
    return BattleTest_LoadFile(setup, Path(name), UnitRules, Maker());
  }
  // A dumped unit: side's slot n (1-based) of the type on cell (x, y).
  void PutUnit(TBattleTestSetup& setup, int32_t side, int32_t n, int32_t type, int32_t x, int32_t y,
               const char* name) {
    TBattleArmy& army = BattleTest_Side(setup, side);
    TUnit& unit = army.Units[n - 1];
    std::memset(&unit, 0, sizeof unit);
    unit.TypeIndex = type;
    unit.Name.Set(name);
    // FormationColumn takes x, which may be negative, and FormationRow takes y, counted from 1.
    // The collision messages print them as R and C, so the cell (-2, 3) reads R-2.C3.
    unit.FormationColumn = x;
    unit.FormationRow = y;
    unit.Strength = 999;  // recomputed on loading
    // The count is only raised, so refilling a lower slot does not shorten the side. Fill the
    // slots without gaps, because a skipped slot would be counted as a unit.
    if (army.LiveCount < n) army.LiveCount = n;
  }
  // Two units a side, standing apart.
  std::unique_ptr<TBattleTestSetup> DumpFixture() {
    // Side 1 stands on negative x and side 2 on positive x. Only the units are filled in; the cell
    // maps stay empty, so whatever they hold after a load came from the units.
    auto setup = NewSetup();
    PutUnit(*setup, 1, 1, Knight, -1, 2, "Alfa");
    PutUnit(*setup, 1, 2, Archer, -2, 3, "Bravo");
    PutUnit(*setup, 2, 1, Knight, 1, 2, "Charlie");
    PutUnit(*setup, 2, 2, Archer, 3, 3, "Delta");
    return setup;
  }
  std::string SaveDump(const TBattleTestSetup& setup, const std::string& name = "d.Bgd") {
    std::string message;
    EXPECT_TRUE(BattleTest_SaveFile(setup, Path(name), message)) << message;
    return name;
  }

  std::string Dir;
  int32_t Knight = 0, Archer = 0, Sword = 0;
  int32_t Made = 0;
  std::unique_ptr<TBattleTestSetup> Setup;
};

TEST_F(BattleTestFilesTest, TheExtensionChoosesTheForm) {
  // Upper and lower case are equal, and only the last extension counts: a.b.bsd is a layout while
  // t.bsd.bak below is a dump.
  for (const char* name : {"t.BsD", "t.bsd", "dir.x/T.BSD", "a.b.bsd"})
    EXPECT_EQ(BattleTestFile_Form(name), TBattleTestForm::Layout) << name;
  // Everything else is a dump, including a name without an extension. The byte 0xF3 is the letter
  // s with its top bit set and must not pass for it. The literal is split there because d is a hex
  // digit and would join the escape.
  for (const char* name : {"t.Bgd", "t.bgd", "t", "t.bsdx", "t.bs", "t.", "t.bsd.bak",
                           "t.b\xF3"
                           "d"})
    EXPECT_EQ(BattleTestFile_Form(name), TBattleTestForm::Dump) << name;
}

TEST_F(BattleTestFilesTest, RenumberingClosesGapsInTheOrderOfTheOldNumbers) {
  TCellMap map{};
  // Each side is numbered by the size of its old numbers, and equal ones by their place in the
  // map. Side 1 has 2, 5, 5, 9 and gets 1, 2, 3, 4; side 2 has -3, -3, -7 and gets -1, -2, -3, so
  // the -7 at place 20 comes last although it stands first.
  map[0] = 2, map[7] = 5, map[9] = 5, map[20] = -7, map[30] = -3, map[31] = -3, map[41] = 9;
  BattleTest_RenumberCells(map);
  TCellMap expected{};
  expected[0] = 1, expected[7] = 2, expected[9] = 3, expected[20] = -3, expected[30] = -1, expected[31] = -2,
  expected[41] = 4;
  EXPECT_EQ(map, expected);
  // Equal numbers below the others part too: two cells never name one unit.
  map = {};
  map[2] = -1, map[5] = -1, map[6] = 1, map[8] = 1, map[10] = 1;
  BattleTest_RenumberCells(map);
  expected = {};
  expected[2] = -1, expected[5] = -2, expected[6] = 1, expected[8] = 2, expected[10] = 3;
  EXPECT_EQ(map, expected);
  map = {};
  // The ends of the range: INT32_MIN has no positive counterpart in 32 bits, so ordering by size
  // cannot rest on negating it. Each value is alone on its side and becomes number 1 there.
  map[3] = INT32_MIN, map[4] = INT32_MAX;
  BattleTest_RenumberCells(map);
  EXPECT_EQ(map[3], -1);
  EXPECT_EQ(map[4], 1);
}

TEST_F(BattleTestFilesTest, LayoutKeepsTheMapsAndBuildsTheUnitsAgain) {
  // Side 1 numbered 2, 5, 5 in map order, side 2 one unit numbered 4; one off-field entry.
  auto& s = *Setup;
  // One unit in a layout is the same cell in four parallel maps, so all four are set together.
  auto put = [&](int32_t x, int32_t y, int32_t unit, int32_t type, int32_t level, int32_t weapon) {
    const TCell c = Cell_Make(x, y);
    CellMap_Set(s.CellUnit, c, unit);
    CellMap_Set(s.CellType, c, type);
    CellMap_Set(s.CellLevel, c, level);
    CellMap_Set(s.CellWeapon, c, weapon);
  };
  put(-3, 2, 2, Archer, 3, 7);
  put(-2, 4, 5, Knight, 0, 1);
  put(-1, 1, 5, Knight, 7, -1);
  put(2, 3, -4, Archer, 1, 8);
  put(3, 6, 1, Knight, 0, 0);  // off the field: no unit, no gap
  s.Side1.LiveCount = 9;       // not part of the file
  std::string message;
  ASSERT_TRUE(BattleTest_SaveFile(s, Path("t.BsD"), message));
  const std::vector<uint8_t> bytes = Bytes("t.BsD");
  ASSERT_EQ(bytes.size(), size_t(BattleTestLayoutBytes));
  // The file is the first BattleTestLayoutBytes of the set-up as they lie in memory. Moving or
  // resizing a member in that part changes the file format.
  EXPECT_EQ(std::memcmp(bytes.data(), &s, bytes.size()), 0);

  auto loaded = NewSetup();
  const TBattleTestLoad result = Load("t.BsD", *loaded);
  EXPECT_TRUE(result.Taken);
  // A layout brings no AI settings to keep, unlike the dump in the next test.
  EXPECT_FALSE(result.KeepDumpAI);
  EXPECT_EQ(result.Message, "");
  // Four of the five entries stand on the field; the maker is not asked for the one at (3, 6).
  EXPECT_EQ(Made, 4);
  EXPECT_EQ(CellMap_Get(loaded->CellUnit, Cell_Make(-3, 2)), 1);
  EXPECT_EQ(CellMap_Get(loaded->CellUnit, Cell_Make(-2, 4)), 2);
  EXPECT_EQ(CellMap_Get(loaded->CellUnit, Cell_Make(-1, 1)), 3);
  EXPECT_EQ(CellMap_Get(loaded->CellUnit, Cell_Make(2, 3)), -1);
  EXPECT_EQ(CellMap_Get(loaded->CellUnit, Cell_Make(3, 6)), 0);
  // The three counts of a side must agree after a load. The 9 put into LiveCount before saving
  // must not come back.
  for (const TBattleArmy* army : {&loaded->Side1, &loaded->Side2}) {
    EXPECT_EQ(army->StartCount, army->LiveCount);
    EXPECT_EQ(army->UnitCount, army->LiveCount);
  }
  ASSERT_EQ(loaded->Side1.LiveCount, 3);
  ASSERT_EQ(loaded->Side2.LiveCount, 1);
  // The unit at (-1, 1) shared number 5 with the one at (-2, 4) and comes later in the map, so it
  // becomes the third.
  const TUnit& third = loaded->Side1.Units[2];
  EXPECT_EQ(third.TypeIndex, Knight);
  EXPECT_EQ(third.Level, 7);
  EXPECT_EQ(third.Equipment[0], -1);
  EXPECT_EQ(third.FormationColumn, -1);
  EXPECT_EQ(third.FormationRow, 1);
  EXPECT_EQ(loaded->Side2.Units[0].Equipment[0], 8);
  // Both sides have a unit here. The layout test near the end has an empty side 2 and must not
  // start.
  EXPECT_TRUE(BattleTest_CanStart(*loaded));
}

TEST_F(BattleTestFilesTest, DumpIsWrittenWholeAndItsUnitsComeBackChecked) {
  auto dump = DumpFixture();
  CellMap_Set(dump->CellUnit, Cell_Make(0, 1), 7);  // stale entries go: the map follows the units
  CellMap_Set(dump->CellWeapon, Cell_Make(-1, 2), 5);
  dump->Side2.AIControlled = 3;
  // The second name has no extension and must be saved and loaded as a dump too.
  for (const std::string name : {"t.Bgd", "t"}) {
    SaveDump(*dump, name);
    const std::vector<uint8_t> bytes = Bytes(name);
    ASSERT_EQ(bytes.size(), size_t(BattleTestSetupBytes)) << name;
    EXPECT_EQ(std::memcmp(bytes.data(), dump.get(), bytes.size()), 0) << name;

    auto loaded = NewSetup();
    const TBattleTestLoad result = Load(name, *loaded);
    EXPECT_TRUE(result.Taken) << name;
    EXPECT_TRUE(result.KeepDumpAI) << name;
    EXPECT_EQ(result.Message, "") << name;
    // A dump contains its units, so the maker is never called.
    EXPECT_EQ(Made, 0);
    EXPECT_EQ(CellMap_Get(loaded->CellUnit, Cell_Make(-1, 2)), 1);
    EXPECT_EQ(CellMap_Get(loaded->CellUnit, Cell_Make(-2, 3)), 2);
    EXPECT_EQ(CellMap_Get(loaded->CellUnit, Cell_Make(1, 2)), -1);
    EXPECT_EQ(CellMap_Get(loaded->CellUnit, Cell_Make(3, 3)), -2);
    EXPECT_EQ(CellMap_Get(loaded->CellUnit, Cell_Make(0, 1)), 0);
    // The dump's type map was never filled, so this value was taken from the unit itself. The
    // weapon map, in contrast, keeps the 5 from the file.
    EXPECT_EQ(CellMap_Get(loaded->CellType, Cell_Make(-2, 3)), Archer);
    EXPECT_EQ(CellMap_Get(loaded->CellWeapon, Cell_Make(-1, 2)), 5);
    EXPECT_EQ(loaded->Side2.AIControlled, 3);
    EXPECT_EQ(loaded->Side1.Units[0].Strength, 0);  // recomputed: no hit points
    EXPECT_EQ(loaded->Side2.StartCount, 2);
    EXPECT_EQ(loaded->Side2.UnitCount, 2);
  }
}

TEST_F(BattleTestFilesTest, BadAndCollidingDumpUnitsAreReported) {
  struct TCase {
    const char* Name;
    std::function<void(TBattleTestSetup&)> Change;
    std::string Message;
    int32_t Side1, Side2;
  };
  // Side1 and Side2 are the live counts expected after loading. Bad units are taken off the count,
  // while colliding units stay and are only reported.
  const std::vector<TCase> cases = {
      {"empty name", [&](TBattleTestSetup& s) { PutUnit(s, 2, 3, Knight, 2, 2, ""); },
       std::string(kBadUnits) + "A2.U3", 2, 2},
      {"collision on the upper half",
       [&](TBattleTestSetup& s) {
         // The message names two units for one cell. At x 2 the side 1 unit comes first and the
         // side 2 unit second; at x -2 in the next case the sides change places. Two units of the
         // same side are named with the higher number first, as Golf and Charlie are further down.
         s.Side1.Units[0].FormationColumn = 2, s.Side1.Units[0].FormationRow = 3;
         PutUnit(s, 2, 3, Archer, 1, 4, "Echo");
         PutUnit(s, 2, 4, Knight, 2, 3, "Foxtrot");
       },
       "Совпадение позиций юнитов: Alfa A1.U1 -> Foxtrot A2.U4 (R2.C3)", 2, 4},
      {"collision on the lower half", [&](TBattleTestSetup& s) { PutUnit(s, 2, 3, Archer, -2, 3, "Echo"); },
       "Совпадение позиций юнитов: Echo A2.U3 -> Bravo A1.U2 (R-2.C3)", 2, 3},
      {"bad units and a collision in one message, bad units left out",
       [&](TBattleTestSetup& s) {
         // Three kinds of bad unit: an unknown type, an unknown item and a cell off the field.
         // They leave side 1 with one unit and side 2 with U1, U2 and U4, of which the last
         // collides with the first.
         s.Side1.Units[0].TypeIndex = 999;
         PutUnit(s, 2, 3, Archer, 1, 3, "Echo");
         s.Side2.Units[2].Equipment[4] = 9999;
         PutUnit(s, 2, 4, Archer, 1, 2, "Golf");
         PutUnit(s, 2, 5, Knight, 2, 6, "Hotel");  // off the field's shape
       },
       std::string(kBadUnits) +
           "A1.U1, A2.U3, A2.U5\nСовпадение позиций юнитов: Golf A2.U4 -> Charlie A2.U1 (R1.C2)",
       1, 3},
      {"unloaded spell, named character",
       [&](TBattleTestSetup& s) {
         s.Side1.Units[1].SpellBook[2].Spell = 1;
         // Type -2 is accepted once its entry in the rules has a name. Type -3 is given none, so
         // the unit Nobody is reported.
         Type(-2).Name.Set("Hero");
         PutUnit(s, 2, 3, -2, 2, 4, "Hero");
         PutUnit(s, 2, 4, -3, 2, 5, "Nobody");
       },
       std::string(kBadUnits) + "A1.U2, A2.U4", 1, 3},
      // Counters the battle goes on from: at their limits they would wrap during the battle.
      {"stun and moves at the edge of their range",
       [&](TBattleTestSetup& s) {
         s.Side1.Units[0].StunLevel = std::numeric_limits<int32_t>::min();
         s.Side1.Units[1].StunLevel = std::numeric_limits<int32_t>::max();
         s.Side2.Units[0].MovesMade = std::numeric_limits<int32_t>::max();
         s.Side2.Units[1].MovesMade = -1;
         // A stun of 3 is accepted in the next case, so it is the -1 moves that make this unit
         // bad.
         s.Side2.Units[1].StunLevel = 3;
       },
       std::string(kBadUnits) + "A1.U1, A1.U2, A2.U1, A2.U2", 0, 0},
      {"stun and moves a battle can reach",
       [&](TBattleTestSetup& s) {
         s.Side1.Units[0].StunLevel = 3;
         s.Side2.Units[1].MovesMade = 2;
       },
       "", 2, 2},
  };
  for (const TCase& c : cases) {
    // A fresh dump for each case, so the changes do not add up.
    auto dump = DumpFixture();
    c.Change(*dump);
    SaveDump(*dump);
    auto loaded = NewSetup();
    const TBattleTestLoad result = Load("d.Bgd", *loaded);
    // Bad or colliding units do not refuse the file; the set-up is still taken, with a message.
    EXPECT_TRUE(result.Taken) << c.Name;
    EXPECT_EQ(result.Message, c.Message) << c.Name;
    EXPECT_EQ(loaded->Side1.LiveCount, c.Side1) << c.Name;
    EXPECT_EQ(loaded->Side2.LiveCount, c.Side2) << c.Name;
    EXPECT_EQ(loaded->Side2.UnitCount, c.Side2) << c.Name;
    // The rules are shared by all the cases, so the name given to type -2 must be removed before
    // the next one.
    Type(-2).Name.Set("");
  }
  // Left out means gone: the kept units close up and the map names them by their new numbers.
  auto dump = DumpFixture();
  // An empty name makes Alfa a bad unit. Bravo moves from slot 2 to slot 1, its old slot is
  // cleared and its cell now says 1.
  dump->Side1.Units[0].Name.Set("");
  SaveDump(*dump);
  auto loaded = NewSetup();
  Load("d.Bgd", *loaded);
  EXPECT_EQ(loaded->Side1.Units[0].Name.Get(), "Bravo");
  EXPECT_EQ(loaded->Side1.Units[1].TypeIndex, 0);
  EXPECT_EQ(CellMap_Get(loaded->CellUnit, Cell_Make(-2, 3)), 1);
  EXPECT_EQ(CellMap_Get(loaded->CellUnit, Cell_Make(-1, 2)), 0);
}

TEST_F(BattleTestFilesTest, HostileFilesLeaveTheSetupAsItWas) {
  // The set-up in the window before each load.
  auto before = DumpFixture();
  // Gives the unit map some content too, so that a load which cleared it would be noticed.
  CellMap_Set(before->CellUnit, Cell_Make(-1, 2), 1);
  auto base = DumpFixture();
  std::vector<uint8_t> dump(reinterpret_cast<const uint8_t*>(base.get()),
                            reinterpret_cast<const uint8_t*>(base.get()) + BattleTestSetupBytes);
  // Copies the valid dump and changes it through the set-up's own type, so each case differs from
  // a good file only in the named field.
  auto changed = [&](auto change) {
    std::vector<uint8_t> bytes = dump;
    change(*reinterpret_cast<TBattleTestSetup*>(bytes.data()));
    return bytes;
  };
  std::vector<uint8_t> random(BattleTestSetupBytes);
  uint32_t seed = 12345;
  // A fixed seed gives the same bytes on every run. The arithmetic is unsigned and wraps by
  // definition, and the top byte of each step is used.
  for (uint8_t& b : random) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  std::vector<uint8_t> layoutTooMany(BattleTestLayoutBytes, 0);
  // Numbers every cell for side 1, far more units than a side can hold. The type map follows
  // directly after the unit map in the file, so the next loop starts at CellMapSize.
  for (int32_t i = 0; i < CellMapSize; ++i) reinterpret_cast<int32_t*>(layoutTooMany.data())[i] = i + 1;
  for (int32_t i = 0; i < CellMapSize; ++i)
    reinterpret_cast<int32_t*>(layoutTooMany.data())[CellMapSize + i] = Knight;

  struct TCase {
    const char* Name;
    std::string File;
    std::vector<uint8_t> Bytes;
    std::string Message;  // empty: any
  };
  const std::vector<TCase> cases = {
      {"short dump", "h.Bgd", std::vector<uint8_t>(dump.begin(), dump.end() - 1), ""},
      {"long dump", "h.Bgd",
       [&] {
         auto b = dump;
         b.push_back(0);
         return b;
       }(),
       ""},
      {"short layout", "h.bsd", std::vector<uint8_t>(100, 1), ""},
      {"empty file", "h.bsd", {}, ""},
      {"damaged packed file",
       "h.Bgd",
       {'T', 'v', 'p', 'f', 1, 0, 5, 0, 0x70, 0xCD, 0, 0, 9, 0, 0, 0, 1, 2},
       ""},
      {"sixteen units", "h.Bgd", changed([](TBattleTestSetup& s) { s.Side1.LiveCount = 16; }), kOldStructure},
      {"negative count", "h.Bgd", changed([](TBattleTestSetup& s) { s.Side2.LiveCount = -1; }),
       kOldStructure},
      {"row 9", "h.Bgd", changed([](TBattleTestSetup& s) { s.Side2.Units[1].FormationColumn = 9; }),
       kOldStructure},
      {"column 0", "h.Bgd", changed([](TBattleTestSetup& s) { s.Side1.Units[0].FormationRow = 0; }),
       kOldStructure},
      {"side's start health past every unit's", "h.Bgd",
       changed([](TBattleTestSetup& s) { s.Side2.StartHealth = std::numeric_limits<int32_t>::max(); }),
       kOldStructure},
      {"negative start health", "h.Bgd", changed([](TBattleTestSetup& s) { s.Side1.StartHealth = -5; }),
       kOldStructure},
      {"random dump", "h.Bgd", random, ""},
      {"sixteen units in a layout", "h.bsd", layoutTooMany, ""},
  };
  for (const TCase& c : cases) {
    auto setup = NewSetup();
    *setup = *before;
    Write(c.File, c.Bytes.data(), c.Bytes.size());
    const TBattleTestLoad result = Load(c.File, *setup);
    EXPECT_FALSE(result.Taken) << c.Name;
    EXPECT_FALSE(result.KeepDumpAI) << c.Name;
    // A refused file must say something, whereas the missing file at the end gives an empty
    // message.
    EXPECT_FALSE(result.Message.empty()) << c.Name;
    if (!c.Message.empty()) {
      EXPECT_EQ(result.Message, c.Message) << c.Name;
    }
    // Compares the whole set-up, so a load that fails halfway must not have written any of it.
    EXPECT_EQ(std::memcmp(setup.get(), before.get(), sizeof *before), 0) << c.Name;
  }
  // The overfull layout has to be refused before the first unit is made.
  EXPECT_EQ(Made, 0);

  // A missing file: nothing happens at all.
  const TBattleTestLoad missing = Load("none.bsd", *Setup);
  EXPECT_FALSE(missing.Taken);
  EXPECT_EQ(missing.Message, "");
}

TEST_F(BattleTestFilesTest, LayoutUnitsOfUnloadedTypesOrLevelsAreLeftOut) {
  auto& s = *Setup;
  CellMap_Set(s.CellUnit, Cell_Make(-1, 1), 1);
  CellMap_Set(s.CellType, Cell_Make(-1, 1), 999);
  CellMap_Set(s.CellUnit, Cell_Make(-1, 2), 2);
  CellMap_Set(s.CellType, Cell_Make(-1, 2), Knight);
  CellMap_Set(s.CellUnit, Cell_Make(1, 2), -1);
  CellMap_Set(s.CellType, Cell_Make(1, 2), Knight);
  // Level 7 loads in the layout test above, so 8 is the first level past the end. The type here is
  // valid, which leaves the level as the only reason to report A2.U1.
  CellMap_Set(s.CellLevel, Cell_Make(1, 2), 8);
  std::string message;
  ASSERT_TRUE(BattleTest_SaveFile(s, Path("u.bsd"), message));
  auto loaded = NewSetup();
  const TBattleTestLoad result = Load("u.bsd", *loaded);
  EXPECT_TRUE(result.Taken);
  EXPECT_EQ(result.Message, std::string(kBadUnits) + "A1.U1, A2.U1");
  EXPECT_EQ(loaded->Side1.LiveCount, 1);
  EXPECT_EQ(loaded->Side2.LiveCount, 0);
  // The Knight was number 2 and becomes 1 once the unit of type 999 is gone. The cell of the
  // dropped unit loses its type as well.
  EXPECT_EQ(CellMap_Get(loaded->CellUnit, Cell_Make(-1, 2)), 1);
  EXPECT_EQ(CellMap_Get(loaded->CellType, Cell_Make(-1, 1)), 0);
  EXPECT_FALSE(BattleTest_CanStart(*loaded));
}

TEST_F(BattleTestFilesTest, SavingReplacesALongerFileWhole) {
  // Starts with a file longer than either form. Anything left of it after saving would change the
  // size or show as 0xAB.
  const std::vector<uint8_t> old(BattleTestSetupBytes + 500, 0xAB);
  Write("o.bsd", old.data(), old.size());
  std::string message;
  ASSERT_TRUE(BattleTest_SaveFile(*Setup, Path("o.bsd"), message));
  // The cleared set-up saves as nothing but zeros, exactly as long as a layout.
  EXPECT_EQ(Bytes("o.bsd"), std::vector<uint8_t>(BattleTestLayoutBytes, 0));
  // No file can be created under /proc, so saving fails, and the message, "File not written" in
  // English, names the full path.
  EXPECT_FALSE(BattleTest_SaveFile(*Setup, "/proc/none/x.Bgd", message));
  EXPECT_EQ(message, "Файл не записан: /proc/none/x.Bgd");
  EXPECT_EQ(BattleTest_Texts(true).OldStructure, "The data file is of an old structure.");
}

}  // namespace
