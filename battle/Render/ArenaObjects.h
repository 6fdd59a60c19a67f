#pragma once
// Arena objects in the scene "ARENA": each mesh object becomes one scene mesh, sharing its mesh
// with objects of the same file, mesh name and kind; its constants, shaders, states and textures
// follow its material; skinned objects get their animation and hard-point attachments.
#include <cstdint>
#include <string>

#include "battle/Render/ArenaPipe.h"

enum : int32_t {
  ARENA_SETUP_MATERIAL = 0,
  ARENA_SETUP_ANIMATION = 1,
  ARENA_SETUP_ATTACHMENTS = 2,
  ARENA_SETUP_PIXEL_SHADER = 4,
};

// Vertex format and load mode of a kind (the load mode of a tree crown depends on its file).
int32_t Arena_VertexFormat(TArenaObjectKind kind);
int32_t Arena_LoadMode(TArenaObjectKind kind, const std::string& meshFile);

void Arena_LoadObjectMesh(TArena& arena, int32_t object, const std::string& meshFile,
                          const std::string& meshName);
void Arena_SetupObject(TArena& arena, int32_t object, int32_t mode);
void Arena_SetSSAO(TArena& arena);
void Arena_SetObjectTransform(TArena& arena, int32_t object);
void Arena_FreeObjectMesh(TArena& arena, int32_t object);
// Re-places the objects that follow the camera (sky objects).
void Arena_PlaceCameraFixedObjects(TArena& arena);

// Reads a whole scene file, loads every kept object and sets the scene up for drawing. A missing
// or refused file leaves the default scene with one error line.
bool Arena_LoadScene(TArena& arena, const std::string& fileName);
// Only the settings of a scene file: light, fog and colours for another time of day.
bool Arena_LoadSceneSettings(TArena& arena, const std::string& fileName);
// The tag filter, written into the scene meshes too.
void Arena_SetTags(TArena& arena, const std::string& tagList);
// The objects' timed looks at the engine's clock t (ms): fades in and out ("k_Alpha"), the frame of
// a texture animation grid ("k_TexAnimation") and the level of a texture modification
// ("k_TextureFX").
void Arena_AnimateObjects(TArena& arena, int32_t t);
