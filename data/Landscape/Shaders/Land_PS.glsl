// Terrain: the layers blended by weight (colour atlas on stage 0, normal atlas on stage 2), lit by
// the sun where the shadow map (stage 3) sees it and by the sky as far as the baked visibility
// lets it, then fogged by distance.
in vec4 vUV12;
in vec4 vUV34;
in vec4 vWeights;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vShadow;
in vec3 vEye;
in vec3 vSun;
in vec2 vBaked;

// 1 where the sun reaches the point: the stored 1 - depth of the nearest occluder, 2 x 2 taps.
float SunVisible(vec4 s) {
  vec3 c = s.xyz / max(s.w, 1e-6);
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  vec2 texel = 1.0 / vec2(textureSize(tv_Sampler[3], 0));
  float lit = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 o = (vec2(float(i % 2), float(i / 2)) - 0.5) * texel;
    float occluder = 1.0 - texture(tv_Sampler[3], c.xy + o).r;
    lit += occluder + 0.003 >= c.z ? 1.0 : 0.0;
  }
  return lit * 0.25;
}

vec3 Fogged(vec3 colour) {
  float d = length(vWorld - vEye);
  float f = clamp((d - pc[4].y) / max(pc[4].z - pc[4].y, 1.0), 0.0, 1.0) * clamp(pc[4].w + 0.5, 0.0, 1.0);
  vec3 fog = mix(pc[5].rgb, pc[5].rgb * pc[19].rgb, pc[19].w);
  return mix(colour, fog, f);
}

void main() {
  vec2 uv[4] = vec2[4](vUV12.xy, vUV12.zw, vUV34.xy, vUV34.zw);
  float total = dot(vWeights, vec4(1.0));
  vec4 w = total > 0.0 ? vWeights / total : vec4(1.0, 0.0, 0.0, 0.0);
  vec3 albedo = vec3(0.0), bump = vec3(0.0);
  for (int k = 0; k < 4; ++k) {
    if (w[k] <= 0.0) continue;
    albedo += w[k] * texture(tv_Sampler[0], uv[k]).rgb;
    bump += w[k] * (texture(tv_Sampler[2], uv[k]).rgb * 2.0 - 1.0);
  }
  // The atlas runs u along x and v against z.
  vec3 n = normalize(vNormal);
  vec3 t = normalize(vec3(1.0, 0.0, 0.0) - n * n.x), b = normalize(cross(t, n));
  n = normalize(n * max(bump.z, 0.2) + (t * bump.x + b * bump.y) * pc[8].x);
  float sun = max(dot(n, vSun), 0.0) * SunVisible(vShadow);
  float sky = (0.35 + 0.65 * vBaked.x) * (0.8 + 0.2 * vBaked.y);
  vec3 light = pc[6].rgb * pc[3].x * 0.1 * sun * pc[0].y + pc[7].rgb * pc[9].x * sky * pc[0].x;
  vec3 colour = albedo * light;
  colour = mix(colour, colour * pc[20].rgb, pc[20].w);
  tv_FragColor = vec4(Fogged(colour), 1.0);
}
