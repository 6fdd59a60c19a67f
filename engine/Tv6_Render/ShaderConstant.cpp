// Named shader constants, their products, the per-pass templates and the renderer's merged set.
#include <algorithm>
#include <cstring>

#include "engine/Tv6_Math/Tv6_Math.h"
#include "engine/Tv6_Render/Render.h"

namespace {

// The full 16 floats are cleared first so a short value leaves no remains of a longer one;
// Constants_Merge compares the whole block with memcmp and would take such remains for a change. A
// vector (1, 2, 3) is stored as 1, 2, 3 and thirteen zeros. A null source leaves all zeros, and
// count must not exceed 16.
void CopyFloats(float* to, const float* from, int count) {
  std::memset(to, 0, sizeof(float) * 16);
  if (from) std::memcpy(to, from, sizeof(float) * size_t(count));
}

}  // namespace

// Both shader kinds share one array: vertex registers come first, and pixel register r lies at
// Render_VertexTemplateEntries + r. A register outside its own part gives null, so a vertex
// register can never reach a pixel entry.
const T3D_TemplateEntry* T3D_ConstantTemplate::Entry(uint8_t kind, int32_t reg) const {
  if (reg < 0) return nullptr;
  if (kind == 1) return reg < Render_VertexTemplateEntries ? &Entries[size_t(reg)] : nullptr;
  return reg < Render_TemplateEntries - Render_VertexTemplateEntries
             ? &Entries[size_t(Render_VertexTemplateEntries + reg)]
             : nullptr;
}

// The register alone is not enough, since another shader may use it for something else, so the
// name has to match too. A constant not yet bound (negative register) is never expected.
bool T3D_ConstantTemplate::Expects(const T3D_Constant& c) const {
  const T3D_TemplateEntry* e = Entry(c.Kind, c.Register);
  return e && e->Name == c.Name;
}

// Kind, register and name must all match, so one name at two registers counts as two constants.
int32_t T3D_ShaderConstant::FindLast(uint8_t kind, int32_t reg, const std::string& name) const {
  for (int32_t i = int32_t(Constants.size()) - 1; i >= 0; --i) {
    const T3D_Constant& c = Constants[size_t(i)];
    if (c.Kind == kind && c.Register == reg && c.Name == name) return i;
  }
  return -1;
}

// Overwrites a constant of the same kind, register and name or appends a new one. The index is
// returned instead of a pointer because emplace_back can move the list. An external value is kept
// as a pointer and must stay valid for as long as it may be sent.
int32_t T3D_ShaderConstant::Add(uint8_t Kind, int32_t Register, const std::string& Name,
                                const float* ExternalValue, int32_t GroupMask) {
  int32_t i = FindLast(Kind, Register, Name);
  if (i < 0) {
    Constants.emplace_back();
    i = int32_t(Constants.size() - 1);
  }
  T3D_Constant& c = Constants[size_t(i)];
  c.Name = Name;
  c.OwnerKind = OwnerKind;
  c.GroupMask = GroupMask;
  c.Kind = Kind;
  c.Register = Register;
  c.External = ExternalValue;
  // Adding a constant again makes it a plain value; SetMatrix sets Product afterwards, and its
  // factors have to be bound anew.
  c.Product = 0;
  c.Factors.clear();
  return i;
}

void T3D_ShaderConstant::SetFloat(uint8_t Kind, int32_t Register, const std::string& Name, float Value,
                                  int32_t GroupMask) {
  int32_t i = Add(Kind, Register, Name, nullptr, GroupMask);
  CopyFloats(Constants[size_t(i)].Value, &Value, 1);
}

void T3D_ShaderConstant::SetVector3(uint8_t Kind, int32_t Register, const std::string& Name,
                                    const float* Vector, int32_t GroupMask) {
  int32_t i = Add(Kind, Register, Name, nullptr, GroupMask);
  CopyFloats(Constants[size_t(i)].Value, Vector, 3);
}

void T3D_ShaderConstant::SetVector4(uint8_t Kind, int32_t Register, const std::string& Name, float X, float Y,
                                    float Z, float W, int32_t GroupMask) {
  int32_t i = Add(Kind, Register, Name, nullptr, GroupMask);
  const float v[4] = {X, Y, Z, W};
  CopyFloats(Constants[size_t(i)].Value, v, 4);
}

// Declares a product without factors. BindMatrix and BindName fill it, and until they do Calculate
// yields the identity matrix.
void T3D_ShaderConstant::SetMatrix(uint8_t Kind, int32_t Register, const std::string& Name,
                                   int32_t GroupMask) {
  if (Name == "WORLD" && Register >= 0) {
    // Every scene mesh carries an unbound "WORLD" product; a pass binds it to a register
    // without losing its factors.
    for (T3D_Constant& c : Constants) {
      if (c.Name == "WORLD") {
        c.Register = Register;
        return;
      }
    }
  }
  int32_t i = Add(Kind, Register, Name, nullptr, GroupMask);
  Constants[size_t(i)].Product = 1;
}

// Appends a factor to the last constant of that name, so the order of the calls is the order of
// multiplication. Only the pointer is kept: Calculate reads the matrix as it is at that moment,
// and it must still exist then. An unknown name changes nothing.
void T3D_ShaderConstant::BindMatrix(const std::string& Name, const float* Matrix) {
  for (auto it = Constants.rbegin(); it != Constants.rend(); ++it) {
    if (it->Name == Name) {
      it->Factors.push_back({Matrix, std::string()});
      return;
    }
  }
}

// The factor is another product, known by name only. Its matrix stays null until Calculate finds
// that product ready, so the two may be declared in any order.
void T3D_ShaderConstant::BindName(const std::string& Name, const std::string& FactorName) {
  for (auto it = Constants.rbegin(); it != Constants.rend(); ++it) {
    if (it->Name == Name) {
      it->Factors.push_back({nullptr, FactorName});
      return;
    }
  }
}

// Works out the products in order of dependency by going over the list repeatedly. If A uses B and
// stands before it, the first pass skips A and computes B, and the second computes A.
void T3D_ShaderConstant::Calculate() {
  for (T3D_Constant& c : Constants) c.Ready = 0;
  // Each pass makes at least one product ready or stops: a factor that never gets ready (not a
  // product of this list) cannot hold the loop.
  for (bool progress = true; progress;) {
    progress = false;
    bool waiting = false;
    for (T3D_Constant& c : Constants) {
      if (!c.Product || c.Ready) continue;
      bool wait = false;
      for (T3D_ConstantFactor& f : c.Factors) {
        // A factor bound by pointer has no name and needs no lookup.
        if (f.Name.empty()) continue;
        for (T3D_Constant& other : Constants) {
          if (other.Name != f.Name) continue;
          if (other.Ready)
            f.Matrix = other.Value;
          else
            wait = true;
        }
      }
      if (wait) {
        waiting = true;
        continue;
      }
      // Factors multiply on the right in bind order: A, then B, gives identity * A * B.
      TMatrix4 value = Matrix_Identity();
      for (const T3D_ConstantFactor& f : c.Factors) {
        if (!f.Matrix) continue;
        TMatrix4 factor;
        std::memcpy(factor.m, f.Matrix, sizeof(factor.m));
        value = Matrix_Multiply(value, factor);
      }
      std::memcpy(c.Value, value.m, sizeof(c.Value));
      c.Ready = 1;
      progress = true;
    }
    if (!waiting) break;
  }
}

// Brings one constant list into the set kept for the device, which is matched by kind and register
// whatever the name. GroupMask 6 passes GroupBits 2 (6 & 2 = 2) but not GroupBits 1. Calculate
// must have run on the list before, because a product's Value is copied here and not worked out.
void T3D_Render::Constants_Merge(const T3D_ConstantTemplate& Template, const T3D_ShaderConstant& List,
                                 int32_t GroupBits) {
  for (const T3D_Constant& c : List.Constants) {
    if (!Template.Expects(c) || !(c.GroupMask & GroupBits)) continue;
    bool found = false;
    for (T3D_Constant& p : CurrentConstants) {
      if (p.Register != c.Register || p.Kind != c.Kind) continue;
      found = true;
      // A dirty entry has not been sent yet, so the later list simply replaces it, whatever the
      // owner kinds.
      if (!p.Dirty) {
        // External memory can change without the list knowing, so such a constant always counts as
        // different and is sent again.
        bool differs = c.External != nullptr || std::memcmp(c.Value, p.Value, sizeof(p.Value)) != 0;
        if (!differs) continue;
        // A value already on the device yields only to the same or a higher owner kind, or to a
        // constant the template no longer expects.
        if (Template.Expects(p) && c.OwnerKind < p.OwnerKind) continue;
        p.Dirty = 1;
      }
      p.Name = c.Name;
      p.OwnerKind = c.OwnerKind;
      p.Register = c.Register;
      p.External = c.External;
      std::memcpy(p.Value, c.Value, sizeof(p.Value));
      p.Product = c.Product;
      p.Factors = c.Factors;
    }
    if (!found) {
      CurrentConstants.push_back(c);
      CurrentConstants.back().Dirty = 1;
    }
  }
}

// Sends the dirty constants that the template names at their register. The others stay dirty and
// wait for a template that expects them.
void T3D_Render::Constants_Apply(const T3D_ConstantTemplate& Template) {
  if (!Device) return;
  for (T3D_Constant& c : CurrentConstants) {
    if (!c.Dirty || c.Register < 0) continue;
    const T3D_TemplateEntry* e = Template.Entry(c.Kind, c.Register);
    if (!e || e->Name != c.Name) continue;
    const float* data = c.External ? c.External : c.Value;
    // An inline value holds four registers; the register file ends where the device's does.
    int32_t limit = c.Kind == 1 ? Video_VertexRegisters : Video_PixelRegisters;
    // With a limit of 256, register 254 and a Count of 4, only 256 - 254 = 2 registers are sent.
    // An inline Value is 16 floats, hence at most four registers; reading more would run past it.
    int32_t count = std::min(e->Count, limit - c.Register);
    if (!c.External) count = std::min(count, 4);
    if (count > 0) {
      if (c.Kind == 1)
        D3D_GUARD(OP_SETVERTEXSHADERCONSTANTF, Device->SetVertexShaderConstantF(c.Register, data, count));
      else
        D3D_GUARD(OP_SETPIXELSHADERCONSTANTF, Device->SetPixelShaderConstantF(c.Register, data, count));
    }
    c.Dirty = 0;
  }
}
