// xgen: writes the game's 3-D models as text .x files, built from parametric parts.
//
//   xgen <parts-master.txt> <out-XFile-dir> <combination-master-out.txt>
//
// The parts master (UTF-8 word-file source) says which parts exist, their data-file names and
// level limits. From it xgen writes every part model ("Parts/" + data file + level + ".x": the
// part alone, sized for the grids of the garage and the shops), one tank model per combination
// of weapon, body and caterpillar at every level ("Tank/W<i>L<l>B<j>L<m>C<k>L<n>.x"), built
// from the parts at full size, and the combination master that names them. It also
// writes the stages, the town map, the story model, the coins, the shots and the explosion puff.
// Files are rewritten only when their bytes change, so a rebuild leaves unchanged ones alone.
//
// Coordinates: left-handed, y up, a tank's front towards -z, origin at the bottom of its tracks.
// Triangles are clockwise seen from outside.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct V3 {
  float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Norm(V3 a) {
  float l = std::sqrt(Dot(a, a));
  return l > 0 ? a * (1.0f / l) : V3{0, 1, 0};
}

struct Material {
  float r = 1, g = 1, b = 1, a = 1.0f;
  float power = 20.0f;
  float sr = 0.3f, sg = 0.3f, sb = 0.3f;
  float er = 0, eg = 0, eb = 0;
  std::string texture;
  bool operator==(const Material&) const = default;
};

Material Paint(float r, float g, float b, float spec = 0.3f) {
  Material m;
  m.r = r;
  m.g = g;
  m.b = b;
  m.sr = m.sg = m.sb = spec;
  return m;
}
Material Glow(float r, float g, float b, float a = 1.0f) {
  Material m;
  m.r = r;
  m.g = g;
  m.b = b;
  m.a = a;
  m.er = r;
  m.eg = g;
  m.eb = b;
  m.sr = m.sg = m.sb = 0.0f;
  return m;
}
Material Textured(float r, float g, float b, const std::string& tex) {
  Material m = Paint(r, g, b, 0.1f);
  m.texture = tex;
  return m;
}

class Mesh {
public:
  int Mat(const Material& m) {
    for (size_t i = 0; i < mats_.size(); ++i)
      if (mats_[i] == m) return int(i);
    mats_.push_back(m);
    return int(mats_.size() - 1);
  }

  // A flat polygon (convex, given in order) facing along n.
  void Poly(const std::vector<V3>& p, V3 n, int mat, float uvScale = 1.0f) {
    n = Norm(n);
    V3 u = Norm(std::fabs(n.y) > 0.9f ? Cross(V3{0, 0, 1}, n) : Cross(V3{0, 1, 0}, n));
    V3 v = Cross(n, u);
    int base = int(pos_.size());
    for (const V3& q : p) {
      pos_.push_back(q);
      nrm_.push_back(n);
      uv_.push_back({Dot(q, u) * uvScale, Dot(q, v) * uvScale, 0});
    }
    bool flip = Dot(Cross(p[1] - p[0], p[2] - p[0]), n) < 0;
    for (size_t i = 1; i + 1 < p.size(); ++i) {
      if (flip)
        tris_.push_back({base, base + int(i) + 1, base + int(i)});
      else
        tris_.push_back({base, base + int(i), base + int(i) + 1});
      triMat_.push_back(mat);
    }
  }

  // Axis-aligned box from its centre and full sizes.
  void Box(V3 c, V3 s, int mat, float uvScale = 1.0f) {
    V3 h = s * 0.5f;
    auto P = [&](float a, float b, float d) { return V3{c.x + a * h.x, c.y + b * h.y, c.z + d * h.z}; };
    Poly({P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), P(1, -1, 1)}, {1, 0, 0}, mat, uvScale);
    Poly({P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1)}, {-1, 0, 0}, mat, uvScale);
    Poly({P(-1, 1, -1), P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1)}, {0, 1, 0}, mat, uvScale);
    Poly({P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1)}, {0, -1, 0}, mat, uvScale);
    Poly({P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1)}, {0, 0, 1}, mat, uvScale);
    Poly({P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), P(1, -1, -1)}, {0, 0, -1}, mat, uvScale);
  }

  // A box whose top is narrowed towards the top by `taper` on x and z (a sloped turret or hull).
  void Taper(V3 c, V3 s, float taper, int mat) {
    V3 h = s * 0.5f;
    float tx = h.x * (1 - taper), tz = h.z * (1 - taper);
    V3 b[4] = {{c.x - h.x, c.y - h.y, c.z - h.z}, {c.x + h.x, c.y - h.y, c.z - h.z},
               {c.x + h.x, c.y - h.y, c.z + h.z}, {c.x - h.x, c.y - h.y, c.z + h.z}};
    V3 t[4] = {{c.x - tx, c.y + h.y, c.z - tz}, {c.x + tx, c.y + h.y, c.z - tz},
               {c.x + tx, c.y + h.y, c.z + tz}, {c.x - tx, c.y + h.y, c.z + tz}};
    Poly({t[0], t[1], t[2], t[3]}, {0, 1, 0}, mat);
    Poly({b[0], b[3], b[2], b[1]}, {0, -1, 0}, mat);
    for (int i = 0; i < 4; ++i) {
      int j = (i + 1) % 4;
      V3 n = Cross(b[j] - b[i], t[i] - b[i]);
      V3 mid = (b[i] + b[j] + t[i] + t[j]) * 0.25f;
      if (Dot(n, mid - c) < 0) n = n * -1.0f;
      Poly({b[i], b[j], t[j], t[i]}, n, mat);
    }
  }

  // A frustum from point a (radius ra) to point b (radius rb) with caps, smooth sides.
  void Frustum(V3 a, V3 b, float ra, float rb, int seg, int mat, bool caps = true) {
    V3 ax = Norm(b - a);
    V3 u = Norm(std::fabs(ax.y) > 0.9f ? Cross(V3{1, 0, 0}, ax) : Cross(V3{0, 1, 0}, ax));
    V3 v = Cross(ax, u);
    float len = std::sqrt(Dot(b - a, b - a));
    float slope = (ra - rb) / (len > 0 ? len : 1);
    int base = int(pos_.size());
    for (int i = 0; i <= seg; ++i) {
      float t = 6.2831853f * float(i) / float(seg);
      V3 dir = u * std::cos(t) + v * std::sin(t);
      V3 n = Norm(dir + ax * slope);
      pos_.push_back(a + dir * ra);
      nrm_.push_back(n);
      uv_.push_back({float(i) / float(seg), 0, 0});
      pos_.push_back(b + dir * rb);
      nrm_.push_back(n);
      uv_.push_back({float(i) / float(seg), 1, 0});
    }
    for (int i = 0; i < seg; ++i) {
      int p0 = base + 2 * i, p1 = p0 + 1, p2 = p0 + 2, p3 = p0 + 3;
      Tri(p0, p1, p3, mat);
      Tri(p0, p3, p2, mat);
    }
    if (!caps) return;
    std::vector<V3> ca, cb;
    for (int i = 0; i < seg; ++i) {
      float t = 6.2831853f * float(i) / float(seg);
      V3 dir = u * std::cos(t) + v * std::sin(t);
      if (ra > 0.0005f) ca.push_back(a + dir * ra);
      if (rb > 0.0005f) cb.push_back(b + dir * rb);
    }
    if (ca.size() >= 3) Poly(ca, ax * -1.0f, mat);
    if (cb.size() >= 3) Poly(cb, ax, mat);
  }

  void Cylinder(V3 a, V3 b, float r, int seg, int mat) { Frustum(a, b, r, r, seg, mat); }

  // Sphere (or ellipsoid with radii s) around c; `upper` keeps only the top half (a dome).
  void Sphere(V3 c, V3 s, int rings, int seg, int mat, bool upper = false) {
    int base = int(pos_.size());
    int r0 = upper ? rings / 2 : 0;
    for (int i = r0; i <= rings; ++i) {
      float phi = 3.14159265f * float(i) / float(rings);  // 0 at the bottom pole
      for (int j = 0; j <= seg; ++j) {
        float th = 6.2831853f * float(j) / float(seg);
        V3 d{std::sin(phi) * std::cos(th), -std::cos(phi), std::sin(phi) * std::sin(th)};
        pos_.push_back({c.x + d.x * s.x, c.y + d.y * s.y, c.z + d.z * s.z});
        nrm_.push_back(Norm({d.x / s.x, d.y / s.y, d.z / s.z}));
        uv_.push_back({float(j) / float(seg), float(i) / float(rings), 0});
      }
    }
    int rows = rings - r0;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < seg; ++j) {
        int p0 = base + i * (seg + 1) + j, p1 = p0 + 1, p2 = p0 + seg + 1, p3 = p2 + 1;
        Tri(p0, p2, p3, mat);
        Tri(p0, p3, p1, mat);
      }
  }

  // Keeps the outward-facing clockwise order: the triangle's normal must agree with the
  // vertex normals.
  void Tri(int a, int b, int c, int mat) {
    V3 n = Cross(pos_[b] - pos_[a], pos_[c] - pos_[a]);
    V3 vn = nrm_[a] + nrm_[b] + nrm_[c];
    if (Dot(n, vn) < 0) std::swap(b, c);
    if (Dot(n, n) < 1e-14f) return;  // degenerate at a pole
    tris_.push_back({a, b, c});
    triMat_.push_back(mat);
  }

  // Appends another mesh, its materials merged.
  void Add(const Mesh& o) {
    int base = int(pos_.size());
    pos_.insert(pos_.end(), o.pos_.begin(), o.pos_.end());
    nrm_.insert(nrm_.end(), o.nrm_.begin(), o.nrm_.end());
    uv_.insert(uv_.end(), o.uv_.begin(), o.uv_.end());
    for (size_t i = 0; i < o.tris_.size(); ++i) {
      auto t = o.tris_[i];
      tris_.push_back({t[0] + base, t[1] + base, t[2] + base});
      triMat_.push_back(Mat(o.mats_[size_t(o.triMat_[i])]));
    }
  }

  std::string Text() const {
    std::ostringstream o;
    char buf[160];
    auto F = [&](float f) {
      if (std::fabs(f) < 0.0000005f) f = 0.0f;
      std::snprintf(buf, sizeof buf, "%.4f", double(f));
      std::string t = buf;  // shortest form: trailing zeros and a bare point dropped
      while (t.size() > 1 && t.back() == '0') t.pop_back();
      if (t.back() == '.') t.pop_back();
      if (t == "-0") t = "0";
      return t;
    };
    o << "xof 0303txt 0032\n\n";
    o << "Frame Root {\n FrameTransformMatrix {\n  1.000000,0.000000,0.000000,0.000000,"
         "0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,"
         "0.000000,0.000000,0.000000,1.000000;;\n }\n";
    o << " Mesh Body {\n  " << pos_.size() << ";\n";
    for (size_t i = 0; i < pos_.size(); ++i)
      o << "  " << F(pos_[i].x) << ";" << F(pos_[i].y) << ";" << F(pos_[i].z) << ";"
        << (i + 1 < pos_.size() ? "," : ";") << "\n";
    auto Faces = [&]() {
      o << "  " << tris_.size() << ";\n";
      for (size_t i = 0; i < tris_.size(); ++i)
        o << "  3;" << tris_[i][0] << "," << tris_[i][1] << "," << tris_[i][2] << ";"
          << (i + 1 < tris_.size() ? "," : ";") << "\n";
    };
    Faces();
    o << "  MeshNormals {\n  " << nrm_.size() << ";\n";
    for (size_t i = 0; i < nrm_.size(); ++i)
      o << "  " << F(nrm_[i].x) << ";" << F(nrm_[i].y) << ";" << F(nrm_[i].z) << ";"
        << (i + 1 < nrm_.size() ? "," : ";") << "\n";
    Faces();
    o << "  }\n  MeshTextureCoords {\n  " << uv_.size() << ";\n";
    for (size_t i = 0; i < uv_.size(); ++i)
      o << "  " << F(uv_[i].x) << ";" << F(uv_[i].y) << ";" << (i + 1 < uv_.size() ? "," : ";") << "\n";
    o << "  }\n  MeshMaterialList {\n  " << mats_.size() << ";\n  " << triMat_.size() << ";\n";
    for (size_t i = 0; i < triMat_.size(); ++i)
      o << "  " << triMat_[i] << (i + 1 < triMat_.size() ? "," : ";") << "\n";
    for (const Material& m : mats_) {
      o << "  Material {\n   " << F(m.r) << ";" << F(m.g) << ";" << F(m.b) << ";" << F(m.a) << ";;\n   "
        << F(m.power) << ";\n   " << F(m.sr) << ";" << F(m.sg) << ";" << F(m.sb) << ";;\n   " << F(m.er)
        << ";" << F(m.eg) << ";" << F(m.eb) << ";;\n";
      if (!m.texture.empty()) o << "   TextureFilename {\n    \"" << m.texture << "\";\n   }\n";
      o << "  }\n";
    }
    o << "  }\n }\n}\n";
    return o.str();
  }

  bool Empty() const { return tris_.empty(); }

  // Uniform scale, then a move.
  void Transform(float s, V3 t) {
    for (V3& p : pos_) p = p * s + t;
  }

  // Turned about the vertical axis through the origin (positive: clockwise seen from above).
  void RotateY(float degrees) {
    const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    auto turn = [&](V3& v) { v = {v.x * c + v.z * s, v.y, -v.x * s + v.z * c}; };
    for (V3& p : pos_) turn(p);
    for (V3& n : nrm_) turn(n);
  }

  // The box of the positions.
  void Bounds(V3* lo, V3* hi) const {
    *lo = *hi = pos_.empty() ? V3{} : pos_[0];
    for (const V3& p : pos_) {
      lo->x = std::min(lo->x, p.x), lo->y = std::min(lo->y, p.y), lo->z = std::min(lo->z, p.z);
      hi->x = std::max(hi->x, p.x), hi->y = std::max(hi->y, p.y), hi->z = std::max(hi->z, p.z);
    }
  }

  // The farthest a position stands from the vertical axis through (x, z).
  float RadiusAbout(float x, float z) const {
    float r = 0;
    for (const V3& p : pos_) r = std::max(r, std::hypot(p.x - x, p.z - z));
    return r;
  }

private:
  std::vector<V3> pos_, nrm_, uv_;
  std::vector<std::array<int, 3>> tris_;
  std::vector<int> triMat_;
  std::vector<Material> mats_;
};

int g_written = 0, g_kept = 0;

// Writes the file only when its contents differ, so unchanged outputs keep their times.
void WriteIfChanged(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (old == text) {
      ++g_kept;
      return;
    }
  }
  in.close();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    std::cerr << "xgen: cannot write " << path << "\n";
    std::exit(1);
  }
  ++g_written;
}

// ---- palette ---------------------------------------------------------------------------------
// Levels share one look per part and grow with trim: level 2 steel, level 3 gold.
Material Trim(int level) {
  if (level >= 3) return Paint(0.95f, 0.75f, 0.25f, 0.8f);
  if (level == 2) return Paint(0.75f, 0.78f, 0.82f, 0.6f);
  return Paint(0.30f, 0.30f, 0.32f, 0.2f);
}
const Material kDark = Paint(0.16f, 0.16f, 0.18f, 0.1f);
const Material kRubber = Paint(0.10f, 0.10f, 0.10f, 0.05f);
const Material kSteel = Paint(0.55f, 0.57f, 0.60f, 0.6f);

// ---- parts -----------------------------------------------------------------------------------
// Sizes: tracks at x = +-0.27 (0.16 wide), hull 0.42 wide from y 0.12 to 0.30, turret on top.
// The whole tank is about 0.7 across and 0.5 high.
constexpr float kHullTop = 0.30f;

struct PartInfo {
  std::string kind, name, dataFile;
  int levelLimit = 1;
  int index = 0;  // position among parts of its kind, from 1
};

Mesh Weapon(const PartInfo& p, int level) {
  Mesh m;
  // Colour theme by weapon family.
  Material body = Paint(0.36f, 0.45f, 0.28f);
  std::string f = p.dataFile;
  bool gatling = f.find("Gatling") != std::string::npos;
  bool laser = f.find("Laser") != std::string::npos;
  bool backpack = f.find("Backpack") != std::string::npos;
  bool combo = f.find("Combo") != std::string::npos;
  if (gatling) body = Paint(0.55f, 0.40f, 0.22f);
  if (laser) body = Paint(0.25f, 0.35f, 0.55f);
  if (backpack) body = Paint(0.45f, 0.25f, 0.25f);
  if (combo) body = Paint(0.40f, 0.40f, 0.20f);
  int mb = m.Mat(body), mt = m.Mat(Trim(level)), md = m.Mat(kDark), ms = m.Mat(kSteel);
  float grow = 1.0f + 0.08f * float(level - 1);
  float ty = kHullTop + 0.07f * grow;
  m.Taper({0, ty, 0.03f}, {0.30f * grow, 0.14f * grow, 0.34f * grow}, 0.25f, mb);
  m.Box({0, ty + 0.075f * grow, 0.08f}, {0.12f, 0.03f, 0.10f}, md);  // hatch
  float by = ty + 0.01f;
  float bz = -0.14f * grow;
  if (gatling) {
    int barrels = 3 + level;  // 4, 5, 6 barrels round a hub
    for (int i = 0; i < barrels; ++i) {
      float a = 6.2831853f * float(i) / float(barrels);
      V3 o{0.035f * std::cos(a), by + 0.035f * std::sin(a), 0};
      m.Cylinder({o.x, o.y, bz}, {o.x, o.y, bz - 0.36f}, 0.012f, 4, ms);
    }
    m.Cylinder({0, by, bz}, {0, by, bz - 0.08f}, 0.055f, 6, md);
    m.Cylinder({0, by, bz - 0.30f}, {0, by, bz - 0.33f}, 0.055f, 6, mt);
  } else if (laser) {
    m.Cylinder({0, by, bz}, {0, by, bz - 0.42f}, 0.028f, 6, md);
    int rings = level + 1;
    for (int i = 0; i < rings; ++i) {
      float z = bz - 0.08f - 0.3f * float(i) / float(rings);
      m.Cylinder({0, by, z}, {0, by, z - 0.025f}, 0.045f, 6, mt);
    }
    m.Sphere({0, by, bz - 0.44f}, {0.03f, 0.03f, 0.03f}, 3, 5, m.Mat(Glow(0.4f, 0.9f, 1.0f)));
  } else {
    // Missile launchers: a short gun plus box pods on the turret's flanks.
    m.Cylinder({0, by, bz}, {0, by, bz - 0.34f}, 0.026f, 6, md);
    m.Cylinder({0, by, bz - 0.30f}, {0, by, bz - 0.36f}, 0.036f, 6, mt);
    int pods = combo ? 2 : 1;
    for (int side = -1; side <= 1; side += 2)
      for (int k = 0; k < pods; ++k) {
        float px = side * (0.19f * grow + 0.05f * float(k));
        m.Box({px, ty + 0.02f, 0.02f}, {0.07f, 0.09f, 0.22f}, mb);
        for (int t = 0; t < level; ++t)
          m.Cylinder({px - 0.015f + 0.03f * float(t % 2), ty + 0.02f + 0.02f * float(t / 2) - 0.01f, -0.09f},
                     {px - 0.015f + 0.03f * float(t % 2), ty + 0.02f + 0.02f * float(t / 2) - 0.01f, -0.095f},
                     0.012f, 4, m.Mat(Glow(0.9f, 0.3f, 0.1f)));
      }
    if (backpack) {
      m.Box({0, ty + 0.05f, 0.24f * grow}, {0.26f, 0.16f, 0.14f}, mb);
      m.Box({0, ty + 0.14f, 0.24f * grow}, {0.20f, 0.02f, 0.10f}, mt);
    }
  }
  if (level >= 2) m.Box({0, ty + 0.02f, 0.20f * grow}, {0.22f * grow, 0.05f, 0.04f}, mt);  // bustle
  if (level >= 3) m.Cylinder({0.09f, ty + 0.07f * grow, 0.12f}, {0.09f, ty + 0.22f, 0.12f}, 0.006f, 3, mt);  // antenna
  return m;
}

Mesh Body(const PartInfo& p, int level) {
  Mesh m;
  Material body = p.index % 2 ? Paint(0.32f, 0.42f, 0.26f) : Paint(0.42f, 0.38f, 0.30f);
  int mb = m.Mat(body), mt = m.Mat(Trim(level)), md = m.Mat(kDark);
  bool heavy = p.dataFile.find("Heavy") != std::string::npos;
  float w = heavy ? 0.44f : 0.40f;
  m.Taper({0, 0.21f, 0.0f}, {w, 0.18f, 0.80f}, 0.12f, mb);
  m.Box({0, 0.22f, -0.41f}, {w * 0.8f, 0.08f, 0.04f}, md);  // front glacis plate
  m.Box({0, 0.25f, 0.40f}, {w * 0.7f, 0.06f, 0.03f}, md);   // engine deck
  for (int i = 0; i < 3; ++i) m.Box({0, kHullTop + 0.002f, 0.22f + 0.05f * float(i)}, {w * 0.5f, 0.008f, 0.02f}, md);
  // Mudguards over the tracks.
  m.Box({0.27f, 0.245f, 0}, {0.17f, 0.015f, 0.86f}, mb);
  m.Box({-0.27f, 0.245f, 0}, {0.17f, 0.015f, 0.86f}, mb);
  if (level >= 2) {  // appliqué armour
    m.Box({0, 0.27f, -0.30f}, {w * 0.9f, 0.03f, 0.16f}, mt);
    if (heavy) m.Box({0, 0.19f, -0.43f}, {w * 0.9f, 0.06f, 0.03f}, mt);
  }
  if (level >= 3) {  // side skirts and lights
    m.Box({0.36f, 0.19f, 0}, {0.015f, 0.09f, 0.80f}, mt);
    m.Box({-0.36f, 0.19f, 0}, {0.015f, 0.09f, 0.80f}, mt);
    m.Sphere({0.14f, 0.27f, -0.41f}, {0.025f, 0.025f, 0.025f}, 3, 5, m.Mat(Glow(1.0f, 0.95f, 0.6f)));
    m.Sphere({-0.14f, 0.27f, -0.41f}, {0.025f, 0.025f, 0.025f}, 3, 5, m.Mat(Glow(1.0f, 0.95f, 0.6f)));
  }
  return m;
}

Mesh Caterpillar(const PartInfo& p, int level) {
  Mesh m;
  int mr = m.Mat(kRubber), ms = m.Mat(kSteel), mt = m.Mat(Trim(level));
  bool fast = p.dataFile.find("Fast") != std::string::npos;
  int wheels = fast ? 4 : 5;
  float wr = fast ? 0.085f : 0.07f;
  for (int side = -1; side <= 1; side += 2) {
    float x = 0.27f * float(side);
    m.Box({x, 0.10f, 0}, {0.16f, 0.20f, 0.90f}, mr);  // the track belt
    for (int k = 0; k < 3; ++k)                        // tread cleats on the top run
      m.Box({x, 0.203f, -0.30f + 0.3f * float(k)}, {0.16f, 0.008f, 0.03f}, m.Mat(kDark));
    for (int i = 0; i < wheels; ++i) {  // road wheels
      float z = -0.34f + 0.68f * float(i) / float(wheels - 1);
      m.Cylinder({x + side * 0.081f, 0.10f, z}, {x + side * 0.095f, 0.10f, z}, wr, 5, ms);
    }
    if (level >= 2) m.Box({x + side * 0.06f, 0.205f, 0}, {0.05f, 0.02f, 0.92f}, mt);  // track guard rail
    if (level >= 3) {                                                                 // drive sprockets
      m.Cylinder({x + side * 0.081f, 0.12f, -0.44f}, {x + side * 0.11f, 0.12f, -0.44f}, 0.06f, 4, mt);
      m.Cylinder({x + side * 0.081f, 0.12f, 0.44f}, {x + side * 0.11f, 0.12f, 0.44f}, 0.06f, 4, mt);
    }
  }
  return m;
}

// The look of a part in the grids of the garage and the shops, made from its piece of the
// tank: turned, its footprint centred on the vertical axis and its height on the origin, so
// that a shop's turning keeps it in place, then shrunk to its cell. The cells stand 0.6 apart
// in a row and 0.4 (garage, customize shop) or 0.6 (parts shop) apart in a column: turning, a
// part reaches at most kCellRadius from its axis, and it is at most kCellHeight high.
constexpr float kCellRadius = 0.275f, kCellHeight = 0.35f, kCellYaw = -35.0f;

Mesh CellModel(Mesh piece) {
  // Turned a little so that the garage's still grid shows the side of the part as well.
  piece.RotateY(kCellYaw);
  V3 lo, hi;
  piece.Bounds(&lo, &hi);
  const V3 centre = (lo + hi) * 0.5f;
  const float radius = piece.RadiusAbout(centre.x, centre.z), height = hi.y - lo.y;
  float s = 1.0f;
  if (radius > 0) s = std::min(s, kCellRadius / radius);
  if (height > 0) s = std::min(s, kCellHeight / height);
  piece.Transform(s, centre * -s);
  return piece;
}

// ---- the rest of the world ------------------------------------------------------------------
// An arena sized to the chase camera: a square floor just below y = 0, `half` from the middle
// to each edge, the flat within `half` - 5 and an embankment rising 1.5 over the last 5 to the
// edge. The stages start the player 12 in from the near edge (z = -half + 12) facing the far
// one, which then stands 32 ahead: the camera shows a tank whole on screen within 31.6 ahead,
// so the whole flat of the fight is in view from the start and the far embankment closes the
// top of the screen.
//
// Nothing in the arena is steeper than 0.3, so a tank that is pushed or rammed into it drives
// up and down again: a vertical face within 0.7 throws a tank back from it, and a tank rammed
// through one stands inside it, thrown back deeper at every update. The low mounds on the
// flat (each place its own) vary the ground without blocking a way; the shots fly over them.
Mesh Arena(int style, float half) {
  Mesh m;
  const char* ground[] = {"XTexSand1.bmp", "XTexGrass1.bmp", "XTexRock1.bmp"};
  const char* banks[] = {"XTexSand1.bmp", "XTexRock1.bmp", "XTexWall1.bmp"};
  const float tints[][3] = {{1.0f, 0.97f, 0.92f}, {1.0f, 1.0f, 1.0f}, {0.85f, 0.85f, 0.9f}};
  const float* tint = tints[style % 3];
  const int tileMat[] = {m.Mat(Textured(tint[0], tint[1], tint[2], ground[style % 3])),
                         m.Mat(Textured(tint[0] * 0.86f, tint[1] * 0.86f, tint[2] * 0.86f, ground[style % 3]))};
  int bankMat = m.Mat(Textured(tint[0] * 0.72f, tint[1] * 0.68f, tint[2] * 0.66f, banks[style % 3]));
  int stripe = m.Mat(Paint(0.85f, 0.65f, 0.10f));
  const float flat = half - 5, bank = 1.5f, tile = 4;
  // The flat, its top at y = -0.01, in squares of 4 of two shades: the eye reads distances off
  // them.
  const int tiles = int(std::ceil(flat * 2 / tile));
  for (int i = 0; i < tiles; ++i)
    for (int j = 0; j < tiles; ++j) {
      const float x0 = -flat + tile * float(i), z0 = -flat + tile * float(j);
      const float x1 = std::min(x0 + tile, flat), z1 = std::min(z0 + tile, flat);
      m.Poly({{x0, -0.01f, z0}, {x0, -0.01f, z1}, {x1, -0.01f, z1}, {x1, -0.01f, z0}}, {0, 1, 0}, tileMat[(i + j) % 2], 0.125f);
    }
  // The embankments: on each side a slope from the flat's edge up to the arena's edge with its
  // outer face down to below the flat, and a corner piece joining it to the next side's.
  for (int side = 0; side < 4; ++side) {
    const float a = 1.5707963f * float(side), c = std::cos(a), s = std::sin(a);
    // Local frame: u along the side, v outwards; the slope from v = flat to v = half.
    auto P = [&](float u, float v, float y) { return V3{u * s + v * c, y, -u * c + v * s}; };
    const V3 out = P(0, 1, 0);
    m.Poly({P(-flat, flat, -0.01f), P(flat, flat, -0.01f), P(flat, half, bank), P(-flat, half, bank)},
           Norm(V3{0, 5, 0} - out * bank), bankMat, 0.125f);
    m.Poly({P(-flat, half, bank), P(flat, half, bank), P(flat, half, -0.51f), P(-flat, half, -0.51f)}, out, bankMat, 0.25f);
    // A yellow line along the flat's edge marks where the ground starts to rise.
    m.Poly({P(-flat, flat - 0.25f, 0.01f), P(flat, flat - 0.25f, 0.01f), P(flat, flat, 0.01f), P(-flat, flat, 0.01f)}, {0, 1, 0}, stripe);
    // The corner: the slope meets the next side's along the diagonal.
    const V3 corner = P(half, half, bank), inner = P(flat, flat, -0.01f), edgeA = P(flat, half, bank),
             edgeB = P(half, flat, bank);
    auto upward = [](V3 a, V3 b, V3 c) {
      const V3 n = Norm(Cross(b - a, c - a));
      return n.y < 0 ? n * -1.0f : n;
    };
    m.Poly({inner, edgeA, corner}, upward(inner, edgeA, corner), bankMat, 0.125f);
    m.Poly({inner, corner, edgeB}, upward(inner, corner, edgeB), bankMat, 0.125f);
    m.Poly({P(flat, half, bank), P(half, half, bank), P(half, half, -0.51f), P(flat, half, -0.51f)}, out, bankMat, 0.25f);
  }
  // Mounds on the flat, as (x, z) in units of the flat's half width, a radius and a height:
  // the sides rise by 0.3 at most.
  const float mounds[][4] = {{-0.75f, 0.7f, 2.6f, 0.5f}, {0.7f, 0.8f, 2.2f, 0.45f}, {0.8f, -0.3f, 2.0f, 0.4f},
                             {-0.8f, -0.55f, 2.4f, 0.45f}, {0.1f, 0.95f, 1.8f, 0.35f}};
  const int moundMat[] = {m.Mat(Textured(0.95f, 0.88f, 0.75f, "XTexSand1.bmp")),
                          m.Mat(Textured(0.65f, 0.62f, 0.58f, "XTexRock1.bmp")),
                          m.Mat(Paint(0.55f, 0.55f, 0.55f, 0.2f))};
  for (const auto& mound : mounds) {
    const V3 at{mound[0] * flat, -0.01f, mound[1] * flat};
    const float r = mound[2], h = mound[3], top = std::max(r - h / 0.3f, 0.3f);
    m.Frustum(at, at + V3{0, h, 0}, r, top, style % 3 == 2 ? 4 : 12, moundMat[style % 3]);
  }
  return m;
}

// The town map, an island seen from (0, 2, -5) towards the origin. Ground at depth z falls on
// screen row 300 - 269 z / (5.39 + 0.93 z) and column 400 + 724 x / (5.39 + 0.93 z), so each
// place stands under its label of the map-item master: the city under (370, 400), the desert
// under (80, 120), the valley under (480, 100), the fortress under (620, 250). The shore is at
// row 84; the sea and the sky fill the screen above it.
Mesh TownMap() {
  Mesh m;
  int grass = m.Mat(Textured(0.75f, 0.85f, 0.75f, "XTexGrass1.bmp"));
  int sand = m.Mat(Textured(0.80f, 0.66f, 0.50f, "XTexSand1.bmp"));
  int rock = m.Mat(Textured(0.65f, 0.62f, 0.60f, "XTexRock1.bmp"));
  int sea = m.Mat(Paint(0.12f, 0.28f, 0.50f, 0.6f));
  int river = m.Mat(Paint(0.20f, 0.40f, 0.70f, 0.8f));
  int sky = m.Mat(Glow(0.45f, 0.62f, 0.85f));
  int road = m.Mat(Paint(0.28f, 0.28f, 0.30f, 0.1f));
  int steel = m.Mat(Textured(0.45f, 0.47f, 0.52f, "XTexWall1.bmp"));
  int rust = m.Mat(Paint(0.45f, 0.25f, 0.15f, 0.2f));
  // A flat strip on the ground from a to b.
  auto Strip = [&](V3 a, V3 b, float width, float y, int mat) {
    V3 d = Norm(b - a), side{d.z * width / 2, 0, -d.x * width / 2};
    a.y = b.y = y;
    m.Poly({a - side, a + side, b + side, b - side}, {0, 1, 0}, mat, 0.5f);
  };

  // The island (top at y = 0), the sea beyond it and the sky at the horizon. Nothing lies
  // under the island: no pixel of the map is drawn twice but under the places' features.
  m.Box({0, -0.2f, 6}, {34, 0.4f, 23}, grass, 0.25f);
  m.Poly({{-150, -0.25f, 17.5f}, {-150, -0.25f, 95}, {150, -0.25f, 95}, {150, -0.25f, 17.5f}}, {0, 1, 0}, sea);
  m.Poly({{-150, -0.25f, 95}, {-150, 60, 95}, {150, 60, 95}, {150, -0.25f, 95}}, {0, 0, -1}, sky);

  // The desert (ガルム砂漠): sand on the far left with a few dunes.
  m.Box({-7.5f, 0.02f, 8.5f}, {10, 0.04f, 10}, sand, 0.3f);
  const float dunes[][4] = {{-9.5f, 11, 1.6f, 0.35f}, {-6.5f, 12, 1.2f, 0.25f}, {-10.5f, 6.5f, 1.4f, 0.3f},
                            {-4.0f, 5.5f, 1.0f, 0.2f}, {-7.5f, 4.8f, 1.1f, 0.22f}};
  for (const auto& d : dunes) m.Sphere({d[0], 0.02f, d[1]}, {d[2], d[3], d[2] * 0.6f}, 8, 12, sand, true);

  // The valley (ノルン渓谷): a river between two rocky ridges, far on the right.
  Strip({2.8f, 0, 5.5f}, {2.9f, 0, 16.8f}, 0.7f, 0.02f, river);
  for (int i = 0; i < 6; ++i) {
    const float z = 6.5f + 1.8f * float(i), h = 0.45f + 0.15f * float(i % 3);
    m.Frustum({1.0f - 0.1f * float(i % 2), 0, z}, {1.0f, h, z + 0.2f}, 0.9f, 0.15f, 10, rock);
    m.Frustum({4.8f + 0.2f * float(i % 2), 0, z + 0.9f}, {4.9f, h + 0.1f, z + 0.9f}, 1.0f, 0.15f, 10, rock);
  }

  // The fortress (鉄の要塞): steel walls with corner towers on the right, near the city.
  const float fx = 2.5f, fz = 1.25f, fw = 1.2f, fd = 1.0f, wallH = 0.16f;
  m.Box({fx, wallH / 2, fz - fd / 2}, {fw, wallH, 0.08f}, steel, 2);
  m.Box({fx, wallH / 2, fz + fd / 2}, {fw, wallH, 0.08f}, steel, 2);
  m.Box({fx - fw / 2, wallH / 2, fz}, {0.08f, wallH, fd}, steel, 2);
  m.Box({fx + fw / 2, wallH / 2, fz}, {0.08f, wallH, fd}, steel, 2);
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f})
      m.Cylinder({fx + sx * fw / 2, 0, fz + sz * fd / 2}, {fx + sx * fw / 2, wallH * 1.6f, fz + sz * fd / 2}, 0.09f, 10, steel);
  m.Box({fx, 0.12f, fz + 0.1f}, {0.5f, 0.24f, 0.4f}, rust);

  // The roads from the city to the three places.
  const V3 city{0.25f, 0, -2.25f};
  Strip(city, {-4.5f, 0, 6.5f}, 0.12f, 0.03f, road);
  Strip(city, {2.6f, 0, 6.0f}, 0.12f, 0.03f, road);
  Strip(city, {fx - fw / 2, 0, fz}, 0.12f, 0.03f, road);

  // The city (トブリナクスシティ): a block of towers round a square, just under its label.
  int c1 = m.Mat(Paint(0.30f, 0.34f, 0.45f, 0.7f)), c2 = m.Mat(Paint(0.40f, 0.38f, 0.45f, 0.7f));
  int glass = m.Mat(Glow(0.75f, 0.65f, 0.35f));
  m.Box({city.x, 0.02f, city.z}, {0.95f, 0.04f, 0.6f}, road);
  for (int i = 0; i < 15; ++i) {
    const float x = city.x + (float(i % 5) - 2.0f) * 0.17f, z = city.z + (float(i / 5) - 1.0f) * 0.16f;
    if (i == 7) continue;  // the square
    const float h = 0.05f + 0.025f * float((i * 7) % 5);
    m.Box({x, h / 2, z}, {0.11f, h, 0.11f}, i % 2 ? c1 : c2);
    m.Box({x, h + 0.008f, z}, {0.06f, 0.016f, 0.06f}, glass);
  }
  return m;
}

Mesh StoryModel() {
  // The team's tank on a turntable base, turning about its vertical axis in the prologue and
  // the ending, seen from two units away at the height of its origin. Above that height the
  // story background covers the screen (its foot is the screen's middle row, where y = 0
  // falls at any depth), and the message box begins 100 pixels lower, at about 0.138 x depth
  // below it. The model is made about 0.9 across, then shrunk and lowered into that strip so
  // that it turns wholly in view, between rows 302 and 395 of the 600.
  constexpr float kStripScale = 0.37f, kStripDrop = 0.116f;
  Mesh m;
  PartInfo w{"", "", "WpnMissile", 3, 1}, b{"", "", "BodyLight", 3, 1}, c{"", "", "CatStd", 3, 1};
  Mesh tank;
  tank.Add(Caterpillar(c, 3));
  tank.Add(Body(b, 3));
  tank.Add(Weapon(w, 3));
  tank.Transform(0.9f, {0, -0.25f, 0});
  m.Cylinder({0, -0.33f, 0}, {0, -0.27f, 0}, 0.48f, 32, m.Mat(Paint(0.2f, 0.22f, 0.3f, 0.6f)));
  m.Cylinder({0, -0.27f, 0}, {0, -0.25f, 0}, 0.45f, 32, m.Mat(Glow(0.2f, 0.5f, 0.9f)));
  m.Add(tank);
  m.Transform(kStripScale, {0, -kStripDrop, 0});
  return m;
}

// A coin stands on its edge, a disc facing along z with a darker inlay on both faces, lit
// from within a little so that it shows on any ground. The battle draws it at its own size
// and takes its box as the pickup box: the smallest, 0.48 across, is about 25 pixels wide
// 10 units ahead of the player's tank.
Mesh Coin(float radius, Material face) {
  Mesh m;
  face.er = face.r * 0.45f, face.eg = face.g * 0.45f, face.eb = face.b * 0.45f;
  int f = m.Mat(face);
  Material inlay = face;
  inlay.r *= 0.6f, inlay.g *= 0.6f, inlay.b *= 0.6f;
  inlay.er *= 0.5f, inlay.eg *= 0.5f, inlay.eb *= 0.5f;
  m.Cylinder({0, radius + 0.02f, -0.03f}, {0, radius + 0.02f, 0.03f}, radius, 16, f);
  m.Cylinder({0, radius + 0.02f, -0.035f}, {0, radius + 0.02f, 0.035f}, radius * 0.6f, 12, m.Mat(inlay));
  return m;
}

Mesh MissileShot() {
  Mesh m;
  m.Cylinder({0, 0, -0.10f}, {0, 0, 0.08f}, 0.025f, 5, m.Mat(Paint(0.85f, 0.85f, 0.8f, 0.6f)));
  m.Frustum({0, 0, 0.08f}, {0, 0, 0.14f}, 0.025f, 0.0f, 5, m.Mat(Paint(0.8f, 0.15f, 0.1f)));
  for (int i = 0; i < 4; ++i) {
    float a = 1.5707963f * float(i);
    m.Box({0.035f * std::cos(a), 0.035f * std::sin(a), -0.08f},
          {i % 2 ? 0.01f : 0.04f, i % 2 ? 0.04f : 0.01f, 0.04f}, m.Mat(kDark));
  }
  m.Frustum({0, 0, -0.10f}, {0, 0, -0.16f}, 0.02f, 0.0f, 4, m.Mat(Glow(1.0f, 0.6f, 0.1f, 0.9f)));
  return m;
}

Mesh GatlingShot() {
  Mesh m;
  m.Cylinder({0, 0, -0.04f}, {0, 0, 0.03f}, 0.015f, 4, m.Mat(Glow(1.0f, 0.85f, 0.3f)));
  m.Frustum({0, 0, 0.03f}, {0, 0, 0.06f}, 0.015f, 0.0f, 4, m.Mat(Glow(1.0f, 0.95f, 0.7f)));
  return m;
}

Mesh LaserShot() {
  Mesh m;
  m.Cylinder({0, 0, -0.3f}, {0, 0, 0.3f}, 0.012f, 4, m.Mat(Glow(0.9f, 1.0f, 1.0f)));
  m.Cylinder({0, 0, -0.32f}, {0, 0, 0.32f}, 0.03f, 5, m.Mat(Glow(0.2f, 0.7f, 1.0f, 0.45f)));
  return m;
}

Mesh Puff() {
  Mesh m;
  m.Sphere({0, 0, 0}, {0.45f, 0.45f, 0.45f}, 5, 8, m.Mat(Glow(1.0f, 0.55f, 0.15f, 0.85f)));
  m.Sphere({0.18f, 0.12f, 0.05f}, {0.28f, 0.28f, 0.28f}, 4, 6, m.Mat(Glow(1.0f, 0.85f, 0.3f, 0.85f)));
  m.Sphere({-0.15f, 0.08f, -0.12f}, {0.25f, 0.25f, 0.25f}, 4, 6, m.Mat(Glow(0.9f, 0.3f, 0.1f, 0.85f)));
  return m;
}

// ---- the parts master source -------------------------------------------------------------------
std::vector<std::string> ReadWords(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "xgen: cannot read " << path << "\n";
    std::exit(1);
  }
  std::vector<std::string> words;
  std::string w;
  bool comment = false;
  while (in >> w) {
    if (!comment && w == "/*") comment = true;
    else if (comment && w == "*/") comment = false;
    else if (!comment) words.push_back(w);
  }
  return words;
}

std::vector<PartInfo> ReadParts(const fs::path& path) {
  std::vector<std::string> w = ReadWords(path);
  std::vector<PartInfo> parts;
  PartInfo cur;
  bool in = false;
  for (size_t i = 0; i < w.size(); ++i) {
    if (w[i] == "／／") {
      if (in) parts.push_back(cur);
      in = !in;
      cur = PartInfo{};
    } else if (in && i + 1 < w.size()) {
      if (w[i] == "大分類") cur.kind = w[++i];
      else if (w[i] == "パーツ名") cur.name = w[++i];
      else if (w[i] == "カスタマイズ上限") cur.levelLimit = std::atoi(w[++i].c_str());
      else if (w[i] == "データファイル名") cur.dataFile = w[++i];
    }
  }
  return parts;
}

// The key of one part at one level: kind letter, index, level ("W2L3").
std::string Key(char kind, int index, int level) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%cL%d", kind, level);
  return std::string(1, kind) + std::to_string(index) + (buf + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: xgen <parts-master.txt> <out-XFile-dir> <combination-master-out.txt>\n";
    return 2;
  }
  fs::path out = argv[2];
  std::vector<PartInfo> parts = ReadParts(argv[1]);
  std::map<std::string, std::vector<PartInfo>> byKind;
  for (PartInfo p : parts) {
    if (p.dataFile.empty() || p.levelLimit < 1) {
      std::cerr << "xgen: part " << p.name << " lacks a data file name or level limit\n";
      return 1;
    }
    auto& list = byKind[p.kind];
    p.index = int(list.size()) + 1;
    list.push_back(p);
  }
  const auto& weapons = byKind["武器"];
  const auto& bodies = byKind["ボディ"];
  const auto& cats = byKind["キャタピラ"];
  if (weapons.empty() || bodies.empty() || cats.empty()) {
    std::cerr << "xgen: the parts master needs parts of all three kinds\n";
    return 1;
  }

  std::map<std::string, Mesh> meshes;  // per kind letter + index + level
  for (const PartInfo& p : weapons)
    for (int l = 1; l <= p.levelLimit; ++l) {
      Mesh m = Weapon(p, l);
      WriteIfChanged(out / "Parts" / (p.dataFile + std::to_string(l) + ".x"), CellModel(m).Text());
      meshes[Key('W', p.index, l)] = m;
    }
  for (const PartInfo& p : bodies)
    for (int l = 1; l <= p.levelLimit; ++l) {
      Mesh m = Body(p, l);
      WriteIfChanged(out / "Parts" / (p.dataFile + std::to_string(l) + ".x"), CellModel(m).Text());
      meshes[Key('B', p.index, l)] = m;
    }
  for (const PartInfo& p : cats)
    for (int l = 1; l <= p.levelLimit; ++l) {
      Mesh m = Caterpillar(p, l);
      WriteIfChanged(out / "Parts" / (p.dataFile + std::to_string(l) + ".x"), CellModel(m).Text());
      meshes[Key('C', p.index, l)] = m;
    }

  // Every combination at every level, and the master that names its model.
  std::ostringstream combo;
  combo << "/* 武器 レベル ボディ レベル キャタピラ レベル タンクモデル (generated by xgen) */\n";
  for (const PartInfo& w : weapons)
    for (int wl = 1; wl <= w.levelLimit; ++wl)
      for (const PartInfo& b : bodies)
        for (int bl = 1; bl <= b.levelLimit; ++bl)
          for (const PartInfo& c : cats)
            for (int cl = 1; cl <= c.levelLimit; ++cl) {
              std::string wk = Key('W', w.index, wl), bk = Key('B', b.index, bl), ck = Key('C', c.index, cl);
              Mesh tank;
              tank.Add(meshes[ck]);
              tank.Add(meshes[bk]);
              tank.Add(meshes[wk]);
              std::string file = wk + bk + ck + ".x";
              WriteIfChanged(out / "Tank" / file, tank.Text());
              combo << w.name << " " << wl << " " << b.name << " " << bl << " " << c.name << " " << cl
                    << " Tank\\" << file << "\n";
            }
  WriteIfChanged(argv[3], combo.str());

  WriteIfChanged(out / "Stage" / "Arena1.x", Arena(0, 22).Text());
  WriteIfChanged(out / "Stage" / "Arena2.x", Arena(1, 22).Text());
  WriteIfChanged(out / "Stage" / "Arena3.x", Arena(2, 22).Text());
  WriteIfChanged(out / "MenuMap1.x", TownMap().Text());
  WriteIfChanged(out / "Tobrinax1.x", StoryModel().Text());
  WriteIfChanged(out / "Money50.x", Coin(0.24f, Paint(0.85f, 0.50f, 0.22f, 0.7f)).Text());
  WriteIfChanged(out / "Money100.x", Coin(0.28f, Paint(0.82f, 0.86f, 0.92f, 0.9f)).Text());
  WriteIfChanged(out / "Money500.x", Coin(0.34f, Paint(1.00f, 0.82f, 0.18f, 1.0f)).Text());
  WriteIfChanged(out / "Missile1.x", MissileShot().Text());
  WriteIfChanged(out / "GatlingMissile1.x", GatlingShot().Text());
  WriteIfChanged(out / "Lazer1.x", LaserShot().Text());
  WriteIfChanged(out / "Bakuhatu1.x", Puff().Text());
  std::cout << "xgen: " << g_written << " written, " << g_kept << " unchanged\n";
  return 0;
}
