// Lit meshes (textured, normal-mapped): position by "Proj" at registers 0-3; the frame, the
// texture coordinates (stored x 4096 as SHORT2N) and the colour passed on.
in vec3 tv_Position;
in vec4 tv_Normal;
in vec4 tv_Tangent;
in vec4 tv_Binormal;
in vec2 tv_TexCoord;
in vec4 tv_Color;
out vec2 vTexCoord;
out vec4 vColor;
out vec3 vNormal;
out vec3 vTangent;
out vec3 vBinormal;

// Packed vectors hold component x 127 + 127 in bytes read as 0..1.
vec3 Unpack(vec4 b) { return (b.xyz * 255.0 - 127.0) / 127.0; }

void main() {
  vec4 p = vec4(tv_Position, 1.0);
  gl_Position = vec4(dot(vc[0], p), dot(vc[1], p), dot(vc[2], p), dot(vc[3], p));
  vTexCoord = tv_TexCoord * (32767.0 / 4096.0);
  vColor = tv_Color;
  vNormal = Unpack(tv_Normal);
  vTangent = Unpack(tv_Tangent);
  vBinormal = Unpack(tv_Binormal);
}
