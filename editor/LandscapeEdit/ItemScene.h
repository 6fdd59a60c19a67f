#pragma once
// The scene side of the map items the tools place and move: which model an item shows, its
// instances in "MAP" and their transform after the item's record changed.
#include <cstdint>
#include <vector>

#include "editor/LandscapeEdit/ToolContext.h"

// The model table index of a building (4) or object (5) of the category and model number, 0 when
// the pair names no loaded model.
int32_t Tool_ModelIndex(const TToolContext& tool, int32_t kind, int32_t category, int32_t model);
// The mesh slots an item of the kind shows (models, figures, markers); null for none.
const std::vector<int32_t>* Tool_ItemMeshes(const TToolContext& tool, int32_t kind, int32_t index);
bool Tool_ItemExists(const TToolContext& tool, int32_t kind, int32_t index);
TVec3 Tool_ItemPosition(const TToolContext& tool, int32_t kind, int32_t index);
// The footprint radius of building index's model at scale 1 (0 for an unknown model).
float Tool_BuildingRadius(const TToolContext& tool, int32_t index);
// An object's turns about X and Z, kept as reals in the record.
float Tool_ObjectTilt(const TMapObject& object, int32_t axis);
void Tool_SetObjectTilt(TMapObject& object, int32_t axis, float angle);
// The item's instance list of the kind, grown to hold index; null for other kinds.
std::vector<int32_t>* Tool_Instances(TToolContext& tool, int32_t kind, int32_t index);
void Tool_RemoveSceneMeshes(TToolContext& tool, std::vector<int32_t>& meshes);
// An event point's marker into "MAP".
void Tool_AddPointItem(TToolContext& tool, int32_t index);

// The item's position, turns and scale onto its root instance.
void Tool_UpdateObject(TToolContext& tool, int32_t kind, int32_t index);
// A building shown anew, so that a changed category or model shows.
void Tool_RebuildBuilding(TToolContext& tool, int32_t kind, int32_t index);
// The bridge decks read again from the scene's buildings as they stand.
void Tool_RebuildDecks(TToolContext& tool);
