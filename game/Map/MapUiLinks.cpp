/*
 * Plugs the assault prompt and the item-to-screen lookup into hooks called from elsewhere.
 */
#include "game/Map/AssaultPrompt.h"
#include "game/Map/MapInput.h"
#include "game/Map/MapOverlay.h"
#include "game/Map/MapScreen.h"
#include "game/Shell/ScriptDriver.h"

void MapUi_Link() {
  MapScreenLinks.ShowAssault = Assault_Show;
  Script_MapPoint = Map_ItemScreenPoint;
}
