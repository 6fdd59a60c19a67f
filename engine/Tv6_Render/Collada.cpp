// The COLLADA reader.
#include "engine/Tv6_Render/Collada.h"

#include <algorithm>
#include <cmath>

#include "engine/Tv6_Render/Geometry.h"
#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_System/ErrorText.h"
#include "engine/Tv6_System/TextConvert.h"
#include "engine/Tv6_System/Xml.h"
#include "platform/System/FileSystem.h"

namespace {

// Turns a parsed COLLADA tree into engine data: vertices and indices, a skeleton with weights, the
// key tracks of an animation, geometry names and texture file names. The loaders at the end read a
// file into a tree and hand it to the matching Collada_ function, which works on the tree alone.
// Geometry is read after the skin, because each corner takes its bones and weights from records
// indexed by position. An animation needs the skeleton in place first, since its nodes and key
// sources are found through the NodeName stored with each bone.
const TXML* Path(const TXML* at, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (!at) return nullptr;
    at = at->Child(n);
  }
  return at;
}

// A null element gives an empty string, so the result of Path can be passed in unchecked.
std::string Attribute(const TXML* at, const char* name) {
  if (!at || !at->Attributes) return std::string();
  return at->Attributes->Find(name).Value;
}

// A missing up_axis element and any text other than Y_UP or Z_UP both come out as UP_X.
int32_t UpAxis(const TXML& root) {
  const TXML* up = Path(&root, {"asset", "up_axis"});
  if (!up) return UP_X;
  if (up->Text == "Y_UP") return UP_Y;
  if (up->Text == "Z_UP") return UP_Z;
  return UP_X;
}

// The float_array of the source whose id contains the first text, else the second.
TSingleArray SourceFloats(const TXML& mesh, const char* first, const char* second,
                          const TXML** source = nullptr) {
  const TXML* s = mesh.FindChild("source", "id", first, false);
  if (!s && second) s = mesh.FindChild("source", "id", second, false);
  // Written even when nothing was found, so the caller gets null and not a stale pointer; the UV
  // reader goes on from here to the accessor.
  if (source) *source = s;
  const TXML* array = s ? s->Child("float_array") : nullptr;
  return array ? SplitToSingles(array->Text) : TSingleArray();
}

// Takes 16 numbers from the given position and converts them to the engine's axes. Numbers past
// the end of a short list read as zero.
TMatrix4 MatrixAt(const TSingleArray& numbers, size_t at, int32_t upAxis) {
  TMatrix4 m{};
  for (size_t k = 0; k < 16; ++k) m.m[k] = at + k < numbers.size() ? numbers[at + k] : 0.0f;
  return Geometry_ConvertMatrix(m, upAxis);
}

// The influences of one position. Up to eight are gathered, then sorted by weight and cut to four;
// the zeroed slots matter because the sort runs over all eight, whatever Count is.
struct TWeightRecord {
  int32_t Count = 0;
  float Weights[8] = {};
  int32_t Joints[8] = {};
};

// Joint names, bind poses, weights and the joint hierarchy of the controller of the geometry.
bool ReadSkin(const TXML& root, const std::string& name, int32_t upAxis, T3D_Skin& skin,
              std::vector<TWeightRecord>& weights, std::string& reason) {
  // Finding no skin for this geometry is a success: the caller sees empty bones and weights and
  // treats the mesh as unskinned. Only too many joints return false.
  const TXML* controllers = root.Child("library_controllers");
  const TXML* firstController = controllers ? controllers->Child("controller") : nullptr;
  if (!firstController || !firstController->HasChild("skin")) return true;
  const TXML* controller = controllers->FindChild("controller", "id", name, false);
  const TXML* element = controller ? controller->FindChild("skin", "source", name, false) : nullptr;
  if (!element) return true;

  if (const TXML* bind = element->Child("bind_shape_matrix"))
    skin.BindShape = MatrixAt(SplitToSingles(bind->Text), 0, upAxis);
  TStringArray joints;
  if (const TXML* s = element->FindChild("source", "id", "joints", false))
    if (const TXML* names = s->Child("Name_array")) joints = SplitToStrings(names->Text);
  // Calc_BlendedAnimation keeps its first pose in an array of Mesh_MaxBones matrices, so bones
  // beyond that number would not be blended.
  if (joints.size() > size_t(Mesh_MaxBones)) {
    reason = "MORE THAN 128 BONES";
    return false;
  }
  skin.Bones.assign(joints.size(), T3D_SkinBone());
  for (size_t b = 0; b < joints.size(); ++b) skin.Bones[b].JointName = joints[b];
  TSingleArray poses = SourceFloats(*element, "bind_poses", nullptr);
  // Only complete matrices are taken: with 40 numbers, bones 0 and 1 are filled and bone 2 would
  // need 48, so it keeps its default.
  for (size_t b = 0; b < skin.Bones.size() && (b + 1) * 16 <= poses.size(); ++b)
    skin.Bones[b].InverseBind = MatrixAt(poses, b * 16, upAxis);

  const TSingleArray w = SourceFloats(*element, "weights", nullptr);
  if (const TXML* vw = element->Child("vertex_weights")) {
    const TXML* vcount = vw->Child("vcount");
    const TXML* v = vw->Child("v");
    const TIntArray counts = vcount ? SplitToInts(vcount->Text) : TIntArray();
    // Pairs of joint index and weight index, for all positions in one run; vcount tells how many
    // pairs belong to each position.
    const TIntArray pairs = v ? SplitToInts(v->Text) : TIntArray();
    weights.assign(counts.size(), TWeightRecord());
    // Runs on across the records and is never reset: with counts 2 and 1, the first record reads
    // pairs at 0 and 2 and the second starts at 4.
    size_t next = 0;
    for (size_t j = 0; j < counts.size(); ++j) {
      TWeightRecord& r = weights[j];
      // A negative count is taken as no influences, so the cursor cannot be thrown off by it.
      const int32_t count = std::max(0, counts[j]);
      for (int32_t k = 0; k < count && next + 1 < pairs.size(); ++k, next += 2) {
        // Influences past the eighth are consumed but not kept.
        if (r.Count >= 8) continue;
        // A weight index outside the array still uses up a slot, with weight 0, which the sort
        // below moves behind the positive weights.
        const int32_t wi = pairs[next + 1];
        r.Joints[r.Count] = pairs[next];
        r.Weights[r.Count] = wi >= 0 && size_t(wi) < w.size() ? w[size_t(wi)] : 0.0f;
        ++r.Count;
      }
      // Selection sort, heaviest first, with joints moved along with their weights. It must come
      // before the cut to four, or the influences kept would be the first listed and not the
      // strongest.
      for (int k = 0; k < 8; ++k) {
        int best = k;
        for (int m = k + 1; m < 8; ++m)
          if (r.Weights[m] > r.Weights[best]) best = m;
        std::swap(r.Weights[k], r.Weights[best]);
        std::swap(r.Joints[k], r.Joints[best]);
      }
      r.Count = std::min(r.Count, 4);
    }
  }

  const TXML* scene = Path(&root, {"library_visual_scenes", "visual_scene"});
  const TXML* top = scene ? scene->FindChild("node", "sid", "joint", false) : nullptr;
  // Without a joint node the bones and weights are still kept; only the hierarchy stays at its
  // defaults.
  if (!top || skin.Bones.empty()) return true;
  const std::string sid = Attribute(top, "sid");
  // Bone 0 stands in as the root when no joint name equals the sid of the top node.
  skin.RootBone = 0;
  for (size_t b = 0; b < skin.Bones.size(); ++b)
    if (skin.Bones[b].JointName == sid) {
      skin.RootBone = int32_t(b);
      break;
    }
  // Several bones may share a joint name: each takes the node, and the subtree below is walked
  // once with the last of them as the parent (what walking it once per bone would leave).
  struct TWalk {
    T3D_Skin& skin;
    // Gives every bone named by a child node its NodeName and parent, then goes down with that
    // bone as the parent. A node that matches no bone ends its branch, so nothing below it is
    // visited.
    void Visit(const TXML* node, int32_t bone) {
      for (int32_t c = 0; c < node->Count(); ++c) {
        const TXML* child = node->Items(c);
        if (child->Name != "node" || !child->Attributes) continue;
        const std::string childSid = Attribute(child, "sid");
        int32_t last = -1;
        for (size_t b = 0; b < skin.Bones.size(); ++b)
          if (skin.Bones[b].JointName == childSid) {
            skin.Bones[b].NodeName = Attribute(child, "name");
            skin.Bones[b].Parent = bone;
            last = int32_t(b);
          }
        if (last >= 0) Visit(child, last);
      }
    }
  } walk{skin};
  skin.Bones[size_t(skin.RootBone)].NodeName = Attribute(top, "name");
  // PoseLoop applies the attachment matrices to bones whose parent is exactly -1, so this value is
  // what lets the skeleton follow the bone it is attached to.
  skin.Bones[size_t(skin.RootBone)].Parent = -1;
  walk.Visit(top, skin.RootBone);
  return true;
}

bool Fail(std::string& reason, const char* why) {
  reason = why;
  return false;
}

}  // namespace

// Vertices and Indices are cleared at the start and filled only at the very end, so a failure
// leaves both empty. The skin is replaced earlier, before the geometry is looked up, and so may
// have changed even when this returns false.
bool Collada_ReadGeometry(const TXML& Root, const std::string& Name, int32_t VertexFormat,
                          uint8_t TangentMode, T3D_Skin* Skin, T3D_VertexArray& Vertices, TIntArray& Indices,
                          std::string& Reason) {
  Vertices.clear();
  Indices.clear();
  const int32_t upAxis = UpAxis(Root);
  std::vector<TWeightRecord> weights;
  bool skinned = false;
  if (Skin) {
    // Read into a local skin so that a failure, or a geometry without a skin, leaves the caller's
    // skeleton as it was.
    T3D_Skin read;
    if (!ReadSkin(Root, Name, upAxis, read, weights, Reason)) return false;
    // Also decides whether the corners below take bones and weights.
    skinned = !read.Bones.empty() || !weights.empty();
    if (skinned) {
      // Animations already loaded stay; the skeleton is replaced.
      read.Animations = Skin->Animations;
      *Skin = std::move(read);
    }
  }
  const TXML* geometries = Root.Child("library_geometries");
  const TXML* geometry = geometries ? geometries->FindChild("geometry", "name", Name, true) : nullptr;
  const TXML* mesh = geometry ? geometry->Child("mesh") : nullptr;
  if (!mesh) return Fail(Reason, "GEOMETRY NOT FOUND");

  const TSingleArray positions = SourceFloats(*mesh, "Position", "positions");
  const TSingleArray normals = SourceFloats(*mesh, "Normal", "normals");
  const TXML* uvSource = nullptr;
  const TSingleArray uvs = SourceFloats(*mesh, "UV0", "map1", &uvSource);
  // Floats per UV entry. Only the first two are used, so a stride of 3 steps over a third
  // coordinate.
  int32_t stride = 2;
  if (const TXML* accessor = Path(uvSource, {"technique_common", "accessor"})) {
    TIntArray s = SplitToInts(Attribute(accessor, "stride"));
    // A stride below 1 is ignored; zero would make every corner read the first entry.
    if (!s.empty() && s[0] >= 1) stride = s[0];
  }
  const TXML* sided = Path(geometry, {"extra", "technique", "double_sided"});
  const bool doubleSided = sided && sided->Text == "1";

  // The two layouts differ: polygons hold one p element per face, triangles a single p for all
  // faces. The source names searched for below differ as well.
  const TXML* primitive = mesh->Child("polygons");
  const bool polygons = primitive != nullptr;
  if (!primitive) primitive = mesh->Child("triangles");
  if (!primitive) return Fail(Reason, "NO TRIANGLES");
  // Offsets come from the position of each child, not from an offset attribute. With vertex,
  // normal and UV inputs followed by p, the offsets are 0, 1 and 2, and the index of p, 3, is the
  // number of indices per corner.
  int32_t tuple = -1, vertexOffset = -1, normalOffset = -1, uvOffset = -1;
  const char* keys[3] = {polygons ? "Vertex" : "vertices", polygons ? "Normal0" : "normals",
                         polygons ? "UV0" : "map1"};
  for (int32_t c = 0; c < primitive->Count(); ++c) {
    const TXML* child = primitive->Items(c);
    if (child->Name == "p") {
      tuple = c;
      break;
    }
    const std::string source = Attribute(child, "source");
    // The first matching input wins; later ones, such as a second UV set, still count towards the
    // tuple length.
    if (vertexOffset < 0 && source.find(keys[0]) != std::string::npos) vertexOffset = c;
    if (normalOffset < 0 && source.find(keys[1]) != std::string::npos) normalOffset = c;
    if (uvOffset < 0 && source.find(keys[2]) != std::string::npos) uvOffset = c;
  }
  // A p in first place would give a tuple length of 0, which the triangle count below divides by.
  if (tuple <= 0) return Fail(Reason, "NO INDEX LIST");
  if (vertexOffset < 0) return Fail(Reason, "NO VERTEX INPUT");
  const size_t L = size_t(tuple);

  T3D_GeometryBuild build;
  bool bad = false;
  // Builds the vertex whose index tuple starts at the given place in p. Errors go into the shared
  // flag, since the return value is the vertex; the loops stop on it and the result is rejected
  // after them.
  auto corner = [&](const TIntArray& p, size_t at) {
    T3D_Vertex v;
    // Gives -1 for an input the primitive does not have, which leaves that part of the vertex at
    // its default. A list that ends too soon gives -1 too, but also sets the flag.
    auto number = [&](int32_t offset) -> int64_t {
      if (offset < 0) return -1;
      if (at + size_t(offset) >= p.size()) {
        bad = true;
        return -1;
      }
      return p[at + size_t(offset)];
    };
    const int64_t i = number(vertexOffset), n = number(normalOffset), t = number(uvOffset);
    // The position is required, unlike normal and UV. With 9 floats, index 2 reaches element 8 and
    // passes, while index 3 would need element 11 and fails. The 64-bit sum cannot wrap.
    if (i < 0 || uint64_t(i) * 3 + 2 >= positions.size()) {
      bad = true;
      return v;
    }
    v.Position = {positions[size_t(i) * 3], positions[size_t(i) * 3 + 1], positions[size_t(i) * 3 + 2]};
    if (n >= 0) {
      if (uint64_t(n) * 3 + 2 >= normals.size())
        bad = true;
      else
        v.Normal = {normals[size_t(n) * 3], normals[size_t(n) * 3 + 1], normals[size_t(n) * 3 + 2]};
    }
    if (t >= 0) {
      // Index 4 with a stride of 3 reads floats 12 and 13. V is turned over, so 0.25 in the file
      // becomes 0.75.
      const uint64_t u = uint64_t(t) * uint64_t(stride);
      if (u + 1 >= uvs.size())
        bad = true;
      else
        v.UV[0] = uvs[size_t(u)], v.UV[1] = 1 - uvs[size_t(u) + 1];
    }
    // Weight records are found by position index, so all corners that share a position get the
    // same influences. Count is at most 4 here.
    if (skinned && size_t(i) < weights.size()) {
      const TWeightRecord& r = weights[size_t(i)];
      for (int32_t k = 0; k < r.Count; ++k) v.Bones[k] = uint8_t(r.Joints[k]), v.Weights[k] = r.Weights[k];
    }
    // Comes last, once position and normal are filled in from the file's axes.
    Geometry_ConvertVertex(v, upAxis);
    return v;
  };

  if (polygons) {
    // Each p gives one triangle from its first three tuples. Children other than p after the first
    // one are skipped.
    for (int32_t c = tuple; c < primitive->Count() && !bad; ++c) {
      const TXML* p = primitive->Items(c);
      if (p->Name != "p") continue;
      const TIntArray numbers = SplitToInts(p->Text);
      const T3D_Vertex a = corner(numbers, 0), b = corner(numbers, L), d = corner(numbers, 2 * L);
      // The corner order for a given flag is the reverse of the one in the triangles branch, so
      // the two calls cannot be merged without turning faces round.
      if (doubleSided)
        build.AddTriangle(a, b, d);
      else
        build.AddTriangle(d, b, a);
    }
  } else {
    const TIntArray numbers = SplitToInts(primitive->Items(tuple)->Text);
    // Whole triangles only: with 3 indices per corner a triangle takes 9, so 20 numbers give 2
    // triangles and the last 2 are left over.
    const size_t triangles = numbers.size() / (3 * L);
    for (size_t t = 0; t < triangles && !bad; ++t) {
      const T3D_Vertex a = corner(numbers, 3 * L * t), b = corner(numbers, 3 * L * t + L),
                       d = corner(numbers, 3 * L * t + 2 * L);
      if (doubleSided)
        build.AddTriangle(d, b, a);
      else
        build.AddTriangle(a, b, d);
    }
  }
  // Checked before processing, as the build may end in a half-filled vertex.
  if (bad) return Fail(Reason, "INDEX OUTSIDE ITS ARRAY");
  Geometry_Process(build, VertexFormat, TangentMode);
  Geometry_Weld(build);
  // Applied to the vertices left after Geometry_Weld, not to the raw number of corners.
  if (build.Vertices.size() > 65536) return Fail(Reason, "MORE THAN 65536 VERTICES");
  Vertices = std::move(build.Vertices);
  Indices = std::move(build.Indices);
  return true;
}

// Appends an animation and gives each bone a track at the same index, which is how TrackMatrix
// finds it. An existing name is not replaced, but PlayAnimation takes the last match, so the
// newest one plays. The Ordered flag of the new tracks is left to Skin_Prepare.
bool Collada_ReadAnimation(const TXML& Root, const std::string& AnimationName, T3D_Skin& Skin,
                           std::string& Reason) {
  (void)Reason;
  const int32_t upAxis = UpAxis(Root);
  Skin.Animations.push_back({AnimationName, 0});
  const size_t a = Skin.Animations.size() - 1;
  for (T3D_SkinBone& b : Skin.Bones) b.Tracks.resize(a + 1);
  // This reference stays valid only while nothing more is added to Animations.
  T3D_SkinAnimation& animation = Skin.Animations.back();

  if (!Skin.Bones.empty() && Skin.RootBone >= 0 && size_t(Skin.RootBone) < Skin.Bones.size()) {
    const TXML* scene = Path(&Root, {"library_visual_scenes", "visual_scene"});
    const TXML* top =
        scene ? scene->FindChild("node", "name", Skin.Bones[size_t(Skin.RootBone)].NodeName, false) : nullptr;
    struct TWalk {
      T3D_Skin& skin;
      size_t a;
      int32_t up;
      // Default is the matrix TrackMatrix returns for a track without keys and for times not after
      // the first key, so it is the bone's resting place in this animation.
      void Set(const TXML* node, size_t bone) {
        if (const TXML* m = node->Child("matrix"))
          skin.Bones[bone].Tracks[a].Default = MatrixAt(SplitToSingles(m->Text), 0, up);
      }
      // Matches nodes by name, against the NodeName stored with the skin, where the skin reader
      // matched joints by sid. Bones sharing a name all get the matrix, and the subtree is walked
      // once.
      void Visit(const TXML* node) {
        for (int32_t c = 0; c < node->Count(); ++c) {
          const TXML* child = node->Items(c);
          if (child->Name != "node" || !child->Attributes) continue;
          const std::string name = Attribute(child, "name");
          bool any = false;
          for (size_t b = 0; b < skin.Bones.size(); ++b)
            if (skin.Bones[b].NodeName == name) Set(child, b), any = true;
          if (any) Visit(child);
        }
      }
    } walk{Skin, a, upAxis};
    // The root is set separately, because Visit handles only the children of the node it is given.
    if (top) {
      walk.Set(top, size_t(Skin.RootBone));
      walk.Visit(top);
    }
  }

  const TXML* library = Root.Child("library_animations");
  const TXML* first = library ? library->Child("animation") : nullptr;
  if (first) {
    // Longest key time of any bone, in seconds: 1.5 becomes a Duration of 1500. Starting from 0
    // keeps the duration from going negative, which matters because Animation_TimeAndKey takes a
    // remainder by Duration + 1.
    double longest = 0;
    for (T3D_SkinBone& b : Skin.Bones) {
      const TXML* input = first->FindChild("source", "id", b.NodeName + "_matrix-input", false);
      // A bone without key times is not animated by the file and keeps only its Default matrix.
      if (!input) continue;
      T3D_SkinTrack& track = b.Tracks[a];
      if (const TXML* f = input->Child("float_array")) track.Times = SplitToSingles(f->Text);
      for (float t : track.Times) longest = std::max(longest, double(t));
      const TXML* output = first->FindChild("source", "id", b.NodeName + "_matrix-output", false);
      const TSingleArray numbers = output && output->Child("float_array")
                                       ? SplitToSingles(output->Child("float_array")->Text)
                                       : TSingleArray();
      track.Keys.clear();
      // One key per 16 numbers, with an incomplete last one dropped. The number of keys may differ
      // from the number of times; TrackMatrix uses the smaller of the two.
      for (size_t k = 0; k + 16 <= numbers.size(); k += 16)
        track.Keys.push_back(MatrixAt(numbers, k, upAxis));
    }
    // Kept inside int32: a hostile key time cannot overflow the duration.
    animation.Duration = int32_t(std::nearbyint(std::min(longest * 1000.0, 2147483647.0)));
  }
  return true;
}

// Appends to Names without clearing it. A geometry is listed only if the first float_array found
// in its mesh declares a count above zero, so empty ones are left out.
void Collada_FindNames(const TXML& Root, TStringArray& Names) {
  const TXML* library = Root.Child("library_geometries");
  if (!library) return;
  for (int32_t i = 0; i < library->Count(); ++i) {
    const TXML* g = library->Items(i);
    if (g->Name != "geometry" || !g->Attributes) continue;
    for (int32_t k = 0; k < g->Attributes->Count(); ++k) {
      const TXMLParam& p = g->Attributes->Item(k);
      if (p.Name != "name") continue;
      const TXML* array = Path(g, {"mesh", "source", "float_array"});
      const TIntArray count = SplitToInts(Attribute(array, "count"));
      if (!count.empty() && count[0] > 0) Names.push_back(p.Value);
    }
  }
}

// Follows the references from node to material, effect, sampler and image, and returns the bare
// file name. A broken link leaves an empty text for the next step to search with.
std::string Collada_FindTexture(const TXML& Root, const std::string& Name) {
  const TXML* scene = Path(&Root, {"library_visual_scenes", "visual_scene"});
  if (!scene) return std::string();
  auto target = [](const TXML* instance) {
    return Attribute(Path(instance, {"bind_material", "technique_common", "instance_material"}), "target");
  };
  // The loop does not stop at a match, so the last matching node decides the material.
  std::string material;
  for (int32_t i = 0; i < scene->Count(); ++i) {
    const TXML* node = scene->Items(i);
    if (node->Name != "node" || !node->Attributes) continue;
    for (int32_t k = 0; k < node->Attributes->Count(); ++k) {
      const TXMLParam& p = node->Attributes->Item(k);
      if (p.Name != "name" || p.Value != Name) {
        // The node has another name but may still instance the geometry, so its url is tried.
        if (const TXML* inst = node->FindChild("instance_geometry", "url", "#" + Name, true))
          material = target(inst);
      } else {
        // The node itself has the name: the instance may be directly in it, one node further down,
        // or a controller when the mesh is skinned.
        const TXML* inst = node->Child("instance_geometry");
        if (!inst) inst = Path(node, {"node", "instance_geometry"});
        if (!inst) inst = node->Child("instance_controller");
        if (inst) material = target(inst);
      }
    }
  }
  if (!material.empty() && material[0] == '#') material.erase(0, 1);
  // No node gave a material, so the one named on the geometry's own polygons is used.
  if (material.empty()) {
    const TXML* geometries = Root.Child("library_geometries");
    const TXML* g = geometries ? geometries->FindChild("geometry", "name", Name, true) : nullptr;
    material = Attribute(Path(g, {"mesh", "polygons"}), "material");
  }
  std::string effect;
  if (const TXML* materials = Root.Child("library_materials")) {
    const TXML* m = materials->FindChild("material", "name", material, true);
    if (!m) m = materials->FindChild("material", "id", material, true);
    const std::string url = Attribute(m ? m->Child("instance_effect") : nullptr, "url");
    // Drops the leading # of the reference. The check for empty is needed because substr(1) throws
    // on an empty string.
    if (!url.empty()) effect = url.substr(1);
  }
  std::string sampler;
  if (const TXML* effects = Root.Child("library_effects")) {
    for (int32_t i = 0; i < effects->Count(); ++i) {
      const TXML* e = effects->Items(i);
      const TXML* technique = Path(e, {"profile_COMMON", "technique"});
      if (Attribute(e, "id") != effect || !technique) continue;
      if (const TXML* t = Path(technique, {"lambert", "diffuse", "texture"}))
        sampler = Attribute(t, "texture");
      // Read second, so a blinn texture replaces a lambert one when the technique has both.
      if (const TXML* t = Path(technique, {"blinn", "diffuse", "texture"})) sampler = Attribute(t, "texture");
      break;
    }
  }
  const size_t cut = sampler.find("-sampler");
  // The suffix is 8 characters long: wood-png-sampler becomes wood-png, which is then looked up as
  // an image id.
  if (cut != std::string::npos) sampler.erase(cut, 8);
  std::string file;
  if (const TXML* images = Root.Child("library_images")) {
    for (int32_t i = 0; i < images->Count(); ++i) {
      const TXML* image = images->Items(i);
      if (Attribute(image, "id") != sampler) continue;
      if (const TXML* from = image->Child("init_from")) file = from->Text;
      break;
    }
  }
  // Both separators are cut in turn, so mixed paths work: ..\art/wood.png becomes art/wood.png,
  // then wood.png.
  size_t slash = file.find_last_of('\\');
  if (slash != std::string::npos) file.erase(0, slash + 1);
  slash = file.find_last_of('/');
  if (slash != std::string::npos) file.erase(0, slash + 1);
  return file;
}

namespace {

// A file that cannot be read is reported and D3D_HaltProc is called, but null is still returned,
// so each caller has to handle it.
std::unique_ptr<TXML> ReadTree(const char* routine, const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!Platform_ReadFile(path, bytes)) {
    Engine_AppendError(routine, path, "FILE NOT FOUND");
    D3D_HaltProc();
    return nullptr;
  }
  return TXML::CreateFromText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0);
}

}  // namespace

// The outputs are cleared before the file is read, so a missing file cannot leave an earlier mesh
// in them. The Path parameter hides the helper of that name here and in the loaders below.
bool Load_Geometry_XML(const std::string& Path, const std::string& Name, int32_t VertexFormat,
                       uint8_t TangentMode, T3D_Skin* Skin, T3D_VertexArray& Vertices, TIntArray& Indices) {
  Render_Log("Load_Geometry_XML(" + Path + ")");
  Vertices.clear();
  Indices.clear();
  auto root = ReadTree("Load_Geometry_XML", Path);
  if (!root) return false;
  std::string reason;
  if (Collada_ReadGeometry(*root, Name, VertexFormat, TangentMode, Skin, Vertices, Indices, reason))
    return true;
  Engine_AppendError("Load_Geometry_XML", Path, reason);
  return false;
}

bool Load_Animation_XML(const std::string& Path, const std::string& AnimationName, T3D_Skin& Skin) {
  auto root = ReadTree("Load_Animation_XML", Path);
  if (!root) return false;
  std::string reason;
  if (Collada_ReadAnimation(*root, AnimationName, Skin, reason)) return true;
  Engine_AppendError("Load_Animation_XML", Path, reason);
  return false;
}

// Names found are added to those already in the list; an unreadable file leaves it unchanged.
void Find_Names_XML(const std::string& Path, TStringArray& Names) {
  Render_Log("Find_Names_XML(" + Path + ")");
  if (auto root = ReadTree("Find_Names_XML", Path)) Collada_FindNames(*root, Names);
}

// An empty result can mean an unreadable file as well as a geometry without a texture.
std::string Find_Texture_XML(const std::string& Path, const std::string& Name) {
  Render_Log("Find_Texture_XML(" + Path + "," + Name + ")");
  auto root = ReadTree("Find_Texture_XML", Path);
  return root ? Collada_FindTexture(*root, Name) : std::string();
}
