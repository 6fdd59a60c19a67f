// The ground point under each pixel: red = x / 1024, blue = z / 1024, green the height / 256,
// alpha 1 (the cleared 0 means no ground).
in vec3 vWorld;

void main() {
  tv_FragColor = vec4(clamp(vWorld.x / 1024.0, 0.0, 1.0), clamp(vWorld.y / 256.0, 0.0, 1.0),
                      clamp(vWorld.z / 1024.0, 0.0, 1.0), 1.0);
}
