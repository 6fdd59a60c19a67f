// Grass: the forest texture blended by its alpha over the ground, tinted, shadowed, fogged.
in vec2 vTexCoord;
in vec4 vTint;
in vec3 vWorld;
in vec4 vShadow;
in vec3 vEye;
in vec3 vSun;

float SunVisible(vec4 s) {
  vec3 c = s.xyz / max(s.w, 1e-6);
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  float occluder = 1.0 - texture(tv_Sampler[3], c.xy).r;
  return occluder + 0.006 >= c.z ? 1.0 : 0.0;
}

void main() {
  vec4 albedo = texture(tv_Sampler[0], vTexCoord);
  albedo.rgb = mix(albedo.rgb, albedo.rgb * vTint.rgb * 2.0, vTint.a);
  float sun = (0.5 + 0.5 * max(vSun.y, 0.0)) * SunVisible(vShadow);
  vec3 light = pc[6].rgb * pc[3].x * 0.1 * sun * pc[0].y + pc[7].rgb * pc[9].x * pc[0].x;
  float d = length(vWorld - vEye);
  float f = clamp((d - pc[4].y) / max(pc[4].z - pc[4].y, 1.0), 0.0, 1.0) * clamp(pc[4].w + 0.5, 0.0, 1.0);
  tv_FragColor = vec4(mix(albedo.rgb * light, pc[5].rgb, f), albedo.a);
}
