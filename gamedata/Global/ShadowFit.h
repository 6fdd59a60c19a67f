#pragma once
// Fitting a shadow map to a slice of the camera's view: the slice's corners are projected into
// the light's view, the rectangle of least area that holds them is found, and matrices map that
// rectangle onto the shadow map and clip coordinates onto its texture coordinates. The map's and
// the arenas' shadow cascades use them. Single precision throughout.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Tv6_Math/Tv6_Math.h"

// Projects p onto the line AB; when the projection falls before A, A moves to it, when beyond B,
// B moves to it. Repeated over a point set it stretches the segment over all their projections.
void Line2_Clip(const TVec2& p, TVec2& a, TVec2& b);

// A rectangle candidate of the least-area fit: one edge between two projected points.
struct TShadowRectCandidate {
  TVec2 EdgeA, EdgeB;    // the edge, then stretched over every point's projection
  TVec2 PerpA, PerpB;    // the perpendicular through the edge's midpoint, stretched likewise
  int32_t I = 0, J = 0;  // the points that made the edge
  float Angle = 0;       // arctan of the edge's slope
  bool Usable = true;
  float Area = 0;
};

// The candidates of the 2D points: every pair i < j in order, then thinned: a candidate whose
// angle is within 0.001 of a later candidate's, or whose difference d from it has
// pi / 2 - d < 0.001, is dropped (a later one gives the same rectangle).
std::vector<TShadowRectCandidate> Shadow_RectCandidates(std::span<const TVec2> points);

// The smallest-area rectangle in the light's 2D view (each point projected by light and divided
// by its w) that holds all points, its corners in order around it. Only directions of edges
// between two points are tried, and only rectangles below 1,000,000 in area count. False when
// none does (fewer than two points, or a huge slice): the corners are then the axis-aligned
// rectangle around the projected points (all zero without points).
bool Shadow_MinAreaRect(std::span<const TVec3> points, const TMatrix4& light, TVec2& corner1, TVec2& corner2,
                        TVec2& corner3, TVec2& corner4);

// The matrix that maps the rectangle onto the square -1..1 (centre to the origin, the side
// corner1-corner2 turned onto the x axis, then scaled), with the rectangle's side lengths:
// width = |corner4 - corner3|, depth = |corner4 - corner1|.
void Shadow_RectMatrix(const TVec2& corner1, const TVec2& corner2, const TVec2& corner3, float& width,
                       float& depth, TMatrix4& matrix, const TVec2& corner4);

// Fits one cascade: the eight corners of the volume that the slice's view matrix shows between
// the two depths (screen corners (-1,-1), (1,-1), (1,1), (-1,1), near ones first), their
// least-area rectangle in the light's view, and its matrix and side lengths. False when the
// rectangle fit found none (the matrix then covers the axis-aligned rectangle).
bool Shadow_CascadeMatrix(const TMatrix4& view, const TMatrix4& light, float& depth, TMatrix4& matrix,
                          float& width, float nearDepth, float farDepth);

// matrix x scaling (0.5, -0.5, 1) x translation (0.5 + 0.5 / size, 0.5 + 0.5 / size, 0): clip
// coordinates to shadow-map texture coordinates with the half-texel offset.
void Shadow_TextureMatrix(const TMatrix4& matrix, TMatrix4& result, int32_t size);
