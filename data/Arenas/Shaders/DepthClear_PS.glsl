// Clears the outermost texel ring of a cascade to "nothing in the way": clamped look-ups past the
// cascade's edge then read no occluder instead of whatever touched the border.
in vec2 vTexCoord;

void main() {
  vec2 p = gl_FragCoord.xy;
  vec2 size = tv_Target.zw;
  if (p.x > 1.0 && p.y > 1.0 && p.x < size.x - 1.0 && p.y < size.y - 1.0) discard;
  tv_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
