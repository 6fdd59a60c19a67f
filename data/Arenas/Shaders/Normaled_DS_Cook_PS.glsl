// Normal-mapped and skinned arena meshes (normal map, two sided, cook).
#define NORMAL_MAP
#define TWO_SIDED
#define COOK
in vec2 vTexCoord;
in vec4 vColor;
in vec3 vNormal;
in vec3 vTangent;
in vec3 vBinormal;
in vec3 vWorld;
in vec4 vCamera;
in float vDepth;
in vec4 vShadow1;
in vec4 vShadow2;
in vec4 vShadow3;
in vec3 vSun;

// The sun's view of the point in the cascade that holds it (stages 3-5 hold 1 - depth, so 0 is
// nothing in the way); a few taps spread by the cascade's blur ("Cascad" n "_XYdZ", 12-14). The sun
// stands 500000 units away, so single-precision depths carry a wide tolerance.
float Lit() {
  int c = vDepth < pc[11].x ? 0 : vDepth < pc[11].y ? 1 : vDepth < pc[11].z ? 2 : 3;
  if (c > 2) return 1.0;
  vec4 s = c == 0 ? vShadow1 : c == 1 ? vShadow2 : vShadow3;
  vec3 t = s.xyz / max(s.w, 1e-6);
  if (t.x <= 0.0 || t.x >= 1.0 || t.y <= 0.0 || t.y >= 1.0 || t.z >= 1.0) return 1.0;
  vec2 spread = max(pc[12 + c].xy, vec2(1.0 / 2048.0));
  float lit = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 o = (vec2(float(i % 2), float(i / 2)) - 0.5) * spread;
    float stored = c == 0 ? texture(tv_Sampler[3], t.xy + o).r
                 : c == 1 ? texture(tv_Sampler[4], t.xy + o).r : texture(tv_Sampler[5], t.xy + o).r;
    lit += 1.0 - stored + 0.005 >= t.z ? 1.0 : 0.0;
  }
  return lit * 0.25;
}

void main() {
  vec4 albedo = texture(tv_Sampler[0], vTexCoord);
  vec3 n = normalize(vNormal);
#ifdef NORMAL_MAP
  vec3 bump = texture(tv_Sampler[2], vTexCoord).rgb * 2.0 - 1.0;
  if (dot(bump, bump) > 0.01 && dot(vTangent, vTangent) > 0.01)
    n = normalize(n * max(bump.z, 0.2) + (normalize(vTangent) * bump.x + normalize(vBinormal) * bump.y) *
                  max(pc[8].x, 0.0));
#endif
#ifdef TWO_SIDED
  if (!gl_FrontFacing) n = -n;
#endif
  vec3 sunDir = normalize(vSun);
  float sun = max(dot(n, sunDir), 0.0);
#ifdef TEST
  tv_FragColor = vec4(albedo.rgb * (0.4 + 0.6 * sun), albedo.a * pc[22].x);
  return;
#endif
#ifdef FLAT
  vec3 colour = albedo.rgb;
#else
  float lit = Lit();
  // Sun (colour 6, power 3), sky from above (shadow colour 7 by ambient and sky light, 9), the
  // object's own ambient (0).
  vec3 light = pc[6].rgb * pc[3].x * 0.5 * sun * lit +
               pc[7].rgb * (pc[9].x + max(pc[0].x, 0.0)) * pc[9].z * (0.75 + 0.25 * n.y) * 2.0;
  vec3 colour = albedo.rgb * light;
#if defined(PHONG) || defined(COOK)
  vec3 toEye = normalize(pc[29].xyz - vWorld);
  vec3 h = normalize(toEye + sunDir);
  float gloss = texture(tv_Sampler[1], vTexCoord).r;
#ifdef COOK
  float nh = max(dot(n, h), 0.0);
  float spec = pow(nh, 48.0) * (0.04 + 0.96 * pow(1.0 - max(dot(toEye, h), 0.0), 5.0)) * 4.0;
#else
  float spec = pow(max(dot(reflect(-sunDir, n), toEye), 0.0), 24.0);
#endif
  colour += pc[6].rgb * spec * gloss * pc[10].x * max(pc[8].y, 0.0) * lit;
#endif
#endif
#ifdef WATER
  colour = mix(colour, pc[7].rgb * 0.6, 0.35);
#endif
  // Tints: the object's (21), then the whole scene's (20); exposure (26) scales to Gamma 100 = 1.
  colour = mix(colour, colour * pc[21].rgb, clamp(pc[21].w, 0.0, 1.0));
  colour = mix(colour, colour * pc[20].rgb, clamp(pc[20].w, 0.0, 1.0));
  colour *= pc[26].x * 0.25 * (pc[0].y > 0.0 ? pc[0].y : 1.0);
  // Fog (4): pc[4].x ^ distance is what is left of the view (0.01 at four fog distances); a fog factor of 1 is no fog.
  float seen = pow(clamp(pc[4].x, 0.0, 1.0), max(vDepth, 0.0));
  float fog = clamp((1.0 - seen) * pc[4].w, 0.0, 1.0);
  colour = mix(colour, mix(pc[5].rgb, pc[5].rgb * pc[19].rgb, clamp(pc[19].w, 0.0, 1.0)), fog);
  tv_FragColor = vec4(colour, albedo.a * pc[22].x);
}
