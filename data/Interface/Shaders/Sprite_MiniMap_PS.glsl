// The minimap: the map image of stage 0 printed on the paper of stage 1, its colours softened
// towards the paper so that the markers over it stand out.
in vec2 vTexCoord;
in vec4 vColor;

void main() {
  vec4 map = texture(tv_Sampler[0], vTexCoord);
  vec4 paper = texture(tv_Sampler[1], vTexCoord * 3.0);
  float light = dot(map.rgb, vec3(0.299, 0.587, 0.114));
  vec3 printed = paper.rgb * (0.45 + 0.55 * light);
  tv_FragColor = vec4(mix(map.rgb, printed, 0.3), 1.0) * vColor;
}
