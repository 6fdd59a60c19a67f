// The ".D3D" model file: the layout byte for byte, read and write round trips, the record chain,
// the saver writing whole files, and a table of hostile files that must load nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Tv6_Render/MeshFormat.h"
#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/ErrorText.h"
#include "platform/System/FileSystem.h"
#include "tests/support/TestSupport.h"

namespace {

// Little-endian pieces of a hand-made file.
struct TBytes {
  std::vector<uint8_t> b;
  // Bytes go out lowest first. The shifts work on the unsigned value, so a negative number comes
  // out in two's complement: -4 becomes FC FF FF FF.
  TBytes& I32(int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    return *this;
  }
  TBytes& U16(uint16_t v) {
    b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
    return *this;
  }
  TBytes& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  // Copies the float's bit pattern into an integer, so no rounding or text form is involved. 1.0f
  // has the bits 3F800000 and is written as 00 00 80 3F.
  TBytes& F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return I32(int32_t(u));
  }
  // A four-byte length and then the characters, with no terminator. "Grid" takes 8 bytes, and an
  // empty string is just four zero bytes. The offsets in HostileFilesLoadNothing rely on this.
  TBytes& Text(const std::string& s) {
    I32(int32_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  // Sixteen floats in storage order, 64 bytes in all.
  TBytes& Matrix(const TMatrix4& m) {
    for (float f : m.m) F32(f);
    return *this;
  }
};

// Gives each test a renderer without calling Init, plus a folder for its files. The meshes live in
// system memory here, and the tests compare what reaches the disk with what comes back.
class MeshFiles : public ::testing::Test {
 protected:
  // The error text is shared by the whole program and several tests compare it exactly, so it
  // starts empty. The halt procedure is replaced by one that does nothing, which lets a test go on
  // after a reported error and inspect the text.
  void SetUp() override {
    Engine_ClearErrorText();
    savedHalt_ = D3D_HaltProc;
    D3D_HaltProc = [] {};
  }
  // The halt procedure is a global pointer. Without this step the empty one would stay in place
  // for the tests that run later in the same process.
  void TearDown() override { D3D_HaltProc = savedHalt_; }
  // Returns the full path, so a call can be passed straight to a loader. Writing the same name
  // again replaces the earlier content, which the table of damaged files uses for each of its
  // cases.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = folder_ + "/" + name;
    Platform_WriteFileAtomic(path, bytes.data(), bytes.size());
    return path;
  }
  std::vector<uint8_t> Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    Platform_ReadFile(path, bytes);
    return bytes;
  }
  // A two-triangle line-grid mesh kept in memory.
  int32_t GridMesh(const std::string& name) {
    const int32_t slot = render_.Mesh_Create(MESH_GRID, name, 1);
    T3D_VertexArray v(3);
    v[0].Position = {0, 0, 0}, v[1].Position = {1, 2, 3}, v[2].Position = {-1, 0, 5};
    // The third vertex is given no colour. The layout test expects 0 for it.
    v[0].Color = 0xFF102030, v[1].Color = 0x80FFFFFF;
    EXPECT_TRUE(render_.Mesh_Get(slot)->ImportGeometry(v, TIntArray{0, 1, 1, 2}));
    return slot;
  }
  // A skinned mesh of one triangle, two bones and one animation.
  int32_t SkinnedMesh(const std::string& name) {
    const int32_t slot = render_.Mesh_Create(MESH_SKINNED, name, 1);
    T3D_Mesh* mesh = render_.Mesh_Get(slot);
    T3D_VertexArray v(3);
    for (int i = 0; i < 3; ++i) {
      v[size_t(i)].Position = {float(i), 1, 0};
      v[size_t(i)].Normal = {0, 1, 0};
      v[size_t(i)].Tangent = {1, 0, 0};
      v[size_t(i)].Binormal = {0, 0, 1};
      v[size_t(i)].UV[0] = 0.25f * float(i);
      // The three vertices go to bones 0, 1 and 0, each with full weight, so both bones are in
      // use.
      v[size_t(i)].Bones[0] = uint8_t(i % 2);
      v[size_t(i)].Weights[0] = 1;
    }
    mesh->Skin.RootBone = 0;
    mesh->Skin.BindShape = Matrix_Translation(0, 1, 0);
    mesh->Skin.Bones.resize(2);
    // A parent of -1 means the bone has none. The second bone names 0, the position of this one in
    // the list.
    mesh->Skin.Bones[0] = {"j0", "Root", -1, Matrix_Identity(), {}};
    mesh->Skin.Bones[1] = {"j1", "Arm", 0, Matrix_Translation(0, -1, 0), {}};
    // Each bone gets one track, to go with the single animation added below. Its last key is at
    // 1.25 and the animation's duration is 1250, so the two are a factor of a thousand apart.
    for (T3D_SkinBone& b : mesh->Skin.Bones) {
      T3D_SkinTrack t;
      t.Times = {0, 0.5f, 1.25f};
      t.Keys = {Matrix_Identity(), Matrix_RotationY(0.5f), Matrix_Translation(1, 0, 0)};
      t.Default = Matrix_Scaling(2, 2, 2);
      b.Tracks.push_back(t);
    }
    mesh->Skin.Animations.push_back({"Idle", 1250});
    EXPECT_TRUE(mesh->ImportGeometry(v, TIntArray{0, 1, 2}));
    return slot;
  }

  T3D_Render render_;
  TTestFolder testFolder_{"tv_meshfiles"};
  // Members are initialised in the order they are declared, so this line must stay below
  // testFolder_, whose path it copies.
  const std::string folder_ = testFolder_.Path().string();
  void (*savedHalt_)() = nullptr;
};

TEST_F(MeshFiles, RecordIsLaidOutFieldByField) {
  const int32_t slot = GridMesh("Grid");
  T3D_Mesh* mesh = render_.Mesh_Get(slot);
  // Sets one state on the mesh so that the two state words of the record, mask and value, are not
  // zero.
  RenderState_SetField(RS_ZWRITE, 1, mesh->States);
  const std::string path = folder_ + "/grid.D3D";
  ASSERT_TRUE(Mesh_Save(render_, path, TIntArray{slot}));

  TBytes e;
  // The leading 0 is the link to the next record, and a lone record has none. After the name come
  // the texture count, 0 here, and then the mask and value of the states.
  e.I32(0).Text("Grid").I32(0).I32(RS_ZWRITE).I32(RS_ZWRITE);
  // Three vertices, four indices, two lines, 16 bytes a vertex, and the format. The 16 bytes are a
  // 12-byte position and a 4-byte colour.
  e.I32(3).I32(4).I32(2).I32(16).I32(MESH_GRID);
  // Indices are stored as 16-bit numbers, ahead of the vertices.
  for (uint16_t i : {0, 1, 1, 2}) e.U16(i);
  const float positions[3][3] = {{0, 0, 0}, {1, 2, 3}, {-1, 0, 5}};
  const uint32_t colours[3] = {0xFF102030, 0x80FFFFFF, 0};
  for (int i = 0; i < 3; ++i)
    e.F32(positions[i][0]).F32(positions[i][1]).F32(positions[i][2]).I32(int32_t(colours[i]));
  e.I32(1);  // one sub-mesh over all indices, boxed by the vertices they name
  // Lowest and highest value on each axis over the three positions: x runs from -1 to 1, y from 0
  // to 2, z from 0 to 5.
  const float lo[3] = {-1, 0, 0}, hi[3] = {1, 2, 5};
  // The corner order is part of the format. A 0 picks the low value of an axis and a 1 the high
  // one, so corner 0 is all low and corner 5 all high.
  const int corner[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0},
                            {1, 0, 1}, {1, 1, 1}, {0, 0, 1}, {0, 1, 1}};
  for (const auto& c : corner)
    for (int k = 0; k < 3; ++k) e.F32(c[k] ? hi[k] : lo[k]);
  // The container flag, the first index and the index count close the sub-mesh. With 96 bytes of
  // corners this makes 105 bytes, the size the offsets in HostileFilesLoadNothing count on.
  e.U8(0).I32(0).I32(4);
  // Comparing the whole file also proves that nothing follows the record.
  EXPECT_EQ(Read(path), e.b);
}

TEST_F(MeshFiles, SavedFilesReadBackAndSaveAgainByteForByte) {
  const int32_t grid = GridMesh("Grid"), skinned = SkinnedMesh("Figure");
  // The import already made one sub-mesh over the whole index list. This adds a second, so the
  // count read back has to be 2.
  render_.Mesh_Get(skinned)->AddSubMesh(0, 3);
  const std::string first = folder_ + "/first.D3D", second = folder_ + "/second.D3D";
  ASSERT_TRUE(Mesh_SaveNamed(render_, first, TStringArray{"Figure", "Grid"}));

  TStringArray names;
  render_.Mesh_FindNames(first, names);
  EXPECT_EQ(names, (TStringArray{"Figure", "Grid"}));
  // This mesh starts with no vertex format and must take MESH_SKINNED from the file. The originals
  // still hold the same names, so the copies are loaded and saved by slot number.
  const int32_t a = render_.Mesh_Create(MESH_UNDEFINED, "Figure", 1),
                b = render_.Mesh_Create(MESH_GRID, "Grid", 1);
  render_.Mesh_Load(a, first, "Figure", 0);
  render_.Mesh_Load(b, first, "Grid", 0);
  EXPECT_EQ(Engine_ErrorText(), "");
  const T3D_Mesh* loaded = render_.Mesh_Get(a);
  EXPECT_EQ(loaded->VertexFormat, MESH_SKINNED);
  EXPECT_EQ(loaded->SubMeshes.size(), 2u);
  ASSERT_EQ(loaded->Skin.Bones.size(), 2u);
  EXPECT_EQ(loaded->Skin.Bones[1].NodeName, "Arm");
  EXPECT_EQ(loaded->Skin.Animations[0].Duration, 1250);
  ASSERT_TRUE(Mesh_Save(render_, second, TIntArray{a, b}));
  // The copies carry the names of the originals and are saved in the same order. Any field lost or
  // changed on the way in or out would show up as a difference here.
  EXPECT_EQ(Read(first), Read(second));
  (void)grid;
}

TEST_F(MeshFiles, TexturesAreWrittenButNotLoaded) {
  const int32_t grid = GridMesh("Grid");
  std::vector<uint8_t> tga(18, 0);
  // An uncompressed true-colour TGA of one pixel by one, 32 bits deep: an 18-byte header and then
  // the four bytes of the pixel.
  tga[2] = 2, tga[12] = 1, tga[14] = 1, tga[16] = 32;
  tga.insert(tga.end(), {255, 255, 255, 255});
  const std::string picture = Write("Stone_D.tga", tga);
  render_.Mesh_Get(grid)->SetTexture(picture, 0, 1);
  // Position 1 is left out on purpose. The list in the file then has to hold an empty name there,
  // so that the third texture keeps its place.
  render_.Mesh_Get(grid)->SetTexture(picture, 2, 0);
  const std::string path = folder_ + "/tex.D3D";
  ASSERT_TRUE(Mesh_Save(render_, path, TIntArray{grid}));
  TStringArray textures;
  render_.Mesh_FindTexture(path, "Grid", textures);
  // The stored names have lost their folder and are in lower case: "Stone_D.tga" comes back as
  // "stone_d.tga".
  EXPECT_EQ(textures, (TStringArray{"stone_d.tga", "", "stone_d.tga"}));
  std::string firstTexture;
  render_.Mesh_FindFirstTexture(path, "Nothing", firstTexture);
  EXPECT_EQ(firstTexture, "");
  // The mesh is called "x" but asks for "Grid": the record is chosen by the name passed to
  // Mesh_Load.
  const int32_t loaded = render_.Mesh_Create(MESH_GRID, "x", 1);
  render_.Mesh_Load(loaded, path, "Grid", 0);
  EXPECT_EQ(render_.Mesh_Get(loaded)->IndexCount, 4);
  EXPECT_TRUE(render_.Mesh_Get(loaded)->Textures.empty());
}

TEST_F(MeshFiles, ChainIsFollowedToTheWantedRecordOnly) {
  GridMesh("A"), GridMesh("B"), GridMesh("C");
  const std::string path = folder_ + "/chain.D3D";
  ASSERT_TRUE(Mesh_SaveNamed(render_, path, TStringArray{"A", "B", "C"}));
  const int32_t c = render_.Mesh_Create(MESH_GRID, "", 1);
  // A mesh created without a name is given its slot number as one.
  EXPECT_EQ(render_.Mesh_Get(c)->MeshName, std::to_string(c));
  // C is the third record, so the reader has to follow two links to reach it.
  render_.Mesh_Load(c, path, "C", 0);
  EXPECT_EQ(render_.Mesh_Get(c)->VertexCount, 3);
  const int32_t absent = render_.Mesh_Create(MESH_GRID, "", 1);
  render_.Mesh_Load(absent, path, "c", 0);  // names compare exactly
  EXPECT_EQ(render_.Mesh_Get(absent)->VertexCount, 0);
  render_.Mesh_Load(absent, folder_ + "/missing.D3D", "A", 0);
  EXPECT_EQ(render_.Mesh_Get(absent)->VertexCount, 0);
  EXPECT_FALSE(Platform_FileExists(folder_ + "/missing.D3D"));  // reading never creates files
  // Neither an absent record nor an absent file counts as an error for Mesh_Load. The mesh just
  // stays empty.
  EXPECT_EQ(Engine_ErrorText(), "");
}

TEST_F(MeshFiles, SavingOverALongerFileLeavesNoStaleTail) {
  // The old file is far longer than the new record. If the saver wrote over it without cutting it,
  // bytes of 0xAB would remain after the record.
  const std::string path = Write("old.D3D", std::vector<uint8_t>(5000, 0xAB));
  const int32_t grid = GridMesh("Grid");
  ASSERT_TRUE(Mesh_Save(render_, path, TIntArray{grid}));
  std::vector<uint8_t> expected;
  T3D_MeshRecord r;
  std::string reason;
  const std::vector<uint8_t> bytes = Read(path);
  ASSERT_EQ(MeshFile_Read(bytes.data(), bytes.size(), "Grid", r, reason), MESHFILE_FOUND);
  // Writing the parsed record again gives exactly the bytes one record needs, so any leftover tail
  // would make the file longer than this.
  MeshFile_WriteRecord(r, expected);
  EXPECT_EQ(bytes, expected);

  // A mesh without a kept index list is refused and the file is left as it was.
  const int32_t bare = render_.Mesh_Create(MESH_GRID, "Bare", 0);
  // The list also holds a mesh that could be saved, but one that can't be is enough to refuse the
  // whole call before the file is touched.
  EXPECT_FALSE(Mesh_Save(render_, path, TIntArray{grid, bare}));
  EXPECT_EQ(Read(path), expected);
  EXPECT_FALSE(Mesh_SaveNamed(render_, path, TStringArray{"Nobody"}));
  EXPECT_NE(Engine_ErrorText().find("Mesh_Save("), std::string::npos);
}

TEST_F(MeshFiles, HostileFilesLoadNothing) {
  // A valid skinned record to damage: field offsets below are from its start.
  const int32_t skinned = SkinnedMesh("Figure");
  ASSERT_TRUE(Mesh_Save(render_, folder_ + "/good.D3D", TIntArray{skinned}));
  const std::vector<uint8_t> good = Read(folder_ + "/good.D3D");
  // "Figure" has six letters, so the counts start at 4 + 4 + 6 + 4 + 8 = 26. The offsets below
  // build on each other; a change to SkinnedMesh or to the layout moves them.
  const size_t name = 4, counts = name + 4 + 6 + 4 + 8;  // after next, name, textures, states
  const size_t vertexCount = counts, indexCount = counts + 4, vertexSize = counts + 12, format = counts + 16;
  // Three 2-byte indices and three 40-byte vertices lie between the header and the sub-mesh count:
  // 46 + 6 + 120 = 172.
  const size_t indices = counts + 20, subMeshes = indices + 3 * 2 + 3 * 40;
  // The skin starts with the root bone and the 64-byte bind matrix. The first parent comes after
  // the bone count and the texts "j0" (6 bytes) and "Root" (8 bytes), at 367.
  const size_t skin = subMeshes + 4 + 105, bones = skin + 4 + 64, firstParent = bones + 4 + 6 + 8;
  // Changes four bytes in a fresh copy of the valid file, so each case has a single fault and the
  // length stays the same.
  auto with = [&](size_t at, int32_t value) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + at, &value, 4);
    return b;
  };
  auto cut = [&](size_t length) {
    return std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(length));
  };
  struct TCase {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;  // null: nothing loaded and no error
  };
  // The mesh has three vertices, so 7 names none of them.
  std::vector<uint16_t> badIndex = {0, 1, 7};
  std::vector<uint8_t> outside = good;
  std::memcpy(outside.data() + indices, badIndex.data(), 6);
  // Each reason belongs to one particular check, so a case must get past the checks before it. A
  // root of 2 fails because the two bones are 0 and 1, and a range of 4 fails because there are 3
  // indices. The 0x40000000 indices would need 0x80000000 bytes, more than a signed 32-bit number
  // can hold.
  const TCase cases[] = {
      {"empty file", {}, nullptr},
      {"three bytes", {1, 2, 3}, nullptr},
      {"truncated in the vertices", cut(indices + 40), "VERTEX COUNT LONGER THAN FILE"},
      {"truncated in the skin", cut(bones + 2), "TRUNCATED RECORD"},
      {"huge vertex count", with(vertexCount, 0x7FFFFFFF), "VERTEX COUNT LONGER THAN FILE"},
      {"negative vertex count", with(vertexCount, -3), "BAD COUNT"},
      {"huge index count", with(indexCount, 0x40000000), "INDEX COUNT LONGER THAN FILE"},
      {"index past the vertices", outside, "INDEX OUTSIDE VERTICES"},
      {"vertex size of another format", with(vertexSize, 32), "VERTEX SIZE DOES NOT MATCH FORMAT"},
      {"unknown format", with(format, 11), "BAD VERTEX FORMAT"},
      {"sub-mesh count past the file", with(subMeshes, 1000), "BAD SUB-MESH COUNT"},
      {"sub-mesh past the indices", with(subMeshes + 4 + 101, 4), "RANGE OUTSIDE INDICES"},
      {"129 bones", with(bones, 129), "BAD BONE COUNT"},
      {"name longer than the file", with(name, 1 << 30), "TEXT LONGER THAN FILE"},
      {"parent outside the bones", with(firstParent, 5), "BAD PARENT BONE"},
      {"root outside the bones", with(skin, 2), "BAD ROOT BONE"},
      {"texture count past the file", with(name + 4 + 6, 1 << 28), "BAD TEXTURE COUNT"},
  };
  for (const TCase& c : cases) {
    // Errors add up in one text, and the comparison below is exact, so each case starts with an
    // empty one.
    Engine_ClearErrorText();
    const std::string path = Write("bad.D3D", c.bytes);
    const int32_t slot = render_.Mesh_Create(MESH_SKINNED, "", 1);
    render_.Mesh_Load(slot, path, "Figure", 0);
    const T3D_Mesh* mesh = render_.Mesh_Get(slot);
    EXPECT_EQ(mesh->VertexCount, 0) << c.what;
    // The skin is stored after the vertices. Checking both shows that damage late in the record
    // does not leave a half-loaded mesh.
    EXPECT_TRUE(mesh->Skin.Bones.empty()) << c.what;
    if (c.reason)
      EXPECT_EQ(Engine_ErrorText(), "\n\rLoad_Geometry_D3D(" + path + ") -> " + c.reason + "!") << c.what;
    else
      EXPECT_EQ(Engine_ErrorText(), "") << c.what;
    render_.Mesh_Free(slot);
  }

  // More than 128 bones that the file really holds are refused for the count itself.
  TBytes many;
  // An empty skinned mesh: no textures, states, vertices, indices or sub-meshes. The 40 still has
  // to match the format's vertex size.
  many.I32(0).Text("M").I32(0).I32(0).I32(0).I32(0).I32(0).I32(0).I32(40).I32(MESH_SKINNED).I32(0);
  many.I32(0).Matrix(Matrix_Identity()).I32(129);
  // A bone with two empty texts, no parent and no tracks takes 80 bytes, so the file holds 10320
  // bytes of real bones and the count can't be refused for lack of data.
  for (int b = 0; b < 129; ++b) many.Text("").Text("").I32(-1).Matrix(Matrix_Identity()).I32(0);
  many.I32(0);
  std::string reason;
  T3D_MeshRecord r;
  EXPECT_EQ(MeshFile_Read(many.b.data(), many.b.size(), "M", r, reason), MESHFILE_REFUSED);
  EXPECT_EQ(reason, "MORE THAN 128 BONES");

  // A chain pointing backwards is refused rather than followed for ever.
  TBytes loop;
  // Asking for "B" makes the reader pass over "A" and use its link. The file can end after the
  // name because the link is refused first.
  loop.I32(-4).Text("A");
  EXPECT_EQ(MeshFile_Read(loop.b.data(), loop.b.size(), "B", r, reason), MESHFILE_REFUSED);
  EXPECT_EQ(reason, "BROKEN RECORD CHAIN");
}

// Listing names is stricter than loading: an empty or missing file, which Mesh_Load passes over in
// silence, is reported here.
TEST_F(MeshFiles, NameListsOfBrokenFilesReportTheirError) {
  Engine_ClearErrorText();
  TStringArray names;
  render_.Mesh_FindNames(Write("empty.D3D", {}), names);
  EXPECT_NE(Engine_ErrorText().find("-> EMPTY FILE!"), std::string::npos);
  Engine_ClearErrorText();
  render_.Mesh_FindNames(folder_ + "/none.D3D", names);
  EXPECT_NE(Engine_ErrorText().find("Mesh_FindNames(" + folder_ + "/none.D3D) -> FILE NOT FOUND!"),
            std::string::npos);
}

}  // namespace
