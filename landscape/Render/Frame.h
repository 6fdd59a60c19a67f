#pragma once
// Renders of the map scene besides picking: the top view of item codes that passability reads
// (the index map) and the top view of heights (the height map), with their projections.
#include <cstdint>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "landscape/Light.h"
#include "landscape/Render/MapPipe.h"
#include "landscape/Render/MapRender.h"

struct TMapState;

// What a frame needs beside the pipe: the map, the light and the lists whose materials follow it.
struct TMapFrameInputs {
  const TMapState* Map = nullptr;
  TLightState* Light = nullptr;
  TLightPipeInputs LightInputs;
  TMapMaterialLists Lists;
};

// Two texels per grid unit, X from 0 at the left edge, Z from N at the top edge; depth 0.5.
TMatrix4 MapPipe_IndexMapProjection(int32_t size, int32_t n);
// One texel per grid unit, X from 0 at the left, Z from N at the top; higher points are nearer.
TMatrix4 MapPipe_HeightMapProjection(int32_t size, int32_t n);

// The map-image projection: the square 128..N - 128 fills the centred b x size pixels.
TMatrix4 MapPipe_MapImageProjection(float b, int32_t n);

// One frame of the map into the view; returns whether the camera had changed.
bool MapPipe_RenderFrame(TMapPipe& pipe, const TMapRenderHost& host, TMapFrameInputs& inputs);
// The whole playable map from straight above into MapImageTarget (and MapImageCopy in the editor),
// pixelSize x pixelSize pixels centred (0: the whole target), lit as the view is and without its
// distance fog. Leaves the camera and its matrices changed: the caller saves and restores them.
void MapPipe_RenderMapImage(TMapPipe& pipe, const TMapRenderHost& host, TMapFrameInputs& inputs,
                            int32_t pixelSize);

// Draws "MAP_INDEX" and copies it into IndexMapCopy; the standard passes are on again after.
void MapPipe_RenderIndexMap(TMapPipe& pipe, const TMapRenderHost& host, int32_t n, bool updateAttachments);
// Draws "MAP_HEIGHT" and copies it into HeightMapCopy.
void MapPipe_RenderHeightMap(TMapPipe& pipe, const TMapRenderHost& host, int32_t n);
