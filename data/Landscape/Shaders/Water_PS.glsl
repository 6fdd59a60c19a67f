// Water: two ripple normal maps (stages 0 and 1) drifting apart with "k_Time", the sky picture
// (stage 2) reflected by the rippled normal with a Fresnel weight, the sun's glint, the shadow
// map and fog. Deeper water is darker.
in vec2 vRipple;
in vec3 vWorld;
in vec4 vShadow;
in vec3 vEye;
in vec3 vSun;
in vec2 vDepthSky;

float SunVisible(vec4 s) {
  vec3 c = s.xyz / max(s.w, 1e-6);
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  float occluder = 1.0 - texture(tv_Sampler[3], c.xy).r;
  return occluder + 0.003 >= c.z ? 1.0 : 0.0;
}

void main() {
  float t = pc[2].x * 0.001;
  vec3 r1 = texture(tv_Sampler[0], vRipple * 0.7 + vec2(0.021, 0.013) * t).rgb * 2.0 - 1.0;
  vec3 r2 = texture(tv_Sampler[1], vRipple * 1.3 - vec2(0.011, 0.027) * t).rgb * 2.0 - 1.0;
  vec3 n = normalize(vec3(r1.x + r2.x, 4.0, r1.y + r2.y));
  vec3 toEye = normalize(vEye - vWorld);
  vec3 mirrored = reflect(-toEye, n);
  vec3 sky = texture(tv_Sampler[2], mirrored.xz * 0.5 + 0.5).rgb;
  float fresnel = 0.15 + 0.85 * pow(1.0 - max(dot(toEye, n), 0.0), 4.0);
  float depth = clamp(vDepthSky.x / 3.0, 0.0, 1.0);
  vec3 body = mix(vec3(0.10, 0.32, 0.45), vec3(0.02, 0.10, 0.28), depth);
  float lit = SunVisible(vShadow);
  vec3 light = pc[6].rgb * pc[3].x * 0.1 * (0.4 + 0.6 * lit) + pc[7].rgb * pc[9].x * (0.5 + 0.5 * vDepthSky.y);
  vec3 colour = mix(body * light, sky * body * 2.5 * (0.6 + 0.4 * lit), fresnel * 0.6);
  colour += pc[6].rgb * pow(max(dot(reflect(-vSun, n), toEye), 0.0), 200.0) * lit * 0.5;
  float d = length(vWorld - vEye);
  float f = clamp((d - pc[4].y) / max(pc[4].z - pc[4].y, 1.0), 0.0, 1.0) * clamp(pc[4].w + 0.5, 0.0, 1.0);
  tv_FragColor = vec4(mix(colour, pc[5].rgb, f), 1.0);
}
