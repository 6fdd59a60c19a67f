// Reading and writing the records of ".D3D" model files.
#include "engine/Tv6_Render/MeshFormat.h"

#include <cstring>

#include "engine/Tv6_System/ByteReader.h"

namespace {

// Smallest sizes of the repeated parts, to bound counts before allocating.
constexpr uint64_t kTextureBytes = 4 + 1 + 4;
// With both texts empty a bone still takes two text lengths, a parent, a 64-byte matrix and a
// track count: 80 bytes. A count of 1000 bones is therefore refused unless 80000 bytes remain.
constexpr uint64_t kBoneBytes = 4 + 4 + 4 + 64 + 4;
constexpr uint64_t kTrackBytes = 4 + 4 + 64;
constexpr uint64_t kAnimationBytes = 4 + 4;

// Reads the parts of one record in the order MeshFile_WriteRecord puts them. It borrows the byte
// reader and the reason string, so both must outlive it. A method that returns false may leave its
// output half filled, and the caller has to drop it.
class TRecordReader {
 public:
  TRecordReader(TByteReader& in, std::string& reason) : in_(in), reason_(reason) {}

  // Keeps the first reason, so an outer check cannot hide the inner cause. The result is false so
  // that callers can write "return Fail(...)".
  bool Fail(const char* why) {
    if (reason_.empty()) reason_ = why;
    return false;
  }
  bool Int(int32_t& v) {
    v = in_.I32();
    return !in_.Failed() || Fail("TRUNCATED RECORD");
  }
  bool Text(std::string& s) {
    int32_t n = 0;
    if (!Int(n)) return false;
    // A negative length counts as an empty text, not as damage, and must be caught before the cast
    // to an unsigned size.
    if (n <= 0) {
      s.clear();
      return true;
    }
    if (!in_.CanRead(uint64_t(n))) return Fail("TEXT LONGER THAN FILE");
    s = in_.Text(size_t(n));
    return true;
  }
  bool Matrix(TMatrix4& m) {
    in_.ReadBytes(m.m, sizeof(m.m));
    return !in_.Failed() || Fail("TRUNCATED RECORD");
  }
  // A count that must be 0 or more and whose items of at least itemBytes each fit the file.
  bool Count(int32_t& n, uint64_t itemBytes, const char* what) {
    if (!Int(n)) return false;
    if (n < 0 || !in_.CanRead(uint64_t(n), itemBytes)) return Fail(what);
    return true;
  }

  // Fills the skin part by part, with each count checked before its array is resized. On failure
  // the skin stays partly filled; MeshFile_Read then discards the whole record.
  bool Skin(T3D_Skin& skin) {
    int32_t bones = 0;
    if (!Int(skin.RootBone) || !Matrix(skin.BindShape) || !Count(bones, kBoneBytes, "BAD BONE COUNT"))
      return false;
    if (bones > Mesh_MaxBones) return Fail("MORE THAN 128 BONES");
    skin.Bones.resize(size_t(bones));
    for (int32_t b = 0; b < bones; ++b) {
      T3D_SkinBone& bone = skin.Bones[size_t(b)];
      int32_t tracks = 0;
      if (!Text(bone.JointName) || !Text(bone.NodeName) || !Int(bone.Parent) || !Matrix(bone.InverseBind) ||
          !Count(tracks, kTrackBytes, "BAD TRACK COUNT"))
        return false;
      // -1 is the one value outside the bone list that passes. With 5 bones, bone 2 may name -1,
      // 0, 1, 3 or 4.
      if (bone.Parent < -1 || bone.Parent >= bones || bone.Parent == b) return Fail("BAD PARENT BONE");
      bone.Tracks.resize(size_t(tracks));
      for (T3D_SkinTrack& track : bone.Tracks) {
        int32_t keys = 0, matrices = 0;
        // Key times and key matrices carry counts of their own, and each is checked where it
        // stands, after the bytes before it have been consumed.
        if (!Count(keys, 4, "BAD KEY COUNT")) return false;
        track.Times.resize(size_t(keys));
        in_.ReadBytes(track.Times.data(), size_t(keys) * 4);
        if (!Count(matrices, 64, "BAD KEY COUNT")) return false;
        track.Keys.resize(size_t(matrices));
        in_.ReadBytes(track.Keys.data(), size_t(matrices) * 64);
        if (!Matrix(track.Default)) return false;
      }
    }
    int32_t animations = 0;
    if (!Count(animations, kAnimationBytes, "BAD ANIMATION COUNT")) return false;
    skin.Animations.resize(size_t(animations));
    for (T3D_SkinAnimation& a : skin.Animations)
      if (!Text(a.Name) || !Int(a.Duration)) return false;
    // The root can be judged only once the bone count is known. A skin without bones may store any
    // root, since there is nothing to index.
    if (bones > 0 && (skin.RootBone < 0 || skin.RootBone >= bones)) return Fail("BAD ROOT BONE");
    return true;
  }

  // Expects the reader just past the record's name, where WalkChain leaves it for the visitor.
  bool Body(T3D_MeshRecord& r) {
    int32_t textures = 0;
    if (!Count(textures, kTextureBytes, "BAD TEXTURE COUNT")) return false;
    r.Textures.resize(size_t(textures));
    for (T3D_MeshFileTexture& t : r.Textures) {
      if (!Text(t.File)) return false;
      // A missing clamp byte needs no test of its own: the four-byte stage after it cannot be read
      // either.
      t.Clamp = in_.U8();
      if (!Int(t.Stage)) return false;
    }
    if (!Int(r.States.Mask) || !Int(r.States.Value) || !Int(r.VertexCount) || !Int(r.IndexCount) ||
        !Int(r.PrimitiveCount) || !Int(r.VertexSize) || !Int(r.VertexFormat))
      return false;
    // The format indexes Render_VertexStride on the next line, so its range has to be settled
    // first.
    if (r.VertexFormat < 1 || r.VertexFormat > Render_VertexFormatCount) return Fail("BAD VERTEX FORMAT");
    const int32_t stride = Render_VertexStride[r.VertexFormat];
    // Mesh code later finds vertices at index * VertexSize while their layout follows the format,
    // so the two must agree.
    if (r.VertexSize != stride) return Fail("VERTEX SIZE DOES NOT MATCH FORMAT");
    if (r.VertexCount < 0 || r.IndexCount < 0) return Fail("BAD COUNT");
    if (!in_.CanRead(uint64_t(r.IndexCount), 2)) return Fail("INDEX COUNT LONGER THAN FILE");
    // Copied straight from the file's bytes: no zero-filled buffer first.
    const uint8_t* indexBytes = in_.Take(size_t(r.IndexCount) * 2);
    r.Indices.resize(size_t(r.IndexCount));
    if (r.IndexCount > 0) std::memcpy(r.Indices.data(), indexBytes, size_t(r.IndexCount) * 2);
    // With a vertex count of 0 the first index already fails, so a record without vertices can
    // only pass without indices.
    for (uint16_t i : r.Indices)
      if (i >= r.VertexCount) return Fail("INDEX OUTSIDE VERTICES");
    if (!in_.CanRead(uint64_t(r.VertexCount), uint64_t(stride))) return Fail("VERTEX COUNT LONGER THAN FILE");
    const size_t vertexBytes = size_t(r.VertexCount) * size_t(stride);
    const uint8_t* vertices = in_.Take(vertexBytes);
    r.Vertices.assign(vertices, vertices + vertexBytes);
    int32_t subMeshes = 0;
    if (!Count(subMeshes, sizeof(T3D_SubMesh), "BAD SUB-MESH COUNT")) return false;
    r.SubMeshes.resize(size_t(subMeshes));
    // The file's 105 bytes per sub-mesh land directly in the struct, so the memory layout of
    // T3D_SubMesh is part of the file format.
    in_.ReadBytes(r.SubMeshes.data(), size_t(subMeshes) * sizeof(T3D_SubMesh));
    // The sum is taken in 64 bits: First 2147483647 with Count 1 would overflow an int32 and could
    // slip past the comparison.
    for (const T3D_SubMesh& s : r.SubMeshes)
      if (s.First < 0 || s.Count < 0 || int64_t(s.First) + s.Count > r.IndexCount)
        return Fail("RANGE OUTSIDE INDICES");
    if (r.VertexFormat == MESH_SKINNED && !Skin(r.Skin)) return false;
    return !in_.Failed() || Fail("TRUNCATED RECORD");
  }

 private:
  TByteReader& in_;
  std::string& reason_;
};

// Walks the chain; calls visit(start, name) per record until it returns true. Chains only move
// forward, so a hostile file cannot loop.
template <class F>
int32_t WalkChain(const uint8_t* data, size_t size, std::string& reason, F visit) {
  size_t start = 0;
  for (;;) {
    // Testing start > size first keeps the subtraction from wrapping. Fewer than 4 bytes left ends
    // the chain quietly: with size 100 and start 98 the answer is absent, not refused, and so it
    // is for an empty file.
    if (start > size || size - start < 4) return MESHFILE_ABSENT;
    TByteReader in(data, size);
    in.Seek(start);
    TRecordReader r(in, reason);
    int32_t next = in.I32();
    std::string name;
    if (!r.Text(name)) return MESHFILE_REFUSED;
    // The visitor gets the reader positioned just after the name, so it can go straight on with
    // the body.
    if (visit(start, name, in)) return MESHFILE_FOUND;
    if (next == 0) return MESHFILE_ABSENT;
    if (next < 0) {
      reason = "BROKEN RECORD CHAIN";
      return MESHFILE_REFUSED;
    }
    // The link counts from this record's start and is at least 1 here: a record at 200 with next
    // 300 leads to 500.
    start += size_t(next);
  }
}

// Copies the value in the machine's own byte order, which is the file's order on a little-endian
// machine.
void PutInt(std::vector<uint8_t>& out, int32_t v) {
  const size_t at = out.size();
  out.resize(at + 4);
  std::memcpy(out.data() + at, &v, 4);
}
void PutBytes(std::vector<uint8_t>& out, const void* data, size_t n) {
  // An empty vector may hand over a null pointer, which memcpy must not receive even for 0 bytes.
  if (n == 0) return;
  const size_t at = out.size();
  out.resize(at + n);
  std::memcpy(out.data() + at, data, n);
}
void PutText(std::vector<uint8_t>& out, const std::string& s) {
  PutInt(out, int32_t(s.size()));
  PutBytes(out, s.data(), s.size());
}

}  // namespace

// The visitor's true only stops the walk, so the outcome of the body travels separately in ok. Out
// is assigned after the whole body has passed; on any other result it keeps its old content. A
// refused match ends the search, even if a later record has the same name.
int32_t MeshFile_Read(const uint8_t* Data, size_t Size, const std::string& Name, T3D_MeshRecord& Out,
                      std::string& Reason) {
  Reason.clear();
  bool ok = true;
  int32_t result = WalkChain(Data, Size, Reason, [&](size_t, const std::string& name, TByteReader& in) {
    if (name != Name) return false;
    T3D_MeshRecord record;
    record.Name = name;
    TRecordReader r(in, Reason);
    ok = r.Body(record);
    if (ok) Out = std::move(record);
    return true;
  });
  if (result == MESHFILE_FOUND && !ok) return MESHFILE_REFUSED;
  return result;
}

// The visitor never stops the walk, so a sound chain ends as MESHFILE_ABSENT, which is turned into
// MESHFILE_FOUND below. Names gathered before a break stay in the list.
int32_t MeshFile_Names(const uint8_t* Data, size_t Size, TStringArray& Names, std::string& Reason) {
  Reason.clear();
  Names.clear();
  int32_t result = WalkChain(Data, Size, Reason, [&](size_t, const std::string& name, TByteReader&) {
    Names.push_back(name);
    return false;
  });
  return result == MESHFILE_REFUSED ? MESHFILE_REFUSED : MESHFILE_FOUND;
}

size_t MeshFile_WriteRecord(const T3D_MeshRecord& r, std::vector<uint8_t>& out) {
  const size_t start = out.size();
  // Placeholder for the link at offset 0 of the record; Mesh_Save overwrites it once the next
  // record's start is known.
  PutInt(out, 0);
  PutText(out, r.Name);
  PutInt(out, int32_t(r.Textures.size()));
  for (const T3D_MeshFileTexture& t : r.Textures) {
    PutText(out, t.File);
    out.push_back(t.Clamp);
    PutInt(out, t.Stage);
  }
  PutInt(out, r.States.Mask);
  PutInt(out, r.States.Value);
  // These counts come from the record's fields but the bytes below from its arrays, so the caller
  // must keep them in step or the reader will lose its place.
  PutInt(out, r.VertexCount);
  PutInt(out, r.IndexCount);
  PutInt(out, r.PrimitiveCount);
  PutInt(out, r.VertexSize);
  PutInt(out, r.VertexFormat);
  PutBytes(out, r.Indices.data(), r.Indices.size() * 2);
  PutBytes(out, r.Vertices.data(), r.Vertices.size());
  PutInt(out, int32_t(r.SubMeshes.size()));
  PutBytes(out, r.SubMeshes.data(), r.SubMeshes.size() * sizeof(T3D_SubMesh));
  // Must be the same condition as in Body, which expects skin bytes for this format alone.
  if (r.VertexFormat == MESH_SKINNED) {
    const T3D_Skin& s = r.Skin;
    PutInt(out, s.RootBone);
    PutBytes(out, s.BindShape.m, 64);
    PutInt(out, int32_t(s.Bones.size()));
    for (const T3D_SkinBone& b : s.Bones) {
      PutText(out, b.JointName);
      PutText(out, b.NodeName);
      PutInt(out, b.Parent);
      PutBytes(out, b.InverseBind.m, 64);
      PutInt(out, int32_t(b.Tracks.size()));
      for (const T3D_SkinTrack& t : b.Tracks) {
        PutInt(out, int32_t(t.Times.size()));
        PutBytes(out, t.Times.data(), t.Times.size() * 4);
        PutInt(out, int32_t(t.Keys.size()));
        PutBytes(out, t.Keys.data(), t.Keys.size() * 64);
        PutBytes(out, t.Default.m, 64);
      }
    }
    PutInt(out, int32_t(s.Animations.size()));
    for (const T3D_SkinAnimation& a : s.Animations) {
      PutText(out, a.Name);
      PutInt(out, a.Duration);
    }
  }
  return start;
}
