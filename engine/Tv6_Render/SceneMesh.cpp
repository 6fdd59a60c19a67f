// Scene meshes: settings, the attachment graph and visibility per pass.
#include "engine/Tv6_Render/SceneMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Scene.h"

namespace {

// Gives a position in AttachNodes, which is a different number from the scene-mesh index looked
// for; Children and AttachRoots hold node positions as well.
int32_t FindNode(const T3D_Scene& scene, int32_t mesh) {
  for (size_t n = 0; n < scene.AttachNodes.size(); ++n)
    if (scene.AttachNodes[n].Mesh == mesh) return int32_t(n);
  return -1;
}

// The node of a scene mesh, made in the first free node (or appended) when it has none.
int32_t TakeNode(T3D_Scene& scene, int32_t mesh, bool& made) {
  int32_t n = FindNode(scene, mesh);
  made = n < 0;
  if (n >= 0) return n;
  // Free nodes are refilled in place rather than erased, since erasing one would shift the node
  // positions stored in the other nodes and in AttachRoots.
  for (size_t i = 0; i < scene.AttachNodes.size(); ++i)
    if (scene.AttachNodes[i].Mesh == -1) {
      n = int32_t(i);
      break;
    }
  if (n < 0) {
    scene.AttachNodes.emplace_back();
    n = int32_t(scene.AttachNodes.size() - 1);
  }
  scene.AttachNodes[size_t(n)].Mesh = mesh;
  scene.AttachNodes[size_t(n)].Children.clear();
  return n;
}

int32_t RootPosition(const T3D_Scene& scene, int32_t node) {
  for (size_t i = 0; i < scene.AttachRoots.size(); ++i)
    if (scene.AttachRoots[i] == node) return int32_t(i);
  return -1;
}

// With no bone and an identity result, the mesh is placed by its own world matrix alone. A null
// mesh is accepted, so callers can pass a MeshAt result straight in.
void ResetAttachment(T3D_SceneMesh* m) {
  if (!m) return;
  m->AttachmentBone = nullptr;
  m->AttachmentBind = Matrix_Identity();
  m->AttachmentResult = Matrix_Identity();
}

}  // namespace

T3D_SceneMesh::T3D_SceneMesh(T3D_Render* render, const std::string& name, T3D_Scene* scene)
    : T3D_BaseMesh(render, name, false), Scene(scene) {}

T3D_Mesh* T3D_SceneMesh::GetMesh() const { return Mesh >= 0 && Owner ? Owner->Mesh_Get(Mesh) : nullptr; }

void T3D_SceneMesh::SetTexture(const std::string& path, int32_t stage, uint8_t clamp) {
  const int32_t slot = Owner->Texture_Load(path);
  // One entry per stage: a second call for the same stage changes only the slot, and the entry
  // keeps the clamp and priority it was made with.
  for (T3D_SceneMeshTexture& t : Textures)
    if (t.Stage == stage) {
      t.Slot = slot;
      return;
    }
  Textures.push_back({slot, stage, clamp, 1});
}

void T3D_SceneMesh::SetShader(const std::string& path, const std::string& passName, uint8_t kind) {
  const int32_t slot = Owner->Shader_Load(path, kind);
  // Pass name and kind together are the key, so one pass can hold both a vertex and a pixel shader
  // for this mesh.
  for (T3D_PassShader& s : Shaders)
    if (s.PassName == passName && s.Kind == kind) {
      s.Shader = slot;
      return;
    }
  Shaders.push_back({passName, slot, kind});
}

void T3D_SceneMesh::SetState(int32_t mask, int32_t value) { RenderState_SetField(mask, value, States); }

// Hangs the child under this mesh, first settling which bone it follows and then linking the two
// nodes in the scene's graph. An unknown or empty bone name still attaches it, to the mesh as a
// whole.
void T3D_SceneMesh::Attach(int32_t child, const std::string& boneName) {
  T3D_SceneMesh* c = Scene->MeshAt(child);
  if (!c) return;
  // Clearing the old binding first keeps a child that is attached again without a bone from
  // following the bone of its earlier parent.
  c->AttachmentBone = nullptr;
  c->AttachmentBind = Matrix_Identity();
  const T3D_Mesh* mesh = GetMesh();
  if (mesh && !boneName.empty() && !mesh->Skin.Bones.empty()) {
    int32_t found = -1;
    // The search runs to the end, so of several bones with the same name the last one is used.
    for (size_t b = 0; b < mesh->Skin.Bones.size(); ++b)
      if (mesh->Skin.Bones[b].NodeName == boneName) found = int32_t(b);
    if (found >= 0 && size_t(found) < BoneMatrices.size()) {
      // The child keeps the address of the matrix, not a copy, so later changes to the bone reach
      // it without another Attach. Mesh_Remove clears such pointers before the bones are freed.
      c->AttachmentBone = BoneMatrices[size_t(found)].get();
      c->AttachmentBind = mesh->Skin.BindShape;
    }
  }
  bool parentNew = false, childNew = false;
  // TakeNode may append to AttachNodes and move its storage, so both nodes are held as positions,
  // not as references.
  const int32_t p = TakeNode(*Scene, Index, parentNew);
  const int32_t n = TakeNode(*Scene, child, childNew);
  Scene->AttachNodes[size_t(p)].Children.push_back(n);
  const int32_t childRoot = RootPosition(*Scene, n), parentRoot = RootPosition(*Scene, p);
  // AttachRoots must list the tops of the trees only. If A attaches B and both are new, A becomes
  // a root. If a new C then attaches A, C takes over A's place in the list. If C already hung
  // under another node, A is just erased, since it is now reached through C.
  if (childRoot < 0 && parentRoot < 0 && parentNew) {
    Scene->AttachRoots.push_back(p);
  } else if (childRoot >= 0 && parentRoot < 0) {
    if (parentNew)
      Scene->AttachRoots[size_t(childRoot)] = p;
    else
      Scene->AttachRoots.erase(Scene->AttachRoots.begin() + childRoot);
  }
}

void T3D_SceneMesh::AttachByName(const std::string& childName, const std::string& boneName) {
  for (size_t i = 0; i < Scene->Meshes.size(); ++i)
    if (Scene->Meshes[i] && Scene->Meshes[i]->MeshName == childName) {
      Attach(int32_t(i), boneName);
      return;
    }
}

// Resets the mesh and its direct children, takes its node out of the graph and then frees parents
// that this leaves with nothing to do. A mesh without a node only has its attachment reset.
void T3D_SceneMesh::Detach(int32_t index) {
  T3D_Scene& s = *Scene;
  ResetAttachment(s.MeshAt(index));
  const int32_t node = FindNode(s, index);
  if (node < 0) return;
  const int32_t root = RootPosition(s, node);
  if (root >= 0) {
    // The order of the roots carries no meaning, so the last one fills the gap.
    s.AttachRoots[size_t(root)] = s.AttachRoots.back();
    s.AttachRoots.pop_back();
    // When a root goes, its children that have children of their own become roots, so that
    // UpdateAttachments still walks their subtrees.
    for (int32_t c : s.AttachNodes[size_t(node)].Children)
      if (!s.AttachNodes[size_t(c)].Children.empty()) s.AttachRoots.push_back(c);
  }
  // This has to come before the list is cleared, as the list is the only way from the node to its
  // children.
  for (int32_t c : s.AttachNodes[size_t(node)].Children)
    ResetAttachment(s.MeshAt(s.AttachNodes[size_t(c)].Mesh));
  s.AttachNodes[size_t(node)].Children.clear();
  s.AttachNodes[size_t(node)].Mesh = -1;
  for (size_t k = 0; k < s.AttachNodes.size(); ++k) {
    TIntArray& list = s.AttachNodes[k].Children;
    bool removed = false;
    for (size_t i = 0; i < list.size();) {
      if (list[i] == node) {
        // The last child moves into this place and i stays put, so the moved one is tested too.
        list[i] = list.back();
        list.pop_back();
        removed = true;
      } else {
        ++i;
      }
    }
    // Only a parent that has just lost its last child can be freed here. It stays if another node
    // still lists it as a child, because its own place in the tree depends on that node.
    if (!removed || !list.empty()) continue;
    bool isChild = false;
    for (const T3D_AttachNode& other : s.AttachNodes)
      if (std::find(other.Children.begin(), other.Children.end(), int32_t(k)) != other.Children.end())
        isChild = true;
    if (isChild) continue;
    s.AttachNodes[k].Mesh = -1;
    const int32_t at = RootPosition(s, int32_t(k));
    if (at >= 0) s.AttachRoots.erase(s.AttachRoots.begin() + at);
  }
  while (!s.AttachNodes.empty() && s.AttachNodes.back().Mesh == -1) s.AttachNodes.pop_back();
}

void T3D_SceneMesh::DetachByName(const std::string& name) {
  // An empty name means this mesh detaches itself. Of several meshes with the same name, only the
  // first is detached.
  const std::string& wanted = name.empty() ? MeshName : name;
  for (size_t i = 0; i < Scene->Meshes.size(); ++i)
    if (Scene->Meshes[i] && Scene->Meshes[i]->MeshName == wanted) {
      Detach(int32_t(i));
      return;
    }
}

// ---- Visibility --------------------------------------------------------------------------------

namespace {

// Solves a + t*r = c + u*s for the two segments; they cross when t and u both lie above 0 and up
// to 1. For (0,0)-(1,1) and (0,1)-(1,0), det is -2 and t and u are both 0.5. A det near zero means
// parallel lines, which count as not crossing.
bool SegmentsCross(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
  const float rx = bx - ax, ry = by - ay, sx = dx - cx, sy = dy - cy;
  const float det = rx * sy - ry * sx;
  if (std::fabs(det) <= 0.00001f) return false;
  const float t = ((cx - ax) * sy - (cy - ay) * sx) / det;
  const float u = ((cx - ax) * ry - (cy - ay) * rx) / det;
  return t > 0.00001f && t <= 1 && u > 0.00001f && u <= 1;
}

}  // namespace

// Projects the corners and puts each in zone 0, 1 or 2 (before, within, past) per axis. The cheap
// answers from the zones come first, and the edges are tested only when those leave the matter
// open.
int32_t Visibility_BoxClass(const float corners[8][3], const TMatrix4& q, float minX, float minY, float maxX,
                            float maxY) {
  int32_t cx[8], cy[8], cz[8];
  float px[8], py[8];
  for (int i = 0; i < 8; ++i) {
    const float x = corners[i][0], y = corners[i][1], z = corners[i][2];
    auto row = [&](int r) {
      return q.m[4 * r] * x + q.m[4 * r + 1] * y + q.m[4 * r + 2] * z + q.m[4 * r + 3];
    };
    // Dividing by the absolute w keeps the signs of x, y and z for a corner behind the eye, which
    // would otherwise be mirrored to the opposite side of the screen.
    const float w = std::fabs(row(3));
    // Maps -1..1 to 0..1 and turns y over, so that y = 1 becomes 0, the top of the region.
    const float sx = (row(0) / w + 1) / 2, sy = 1 - (row(1) / w + 1) / 2, sz = (row(2) / w + 1) / 2;
    cz[i] = sz <= 0 ? 0 : sz > 1 ? 2 : 1;
    cx[i] = sx < minX ? 0 : sx > maxX ? 2 : 1;
    cy[i] = sy < minY ? 0 : sy > maxY ? 2 : 1;
    px[i] = sx, py[i] = sy;
  }
  bool allFar = true, allNear = true;
  for (int i = 0; i < 8; ++i) allFar &= cz[i] == 2, allNear &= cz[i] == 0;
  // Depth rejects the box only when all eight corners lie beyond the same end; one that reaches
  // through either end goes on to the x and y tests.
  if (allFar || allNear) return 3;
  int n = 0;
  for (int i = 0; i < 8; ++i) n += cx[i] == 1 && cy[i] == 1;
  if (n == 8) return 1;
  if (n > 0) return 2;
  const int xmin = *std::min_element(cx, cx + 8), xmax = *std::max_element(cx, cx + 8);
  const int ymin = *std::min_element(cy, cy + 8), ymax = *std::max_element(cy, cy + 8);
  const bool xSpan = xmin == 0 && xmax == 2, ySpan = ymin == 0 && ymax == 2;
  const bool yAllIn = ymin == 1 && ymax == 1, xAllIn = xmin == 1 && xmax == 1;
  // Corners on both sides along both axes may enclose the whole region with no corner inside it,
  // so the box is taken as partly inside without an exact test.
  if (xSpan && ySpan) return 2;
  if ((xSpan && yAllIn) || (ySpan && xAllIn)) return 2;
  if (xmin == xmax || ymin == ymax) return 3;
  // Corner bits (x, y, z) of the box's corner order; edges join corners one bit apart.
  static const int bits[8] = {0, 2, 1, 3, 5, 7, 4, 6};
  for (int a = 0; a < 8; ++a)
    for (int b = a + 1; b < 8; ++b) {
      // The XOR has a single bit set just for the twelve edges. Corners 0 and 1 give 0^2 = 2, an
      // edge; corners 0 and 3 give 0^3 = 3, a face diagonal, which is skipped.
      const int d = bits[a] ^ bits[b];
      if (d != 1 && d != 2 && d != 4) continue;
      // No corner is inside by now, so two different rows within the middle column can only be 0
      // and 2, and the edge must run through the region.
      if (cx[a] == 1 && cx[b] == 1 && cy[a] != cy[b]) return 2;
      if (cy[a] == 1 && cy[b] == 1 && cx[a] != cx[b]) return 2;
      // A slanting edge that passes through a rectangle meets at least one of its diagonals, so
      // two segment tests replace four against the sides.
      if (cx[a] != cx[b] && cy[a] != cy[b] &&
          (SegmentsCross(px[a], py[a], px[b], py[b], minX, minY, maxX, maxY) ||
           SegmentsCross(px[a], py[a], px[b], py[b], minX, maxY, maxX, minY)))
        return 2;
    }
  return 3;
}

// Rebuilds the draw ranges from the mesh's parts, using the named constant's current value as the
// matrix, so that value must be calculated beforehand. If the constant is not found, the mesh is
// left invisible with no ranges.
void T3D_SceneMesh::CalcVisibility(const std::string& constantName, float minX, float minY, float maxX,
                                   float maxY) {
  const T3D_Mesh* mesh = GetMesh();
  if (!mesh) return;
  Ranges.clear();
  if (AlwaysVisible) {
    Visible = 1;
    for (const T3D_SubMesh& s : mesh->SubMeshes) Ranges.push_back({RANGE_DRAW, s.First, s.Count});
    return;
  }
  Visible = 0;
  const T3D_Constant* constant = nullptr;
  for (const T3D_Constant& c : Constants.Constants)
    if (c.Name == constantName) {
      constant = &c;
      break;
    }
  if (!constant) return;
  TMatrix4 q;
  std::copy(constant->Value, constant->Value + 16, q.m);
  for (const T3D_SubMesh& s : mesh->SubMeshes) {
    if (s.Count <= 0) continue;
    bool covered = false;
    // A part inside a range already drawn would be drawn twice. With 0..99 drawn, a part with
    // First 30 and Count 20 is left out. The sums are 64-bit so that they cannot overflow.
    for (const T3D_BoundRange& r : Ranges)
      if (r.State == RANGE_DRAW && r.Count > 0 && r.First <= s.First &&
          int64_t(r.First) + r.Count >= int64_t(s.First) + s.Count)
        covered = true;
    if (covered) continue;
    // The stored record is packed: its corners are copied out to aligned floats first.
    float corners[8][3];
    std::memcpy(corners, reinterpret_cast<const uint8_t*>(&s) + offsetof(T3D_SubMesh, Corners),
                sizeof(corners));
    const int32_t cls = Visibility_BoxClass(corners, q, minX, minY, maxX, maxY);
    // The box classes have the same numbers as the RANGE_ states, so a container wholly inside is
    // already RANGE_DRAW and covers the parts after it.
    T3D_BoundRange range{uint8_t(cls), s.First, s.Count};
    if (cls != 3) {
      Visible = 1;
      // A part that is no container is drawn whole even when partly inside. A container partly
      // inside stays RANGE_PARTLY and leaves the drawing to its parts.
      if (!s.Container) range.State = RANGE_DRAW;
    }
    Ranges.push_back(range);
  }
  if (Visible && Ranges.size() >= 2) {
    size_t i = 0;
    for (size_t j = 1; j < Ranges.size(); ++j) {
      // Joins neighbouring ranges to save draw calls: {0, 30} and {30, 12} become {0, 42} and an
      // empty skipped one. Since i stays on the grown range, a third adjoining range joins it too.
      if (int64_t(Ranges[i].First) + Ranges[i].Count == Ranges[j].First && Ranges[i].State == RANGE_DRAW &&
          Ranges[j].State == RANGE_DRAW) {
        Ranges[i].Count += Ranges[j].Count;
        Ranges[j].State = RANGE_SKIP;
        Ranges[j].Count = 0;
      } else {
        i = j;
      }
    }
  }
}
