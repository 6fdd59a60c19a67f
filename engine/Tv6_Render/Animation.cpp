// Skeletal animation of scene meshes: one animation or a blend of two, keys interpolated as
// dual quaternions, bone matrices from the root bone down, then the skinning matrices.
#include <algorithm>
#include <array>
#include <cstdint>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TV_POSE_AVX2 1
#endif

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/SceneMesh.h"
#include "engine/Tv6_System/ErrorText.h"

namespace {

// The ordinary product a . b.
[[gnu::always_inline]] inline TMatrix4 Product(const TMatrix4& a, const TMatrix4& b) {
  return Matrix_Multiply(b, a);
}

struct TPlainProduct {
  [[gnu::always_inline]] TMatrix4 operator()(const TMatrix4& a, const TMatrix4& b) const {
    return Product(a, b);
  }
};

#ifdef TV_POSE_AVX2
// Product(a, b) four columns at a time: every element is the same double sum in the same order,
// and the target leaves fused multiply-add out, so the bits match the plain product.
struct TWideProduct {
  [[gnu::target("avx2")]] TMatrix4 operator()(const TMatrix4& a, const TMatrix4& b) const {
    TMatrix4 out;
    const __m256d b0 = _mm256_cvtps_pd(_mm_loadu_ps(&b.m[0])), b1 = _mm256_cvtps_pd(_mm_loadu_ps(&b.m[4])),
                  b2 = _mm256_cvtps_pd(_mm_loadu_ps(&b.m[8])), b3 = _mm256_cvtps_pd(_mm_loadu_ps(&b.m[12]));
    for (int i = 0; i < 4; ++i) {
      const __m256d ai = _mm256_cvtps_pd(_mm_loadu_ps(&a.m[4 * i]));
      __m256d s = _mm256_add_pd(_mm256_setzero_pd(), _mm256_mul_pd(b0, _mm256_permute4x64_pd(ai, 0x00)));
      s = _mm256_add_pd(s, _mm256_mul_pd(b1, _mm256_permute4x64_pd(ai, 0x55)));
      s = _mm256_add_pd(s, _mm256_mul_pd(b2, _mm256_permute4x64_pd(ai, 0xAA)));
      s = _mm256_add_pd(s, _mm256_mul_pd(b3, _mm256_permute4x64_pd(ai, 0xFF)));
      _mm_storeu_ps(&out.m[4 * i], _mm256_cvtpd_ps(s));
    }
    return out;
  }
};
#endif

bool NotSkinned(const T3D_SceneMesh& sm, const T3D_Mesh* mesh, const char* routine) {
  if (mesh && mesh->VertexFormat == MESH_SKINNED) return false;
  Engine_AppendErrorLine("T3D_SceneMesh(" + sm.MeshName + ")." + routine + " -> NOT SKINNED MESH!");
  D3D_HaltProc();
  return true;
}

// The local matrix of a bone's track at a time.
TMatrix4 TrackMatrix(const T3D_SkinBone& bone, size_t a, float t, int32_t keyMode, bool interpolate) {
  if (a >= bone.Tracks.size()) return Matrix_Identity();
  const T3D_SkinTrack& track = bone.Tracks[a];
  const size_t n = std::min(track.Times.size(), track.Keys.size());
  if (n == 0) return track.Default;
  if (keyMode == KEY_FIRST) return track.Keys[0];
  if (keyMode == KEY_LAST) return track.Keys[n - 1];
  // The last key before t wins; a following key at or after t brackets it. Only indices are
  // kept while searching: the matrices are copied once. Times that never decrease give the same
  // key by halving.
  if (track.Ordered && track.Times.size() == n) {
    size_t lo = 0, hi = n;  // the first key not before t
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      if (t > track.Times[mid] * 1000.0f)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo == 0) return track.Default;
    const size_t j = lo - 1;
    if (j + 1 < n && interpolate) {
      const float t0 = track.Times[j] * 1000.0f, t1 = track.Times[j + 1] * 1000.0f;
      return DualQuat_ToMatrix(DualQuat_Lerp(DualQuat_FromMatrix(track.Keys[j]),
                                             DualQuat_FromMatrix(track.Keys[j + 1]), (t - t0) / (t1 - t0)));
    }
    return track.Keys[j];
  }
  size_t last = n;
  for (size_t j = 0; j < n; ++j) {
    if (!(t > track.Times[j] * 1000.0f)) continue;
    last = j;
    if (j + 1 < n && t <= track.Times[j + 1] * 1000.0f) {
      if (!interpolate) break;
      const float t0 = track.Times[j] * 1000.0f, t1 = track.Times[j + 1] * 1000.0f;
      const float s = (t - t0) / (t1 - t0);
      return DualQuat_ToMatrix(
          DualQuat_Lerp(DualQuat_FromMatrix(track.Keys[j]), DualQuat_FromMatrix(track.Keys[j + 1]), s));
    }
  }
  return last < n ? track.Keys[last] : track.Default;
}

}  // namespace

void Animation_TimeAndKey(int32_t mode, int32_t duration, int32_t time, float& outTime, int32_t& outKey) {
  outKey = KEY_INTERPOLATE;
  outTime = float(time);
  if (mode == 0) {
    outTime = float(int64_t(time) % (int64_t(duration) + 1));
    return;
  }
  if (time < 0)
    outKey = mode == 2 ? KEY_LAST : KEY_FIRST;
  else if (time > duration)
    outKey = mode == 3 ? KEY_FIRST : KEY_LAST;
}

void Skin_EvaluationOrder(const T3D_Skin& skin, TIntArray& order) {
  order.clear();
  const size_t count = skin.Bones.size();
  if (count == 0 || skin.RootBone < 0 || size_t(skin.RootBone) >= count) return;
  // A parent cycle in a file cannot loop: every bone is taken once.
  thread_local std::vector<int32_t> firstChild, nextSibling, stack;
  thread_local std::vector<uint8_t> seen;
  firstChild.assign(count, -1), nextSibling.assign(count, -1), seen.assign(count, 0);
  for (size_t b = count; b-- > 0;) {
    const int32_t p = skin.Bones[b].Parent;
    if (p >= 0 && size_t(p) < count)
      nextSibling[b] = firstChild[size_t(p)], firstChild[size_t(p)] = int32_t(b);
  }
  stack.clear();
  stack.push_back(skin.RootBone);
  while (!stack.empty()) {
    const size_t i = size_t(stack.back());
    stack.pop_back();
    if (seen[i]) continue;
    seen[i] = 1;
    order.push_back(int32_t(i));
    // Pushed last child first, so children are taken in bone order.
    const size_t mark = stack.size();
    for (int32_t c = firstChild[i]; c >= 0; c = nextSibling[size_t(c)]) stack.push_back(c);
    std::reverse(stack.begin() + std::ptrdiff_t(mark), stack.end());
  }
}

void Skin_Prepare(T3D_Skin& skin) {
  for (T3D_SkinBone& bone : skin.Bones)
    for (T3D_SkinTrack& track : bone.Tracks)
      track.Ordered = std::is_sorted(track.Times.begin(), track.Times.end()) ? 1 : 0;
  skin.BindProducts.resize(skin.Bones.size());
  for (size_t i = 0; i < skin.Bones.size(); ++i)
    skin.BindProducts[i] = Product(skin.Bones[i].InverseBind, skin.BindShape);
  Skin_EvaluationOrder(skin, skin.Order);
}

namespace {

void Skinning(T3D_SceneMesh& sm, const T3D_Skin& skin) {
  const size_t count = std::min({skin.Bones.size(), sm.BoneMatrices.size(), sm.SkinningMatrices.size()});
  const bool prepared = skin.BindProducts.size() == skin.Bones.size();
  for (size_t i = 0; i < count; ++i)
    *sm.SkinningMatrices[i] =
        prepared ? Product(*sm.BoneMatrices[i], skin.BindProducts[i])
                 : Product(Product(*sm.BoneMatrices[i], skin.Bones[i].InverseBind), skin.BindShape);
}

struct TBoneLoop {
  T3D_SceneMesh& sm;
  const T3D_Skin& skin;
  const TIntArray& order;
  int32_t animation;
  float time;
  int32_t keyMode;
  bool valid, interpolate, fused;
};

template <class TProduct>
[[gnu::always_inline]] inline void PoseLoop(const TBoneLoop& l, TProduct product) {
  const size_t count = l.skin.Bones.size();
  T3D_SceneMesh& sm = l.sm;
  for (int32_t b : l.order) {
    const size_t i = size_t(b);
    const T3D_SkinBone& bone = l.skin.Bones[i];
    TMatrix4 m = l.valid ? TrackMatrix(bone, size_t(l.animation), l.time, l.keyMode, l.interpolate)
                         : Matrix_Identity();
    if (bone.Parent >= 0 && size_t(bone.Parent) < count) {
      m = product(*sm.BoneMatrices[size_t(bone.Parent)], m);
    } else if (bone.Parent == -1 && sm.AttachmentBone) {
      m = product(product(*sm.AttachmentBone, sm.AttachmentBind), m);
    }
    *sm.BoneMatrices[i] = m;
    if (l.fused) *sm.SkinningMatrices[i] = product(m, l.skin.BindProducts[i]);
  }
}

#ifdef TV_POSE_AVX2
// Flattened so that the wide products are inlined into the loop.
[[gnu::target("avx2"), gnu::flatten]] void PoseLoopWide(const TBoneLoop& l) { PoseLoop(l, TWideProduct()); }
#endif

// Bone matrices from the root down; with skinning, the skinning matrices too (in the same pass
// when every bone is reached, else afterwards for all).
void PoseBones(T3D_SceneMesh& sm, const T3D_Skin& skin, int32_t animation, float time, int32_t keyMode,
               bool interpolate, bool skinning) {
  const size_t count = skin.Bones.size();
  // Bones loaded after the instance was placed get their matrices now; existing ones stay put,
  // as attached children hold their addresses.
  while (sm.BoneMatrices.size() < count)
    sm.BoneMatrices.push_back(std::make_unique<TMatrix4>(Matrix_Identity()));
  while (sm.SkinningMatrices.size() < count)
    sm.SkinningMatrices.push_back(std::make_unique<TMatrix4>(Matrix_Identity()));
  const bool valid = animation >= 0 && size_t(animation) < skin.Animations.size();
  const bool prepared = skin.BindProducts.size() == count && !skin.Order.empty();
  thread_local TIntArray worked;
  const TIntArray* order = &skin.Order;
  if (!prepared) {
    Skin_EvaluationOrder(skin, worked);
    order = &worked;
  }
  const bool fused = skinning && prepared && order->size() == count;
  const TBoneLoop loop{sm, skin, *order, animation, time, keyMode, valid, interpolate, fused};
#ifdef TV_POSE_AVX2
  // Four columns per register where the processor has them; the bits are the same either way.
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide && Pose_WideProducts)
    PoseLoopWide(loop);
  else
#endif
    PoseLoop(loop, TPlainProduct());
  if (skinning && !fused) Skinning(sm, skin);
}

}  // namespace

bool Pose_WideProducts = true;

void T3D_SceneMesh::EvaluateBones(int32_t animation, float time, int32_t keyMode, bool interpolate) {
  if (const T3D_Mesh* mesh = GetMesh())
    PoseBones(*this, mesh->Skin, animation, time, keyMode, interpolate, false);
}

void T3D_SceneMesh::CalcSkinning() {
  if (const T3D_Mesh* mesh = GetMesh()) Skinning(*this, mesh->Skin);
}

void T3D_SceneMesh::PlayAnimation(const std::string& name, int32_t time, int32_t mode) {
  int32_t index = -1;
  if (const T3D_Mesh* mesh = GetMesh())
    for (size_t a = 0; a < mesh->Skin.Animations.size(); ++a)
      if (mesh->Skin.Animations[a].Name == name) index = int32_t(a);
  Calc_Animation(index, time, mode);
}

void T3D_SceneMesh::Calc_Animation(int32_t animation, int32_t time, int32_t mode) {
  const T3D_Mesh* mesh = GetMesh();
  if (NotSkinned(*this, mesh, "Calc_Animation")) return;
  const auto& animations = mesh->Skin.Animations;
  float t = 0;
  int32_t key = KEY_INTERPOLATE;
  if (animation >= 0 && size_t(animation) < animations.size())
    Animation_TimeAndKey(mode, animations[size_t(animation)].Duration, time, t, key);
  PoseBones(*this, mesh->Skin, animation, t, key, Interpolate != 0, true);
}

void T3D_SceneMesh::Calc_BlendedAnimation(int32_t a, int32_t b, int32_t timeA, int32_t timeB, int32_t modeA,
                                          int32_t modeB, float factor) {
  const T3D_Mesh* mesh = GetMesh();
  if (NotSkinned(*this, mesh, "Calc_BlendedAnimation")) return;
  const auto& animations = mesh->Skin.Animations;
  if (animations.empty()) {
    EvaluateBones(-1, 0, KEY_INTERPOLATE, true);
    CalcSkinning();
    return;
  }
  const bool validA = a >= 0 && size_t(a) < animations.size(),
             validB = b >= 0 && size_t(b) < animations.size();
  std::array<TMatrix4, Mesh_MaxBones> poseA;
  size_t kept = 0;
  float t = 0;
  int32_t key = KEY_INTERPOLATE;
  if (validA) {
    Animation_TimeAndKey(modeA, animations[size_t(a)].Duration, timeA, t, key);
    EvaluateBones(a, t, key, true);
    kept = std::min(BoneMatrices.size(), poseA.size());
    for (size_t i = 0; i < kept; ++i) poseA[i] = *BoneMatrices[i];
  }
  if (validB) {
    Animation_TimeAndKey(modeB, animations[size_t(b)].Duration, timeB, t, key);
    EvaluateBones(b, t, key, true);
  }
  if (validA && validB)
    for (size_t i = 0; i < kept; ++i)
      *BoneMatrices[i] = DualQuat_ToMatrix(
          DualQuat_Lerp(DualQuat_FromMatrix(poseA[i]), DualQuat_FromMatrix(*BoneMatrices[i]), factor));
  CalcSkinning();
}
