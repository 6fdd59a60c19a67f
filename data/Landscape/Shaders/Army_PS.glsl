// Army figures: diffuse (stage 0), gloss map (stage 1), normal map (stage 2), sun light where the shadow map
// (stage 3) sees the point, sky light, a touch of gloss, fog.
in vec2 vTexCoord;
in vec4 vColor;
in vec3 vNormal;
in vec3 vTangent;
in vec3 vBinormal;
in vec3 vWorld;
in vec4 vShadow;
in vec3 vEye;
in vec3 vSun;

float SunVisible(vec4 s) {
  vec3 c = s.xyz / max(s.w, 1e-6);
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  vec2 texel = 1.0 / vec2(textureSize(tv_Sampler[3], 0));
  float lit = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 o = (vec2(float(i % 2), float(i / 2)) - 0.5) * texel;
    lit += 1.0 - texture(tv_Sampler[3], c.xy + o).r + 0.003 >= c.z ? 1.0 : 0.0;
  }
  return lit * 0.25;
}

void main() {
  vec4 albedo = texture(tv_Sampler[0], vTexCoord);
  vec3 bump = texture(tv_Sampler[2], vTexCoord).rgb * 2.0 - 1.0;
  vec3 n = normalize(vNormal);
  if (dot(bump, bump) > 0.01 && dot(vTangent, vTangent) > 0.01)
    n = normalize(n * max(bump.z, 0.2) + (normalize(vTangent) * bump.x + normalize(vBinormal) * bump.y) * pc[8].x);
  vec3 toEye = normalize(vEye - vWorld);
  float lit = SunVisible(vShadow);
  float sun = max(dot(n, vSun), 0.0) * lit;
  float gloss = pow(max(dot(reflect(-vSun, n), toEye), 0.0), 24.0) * pc[8].y * lit * (0.5 + texture(tv_Sampler[1], vTexCoord).r);
  vec3 light = pc[6].rgb * pc[3].x * 0.1 * sun * pc[0].y + pc[7].rgb * pc[9].x * (0.6 + 0.4 * n.y) * pc[0].x;
  vec3 colour = albedo.rgb * light + pc[6].rgb * gloss * 0.3;
  colour = mix(colour, colour * pc[20].rgb, pc[20].w);
  float d = length(vWorld - vEye);
  float f = clamp((d - pc[4].y) / max(pc[4].z - pc[4].y, 1.0), 0.0, 1.0) * clamp(pc[4].w + 0.5, 0.0, 1.0);
  tv_FragColor = vec4(mix(colour, pc[5].rgb, f), albedo.a);
}
