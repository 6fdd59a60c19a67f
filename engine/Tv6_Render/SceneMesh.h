#pragma once
// Scene meshes: placed instances of a mesh in a scene, with their own world matrix, textures,
// shaders and render-state overrides, constants, group bits, draw ranges per pass, attachment to
// a parent's bone, and the animated bone and skinning matrices of skinned meshes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Tv6_Render/Meshes.h"
#include "engine/Tv6_Render/SpriteTypes.h"

class T3D_Scene;

enum : uint8_t { RANGE_DRAW = 1, RANGE_PARTLY = 2, RANGE_SKIP = 3 };

struct T3D_BoundRange {
  uint8_t State = RANGE_SKIP;
  int32_t First = 0;
  int32_t Count = 0;
};
using T3D_BoundInfo = std::vector<T3D_BoundRange>;

struct T3D_SceneMeshTexture {
  int32_t Slot = -1;
  int32_t Stage = 0;
  uint8_t Clamp = 0;
  int32_t Priority = 1;
};

struct T3D_AttachNode {
  int32_t Mesh = -1;  // scene-mesh index; -1 free
  TIntArray Children;
};

// Key modes of the bone evaluation.
enum : int32_t { KEY_INTERPOLATE = 0, KEY_FIRST = 1, KEY_LAST = 2 };

class T3D_SceneMesh : public T3D_BaseMesh {
 public:
  T3D_Scene* Scene = nullptr;
  int32_t Mesh = -1;
  int32_t Index = -1;
  int32_t Groups = 1;
  int32_t SortLayer = 0;
  uint8_t AlwaysVisible = 0;
  uint8_t Visible = 1;
  T3D_BoundInfo Ranges;
  uint8_t Drawable = 1;
  uint8_t NoMesh = 0;
  const TMatrix4* AttachmentBone = nullptr;
  TMatrix4 AttachmentBind = Matrix_Identity();
  TMatrix4 AttachmentResult = Matrix_Identity();
  // Owned one by one, so a child's attachment pointer stays valid while the parent lives.
  std::vector<std::unique_ptr<TMatrix4>> BoneMatrices;
  std::vector<std::unique_ptr<TMatrix4>> SkinningMatrices;
  uint8_t Interpolate = 1;
  T3D_RenderStates States{};
  T3D_ShaderConstant Constants{1, {}};
  std::vector<T3D_PassShader> Shaders;
  std::vector<T3D_SceneMeshTexture> Textures;

  T3D_SceneMesh(T3D_Render* render, const std::string& name, T3D_Scene* scene);
  // The mesh behind the instance, or none.
  T3D_Mesh* GetMesh() const;
  void SetTexture(const std::string& path, int32_t stage, uint8_t clamp);
  void SetShader(const std::string& path, const std::string& passName, uint8_t kind);
  void SetState(int32_t mask, int32_t value);
  void Attach(int32_t child, const std::string& boneName);
  void AttachByName(const std::string& childName, const std::string& boneName);
  void Detach(int32_t index);
  void DetachByName(const std::string& name);
  void PlayAnimation(const std::string& name, int32_t time, int32_t mode);
  void Calc_Animation(int32_t animation, int32_t time, int32_t mode);
  void Calc_BlendedAnimation(int32_t a, int32_t b, int32_t timeA, int32_t timeB, int32_t modeA, int32_t modeB,
                             float factor);
  void CalcVisibility(const std::string& constantName, float minX, float minY, float maxX, float maxY);
  // Bone matrices of one animation (evaluated from the root bone down), before skinning.
  void EvaluateBones(int32_t animation, float time, int32_t keyMode, bool interpolate);
  void CalcSkinning();
};

// Time and key mode of an animation of duration D under a play mode (0 loop, 1 clamp, 2, 3).
void Animation_TimeAndKey(int32_t mode, int32_t duration, int32_t time, float& outTime, int32_t& outKey);
// Class of a box of eight corners against a view-projection matrix and a region of 0..1 screen
// units: 1 inside, 2 partly inside, 3 outside.
int32_t Visibility_BoxClass(const float corners[8][3], const TMatrix4& q, float minX, float minY, float maxX,
                            float maxY);
