/*
 * Connects the passability calculation to a live scene: Land_CalkPassabilityOnMap fills a
 * TPassabilitySources with callbacks and hands it to Land_CalkPassability. One callback draws the
 * index map and locks its readable copy, its partner unlocks it, and another asks
 * Building_ModelCollision about a building. The callbacks capture locals by reference, so they are
 * usable only during that call.
 */
#include "landscape/Render/PassabilityMap.h"

#include "engine/Tv6_Render/Render.h"
#include "engine/Tv6_Render/Texture.h"
#include "landscape/Render/Frame.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/WorldResources.h"
#include "landscape/Terrain.h"
#include "landscape/TerrainGrid.h"
#include "platform/Video/VideoDevice.h"

bool Building_ModelCollision(const TMapState& map, const TWorldResources& world, int32_t building) {
  if (building < 1 || building > map.MapBuildingCount) return false;
  const TMapBuilding& b = map.MapBuildings[size_t(building)];
  if (b.Category < 1 || b.Category > BUILDING_CATEGORY_COUNT || b.Model < 0) return false;
  // Model counts from the first entry of its category: First 10 and Model 2 read flag 12. The sum
  // is taken in 64 bits so it cannot overflow, and index 0 is refused.
  const int64_t model = int64_t(world.BuildingModelRanges[size_t(b.Category)].First) + b.Model;
  return model >= 1 && model < int64_t(world.BuildingModelCollision.size()) &&
         world.BuildingModelCollision[size_t(model)] != 0;
}

void Land_CalkPassabilityOnMap(TMapState& map, const TTerrainState& terrain, std::span<const int32_t> cells,
                               TMapPipe* pipe, const TMapRenderHost& host, const TWorldResources* world,
                               const TBridgeDecks& decks) {
  TPassabilitySources sources;
  sources.Decks = decks;
  sources.ProgressStep = [&host] { host.Step(); };
  if (world)
    sources.ModelCollision = [&map, world](int32_t building) {
      return Building_ModelCollision(map, *world, building);
    };
  T3D_Render* render = host.Render;
  const T3D_Texture* copy = render && pipe ? render->Texture_Get(pipe->IndexMapCopy) : nullptr;
  bool locked = false;
  sources.RenderIndexPicture = [&](TIndexPicture& picture) {
    if (!copy || !copy->OffScreenSurface || !render->Device) return false;
    MapPipe_RenderIndexMap(*pipe, host, Land_MapSide(map), true);
    TVideoLockedRect rect{};
    if (render->Device->LockRect(copy->OffScreenSurface, &rect, nullptr, D3DLOCK_READONLY) != D3D_OK)
      return false;
    locked = true;
    picture.Pixels = static_cast<const uint16_t*>(rect.bits);
    picture.Width = copy->AllocWidth, picture.Height = copy->AllocHeight;
    // The lock gives the pitch in bytes and a pixel takes two, so 2048 bytes become a row step of
    // 1024.
    picture.Pitch = rect.pitch / 2;
    return true;
  };
  sources.ReleaseIndexPicture = [&] {
    // Does nothing unless a lock was obtained; clearing the flag keeps a second call from
    // unlocking twice.
    if (locked) render->Device->UnlockRect(copy->OffScreenSurface);
    locked = false;
  };
  Land_CalkPassability(map, terrain, cells, sources);
  if (cells.empty()) host.LogLine(6, "Генерация карты проходимости");
}
