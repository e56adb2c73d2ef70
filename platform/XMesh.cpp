#include "platform/XMesh.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <set>
#include <string_view>
#include <unordered_map>

namespace plat {
namespace {

// ---------------------------------------------------------------------------------------
// A first pass over the file's tokens, before the importer sees it. It keeps the importer
// from reserving memory for counts the file cannot hold (no integer may exceed the file's
// size, no binary list may run past its end), refuses compressed files (their unpacked size
// is unbounded) and refuses data objects of templates that are neither standard nor
// declared in the file.

const std::set<std::string_view>& StandardTemplates() {
  // Built at the first call. The views point at string literals, so they stay valid for the whole
  // run.
  static const std::set<std::string_view> names = {
      "Header", "Vector", "Coords2d", "Matrix4x4", "ColorRGBA", "ColorRGB", "IndexedColor",
      "Boolean", "Boolean2d", "MaterialWrap", "TextureFilename", "TextureFileName", "Material",
      "MeshFace", "MeshFaceWraps", "MeshTextureCoords", "MeshMaterialList", "MeshNormals",
      "MeshVertexColors", "Mesh", "FrameTransformMatrix", "Frame", "FloatKeys",
      "TimedFloatKeys", "AnimationKey", "AnimationOptions", "Animation", "AnimationSet",
      "InlineData", "Url", "ProgressiveMesh", "Guid", "StringProperty", "PropertyBag",
      "ExternalVisual", "RightHanded", "XSkinMeshHeader", "VertexDuplicationIndices",
      "SkinWeights", "FaceAdjacency", "EffectInstance", "EffectParamFloats",
      "EffectParamString", "EffectParamDWord", "EffectString", "EffectFloats", "EffectDWord",
      "AnimTicksPerSecond", "FVFData", "VertexElement", "DeclData", "PMAttributeDistribution",
      "PMInfo", "PMVSplitRecord", "Patch", "PatchMesh", "PatchMesh9",
      "CompressedAnimationSet"};
  return names;
}

// Declared: a whole template declaration of a text file, checked and read at once.
enum class Tok { End, Name, OBrace, CBrace, Template, Declared, Number, Bracket, Other, Bad };

class PreScanner {
 public:
  // Skips the 16-byte header, so `size` must be at least 16; PreScan checks that before it makes a
  // scanner.
  PreScanner(const unsigned char* data, size_t size, bool binary, bool doubles)
      : p_(data + 16), end_(data + size), size_(size), binary_(binary), doubles_(doubles) {}

  bool Run(std::string* error) {
    std::set<std::string> declared;
    std::vector<std::string> used;
    // Names seen since the last brace: "Type [name] {" opens a data object of Type,
    // "template Name {" declares one, "{ Name }" refers to one.
    std::vector<std::string> pending;
    bool afterTemplate = false;
    // Material lists: the depth they opened at, the materials they declare, those seen.
    struct List { int depth; uint64_t declared, seen; };
    std::vector<List> lists;
    int depth = 0;
    std::vector<bool> strict;  // per open brace: its numbers are all read by CheckObject
    std::vector<bool> templates;  // per open brace: a template declaration
    int refState = 0;  // 1 after "{", 2 after "{ Name": a reference when "}" follows
    for (;;) {
      std::string name;
      Tok t = Next(&name);
      if (t == Tok::CBrace && refState == 2 && !lists.empty() && lists.back().depth == depth - 2)
        ++lists.back().seen;
      refState = (t == Tok::OBrace && pending.empty() && !afterTemplate) ? 1
                 : (t == Tok::Name && refState == 1)                     ? 2
                                                                         : 0;
      // Where the importer reads a fixed layout, a number out of place derails it.
      if ((t == Tok::Number || t == Tok::Other) && (strict.empty() || strict.back())) {
        *error = "value out of place";
        return false;
      }
      if (t == Tok::Bracket && (templates.empty() || !templates.back())) {
        *error = "bracket outside a template";
        return false;
      }
      if (t == Tok::OBrace) templates.push_back(afterTemplate);
      if (t == Tok::CBrace && !templates.empty()) templates.pop_back();
      if (t == Tok::OBrace) {
        ++depth;
        const std::string type = pending.empty() || afterTemplate ? std::string() : pending.front();
        strict.push_back(type == "Frame" || type == "Mesh" || type == "MeshNormals" ||
                         type == "MeshTextureCoords" || type == "MeshMaterialList" || type == "Material");
      }
      if (t == Tok::CBrace) {
        if (!strict.empty()) strict.pop_back();
        --depth;
        if (!meshes_.empty() && meshes_.back().depth == depth + 1) {
          meshes_.pop_back();
          if (!meshes_.empty()) meshVertices_ = meshes_.back().vertices, meshFaces_ = meshes_.back().faces;
        }
        if (!lists.empty() && lists.back().depth == depth) {
          if (lists.back().seen != lists.back().declared) {
            *error = "material list does not hold its materials";
            return false;
          }
          lists.pop_back();
        }
      }
      if (t == Tok::Bad) {
        *error = error_;
        return false;
      }
      if (t == Tok::End) break;
      switch (t) {
        case Tok::Template:
          afterTemplate = true;
          pending.clear();
          break;
        case Tok::Declared:
          declared.insert(name);
          afterTemplate = false;
          pending.clear();
          break;
        case Tok::Name:
          pending.push_back(name);
          break;
        case Tok::OBrace:
          if (afterTemplate && !pending.empty()) {
            declared.insert(pending.front());
          } else if (!pending.empty() && pending.size() <= 2) {
            used.push_back(pending.front());
            if (pending.front() == "Material" && !lists.empty() && lists.back().depth == depth - 2)
              ++lists.back().seen;
            if (!CheckObject(pending.front())) {
              *error = error_;
              return false;
            }
            if (pending.front() == "MeshMaterialList") lists.push_back({depth - 1, listMaterials_, 0});
            if (pending.front() == "Mesh") meshes_.push_back({depth, meshVertices_, meshFaces_, 0});
          }
          afterTemplate = false;
          pending.clear();
          break;
        default:
          pending.clear();
          break;
      }
    }
    for (const std::string& u : used) {
      if (!StandardTemplates().count(u) && !declared.count(u)) {
        *error = "data object of unknown template " + u;
        return false;
      }
    }
    return true;
  }

 private:
  // Returns false so that a check can fail in one statement; the token readers write `return
  // Fail(...), Tok::Bad` to give their own type.
  bool Fail(const char* why) {
    error_ = why;
    return false;
  }
  // A counted item takes at least one byte in the file, so a larger count cannot be honest about
  // its contents.
  bool CheckCount(uint64_t value) {
    if (value > size_) return Fail("count larger than the file");
    return true;
  }
  size_t Left() const { return static_cast<size_t>(end_ - p_); }
  // Copies the bytes because p_ need not be aligned. The caller has made sure that four bytes are
  // left.
  uint32_t Dword() {
    uint32_t v;
    std::memcpy(&v, p_, 4);
    p_ += 4;
    return v;
  }

  Tok Next(std::string* name) { return binary_ ? NextBinary(name) : NextText(name); }

  // The next number of the data; false at anything else.
  bool Number(double* value) {
    std::string name;
    if (Next(&name) != Tok::Number) return Fail("number expected");
    *value = number_;
    return true;
  }
  bool Count(uint64_t* value) {
    double v;
    if (!Number(&v)) return false;
    if (!(v >= 0) || v != std::floor(v)) return Fail("count expected");
    if (v > static_cast<double>(size_)) return Fail("count larger than the file");
    *value = static_cast<uint64_t>(v);
    return CheckCount(*value);
  }
  bool Skip(uint64_t n) {
    double v;
    for (uint64_t i = 0; i < n; ++i)
      if (!Number(&v)) return false;
    return true;
  }
  // Face lists: a count, then per face an index count and indices below `limit`.
  bool Faces(uint64_t limit, uint64_t* faces) {
    if (!Count(faces)) return false;
    for (uint64_t f = 0; f < *faces; ++f) {
      uint64_t n, index;
      if (!Count(&n)) return false;
      for (uint64_t k = 0; k < n; ++k) {
        if (!Count(&index)) return false;
        if (index >= limit) return Fail("index out of range");
      }
    }
    return true;
  }
  // The counts and indices at the start of the mesh objects.
  bool CheckObject(const std::string& type) {
    if (type == "Mesh") {
      return Count(&meshVertices_) && Skip(meshVertices_ * 3) && Faces(meshVertices_, &meshFaces_);
    }
    if (type == "MeshNormals") {
      uint64_t normals, faces;
      if (!Count(&normals) || !Skip(normals * 3) || !Faces(normals, &faces)) return false;
      if (faces != meshFaces_) return Fail("normal faces do not match the mesh");
      return true;
    }
    if (type == "MeshTextureCoords") {
      uint64_t n;
      if (!Count(&n) || !Skip(n * 2)) return false;
      if (n != meshVertices_) return Fail("texture coordinates do not match the vertices");
      return true;
    }
    if (type == "Material") return Skip(11);  // colour, power, specular, emissive
    if (type == "MeshMaterialList") {
      // The importer appends a second list's indices to the first's and then reads a face
      // for each index, past the end of the mesh's faces.
      if (!meshes_.empty() && ++meshes_.back().materialLists > 1) return Fail("two material lists in one mesh");
      uint64_t materials, n, index;
      if (!Count(&materials) || !Count(&n)) return false;
      listMaterials_ = materials;
      if (n > meshFaces_) return Fail("more material indices than faces");
      for (uint64_t i = 0; i < n; ++i) {
        if (!Count(&index)) return false;
        if (index >= materials) return Fail("material index out of range");
      }
      return true;
    }
    return true;
  }

  Tok NextBinary(std::string* name) {
    // Numbers of an open list come first, because their raw bytes carry no token codes and would
    // be misread as tokens. The list's whole length was checked against the file when it was
    // opened, so no check is needed per item.
    if (listLeft_ > 0) {
      --listLeft_;
      if (listFloats_) {
        if (doubles_) {
          double d;
          std::memcpy(&d, p_, 8);
          p_ += 8;
          number_ = d;
        } else {
          float f;
          std::memcpy(&f, p_, 4);
          p_ += 4;
          number_ = f;
        }
      } else {
        number_ = Dword();
      }
      return Tok::Number;
    }
    if (Left() == 0) return Tok::End;
    // The comma operator records the reason through Fail and then returns Bad.
    if (Left() < 2) return Fail("truncated token"), Tok::Bad;
    uint16_t tok = static_cast<uint16_t>(p_[0] | (p_[1] << 8));
    p_ += 2;
    switch (tok) {
      case 1:    // name
      case 2: {  // string, then its terminator token
        if (Left() < 4) return Fail("truncated name"), Tok::Bad;
        uint32_t n = Dword();
        if (n > Left()) return Fail("name runs past the end"), Tok::Bad;
        name->assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        if (tok == 1) return Tok::Name;
        if (Left() < 2) return Fail("truncated string"), Tok::Bad;
        // Steps over the two bytes of the terminator without looking at them.
        p_ += 2;
        return Tok::Other;
      }
      case 3:
        if (Left() < 4) return Fail("truncated integer"), Tok::Bad;
        number_ = Dword();
        // Applies to any single integer, whether or not it is a count.
        if (!CheckCount(static_cast<uint64_t>(number_))) return Tok::Bad;
        return Tok::Number;
      case 5:
        if (Left() < 16) return Fail("truncated guid"), Tok::Bad;
        p_ += 16;
        return Tok::Other;
      case 6: {
        if (Left() < 4) return Fail("truncated list"), Tok::Bad;
        uint32_t n = Dword();
        // Multiplied in 64 bits: a length of 0x40000001 times 4 would wrap to 4 in 32 bits and
        // pass the test.
        if (uint64_t{n} * 4 > Left()) return Fail("integer list runs past the end"), Tok::Bad;
        // The values are tested ahead of being handed out, so a bad one far into the list fails at
        // its start.
        for (uint32_t i = 0; i < n; ++i) {
          uint32_t v;
          std::memcpy(&v, p_ + 4 * i, 4);
          if (!CheckCount(v)) return Tok::Bad;
        }
        listLeft_ = n;
        listFloats_ = false;
        // Returns the list's first number, or the token after it when the list is empty.
        return NextBinary(name);
      }
      case 7: {
        if (Left() < 4) return Fail("truncated list"), Tok::Bad;
        uint32_t n = Dword();
        // Eight bytes per number when the header says 0064, four when it says 0032.
        uint64_t bytes = uint64_t{n} * (doubles_ ? 8 : 4);
        if (bytes > Left()) return Fail("float list runs past the end"), Tok::Bad;
        listLeft_ = n;
        listFloats_ = true;
        return NextBinary(name);
      }
      case 10: return Tok::OBrace;
      case 11: return Tok::CBrace;
      case 31: return Tok::Template;
      default:
        // Known tokens whose content does not matter to the scan. Run still refuses them directly
        // inside a strict object.
        if ((tok >= 12 && tok <= 20) || (tok >= 40 && tok <= 52)) return Tok::Other;
        return Fail("unknown binary token"), Tok::Bad;
    }
  }

  Tok NextText(std::string* name) {
    // Whether the last separator before the token is a comma: a comma separates values only,
    // and assimp loses its way when one stands before an object or a reference.
    bool afterComma = false;
    for (;;) {
      while (p_ < end_ && (std::isspace(*p_) || *p_ == ',' || *p_ == ';')) {
        // The last separator decides: in "1, {" the brace follows a comma and fails, while in "1,;
        // {" the semicolon clears the flag.
        if (*p_ == ',') afterComma = true;
        if (*p_ == ';') afterComma = false;
        ++p_;
      }
      if (p_ == end_) return Tok::End;
      if (*p_ == '#' || (*p_ == '/' && p_ + 1 < end_ && p_[1] == '/')) {
        while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
        continue;
      }
      break;
    }
    unsigned char c = *p_;
    if (afterComma && (c == '{' || std::isalpha(c) || c == '_'))
      return Fail("comma before an object"), Tok::Bad;
    if (c == '{') return ++p_, Tok::OBrace;
    if (c == '}') return ++p_, Tok::CBrace;
    if (c == '"') {
      ++p_;
      // A string stays on its line: assimp would read what follows a line break as data.
      while (p_ < end_ && *p_ != '"' && *p_ != '\n' && *p_ != '\r' && *p_ != '\0') ++p_;
      if (p_ == end_ || *p_ != '"') return Fail("unterminated string"), Tok::Bad;
      ++p_;
      return Tok::Other;
    }
    if (c == '<') return Guid() ? Tok::Other : Tok::Bad;
    if (std::isdigit(c) || c == '-' || c == '+' || c == '.') {
      // Takes the longest run that could belong to a number, exponents such as 1e-5 included.
      // strtod must then use all of it, so "12abc" is refused instead of being split into a number
      // and a name.
      const unsigned char* s = p_;
      bool integer = true;
      ++p_;
      while (p_ < end_ && (std::isalnum(*p_) || *p_ == '.' || *p_ == '-' || *p_ == '+')) {
        if (!std::isdigit(*p_)) integer = false;
        ++p_;
      }
      // Plain digits are held to the file's size, and testing after each digit keeps v from
      // overflowing. In a file of 1000 bytes "1001" fails here, while "1001.0" is read as an
      // ordinary number and fails if Count asks for it.
      if (integer && std::isdigit(c)) {
        uint64_t v = 0;
        for (const unsigned char* q = s; q < p_; ++q) {
          v = v * 10 + (*q - '0');
          if (v > size_) return Fail("count larger than the file"), Tok::Bad;
        }
        number_ = static_cast<double>(v);
        return Tok::Number;
      }
      std::string text(reinterpret_cast<const char*>(s), p_ - s);
      char* endp = nullptr;
      number_ = std::strtod(text.c_str(), &endp);
      if (endp != text.c_str() + text.size()) return Fail("bad number"), Tok::Bad;
      return Tok::Number;
    }
    if (std::isalpha(c) || c == '_' || c >= 0x80) {
      const unsigned char* s = p_;
      while (p_ < end_ && (std::isalnum(*p_) || *p_ == '_' || *p_ == '-' || *p_ == '.' || *p_ >= 0x80)) ++p_;
      name->assign(reinterpret_cast<const char*>(s), p_ - s);
      // Reads the rest of the declaration in one go and replaces `name` with the name of the
      // declared template.
      if (*name == "template") return TemplateText(name) ? Tok::Declared : Tok::Bad;
      return Tok::Name;
    }
    if (c == '[' || c == ']') return ++p_, Tok::Bracket;  // array sizes of template members
    // Anything else has no place in a text .x file.
    return Fail("unexpected character"), Tok::Bad;
  }

  // The strict forms of a text file's template declarations. The importer gets lost in a
  // declaration of any other form (a broken GUID lets it read the objects after it as part
  // of the template, and it then dereferences null), so only these reach it:
  //   template Name { <GUID> members [restriction] }
  // members being "type name;" or "array type name[dim]...;" (dim a number or a member's
  // name) and the restriction "[...]" or "[Name [<GUID>], ...]".
  void Blank() {  // white space and comments, but not the separators
    for (;;) {
      while (p_ < end_ && std::isspace(*p_)) ++p_;
      if (p_ < end_ && (*p_ == '#' || (*p_ == '/' && p_ + 1 < end_ && p_[1] == '/'))) {
        while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
        continue;
      }
      return;
    }
  }
  // Moves past `c` when it comes next. Otherwise only blanks and comments have been skipped, so
  // the caller can go on to try another form.
  bool Punct(char c) {
    Blank();
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }
  // Narrower than the names in NextText: no dash, dot or byte above 0x7F in a template's name or
  // members.
  bool Ident(std::string* out) {
    Blank();
    if (p_ == end_ || !(std::isalpha(*p_) || *p_ == '_')) return false;
    const unsigned char* s = p_;
    while (p_ < end_ && (std::isalnum(*p_) || *p_ == '_')) ++p_;
    out->assign(reinterpret_cast<const char*>(s), p_ - s);
    return true;
  }
  // <xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx>, at '<'.
  bool Guid() {
    // Each h stands for one hex digit and the other characters for themselves. The length is 38:
    // 32 digits, 4 dashes and the 2 brackets; sizeof counts the closing zero too, hence the - 1.
    static const char form[] = "<hhhhhhhh-hhhh-hhhh-hhhh-hhhhhhhhhhhh>";
    const size_t n = sizeof form - 1;
    if (Left() < n) return Fail("bad guid");
    for (size_t i = 0; i < n; ++i) {
      const bool ok = form[i] == 'h' ? std::isxdigit(p_[i]) != 0 : p_[i] == form[i];
      if (!ok) return Fail("bad guid");
    }
    p_ += n;
    return true;
  }
  // Starts right behind the word "template" and ends behind the closing brace, so Run sees no
  // brace of a text declaration. `name` receives the template's name, and `word` is scratch for
  // names that need no keeping.
  bool TemplateText(std::string* name) {
    std::string word;
    if (!Ident(name) || !Punct('{')) return Fail("bad template declaration");
    Blank();
    if (p_ == end_ || *p_ != '<' || !Guid()) return Fail("template without a guid");
    for (;;) {
      if (Punct('}')) return true;
      // Nothing but the closing brace may follow the restriction.
      if (Punct('[')) {  // the restriction, last
        Blank();
        if (Left() >= 3 && std::memcmp(p_, "...", 3) == 0) {
          p_ += 3;
        } else {
          do {
            if (!Ident(&word)) return Fail("bad template restriction");
            Blank();
            // The GUID behind a name is optional, but one that has been started must be complete.
            if (p_ < end_ && *p_ == '<' && !Guid()) return false;
          } while (Punct(','));
        }
        if (!Punct(']') || !Punct('}')) return Fail("bad template restriction");
        return true;
      }
      if (!Ident(&word)) return Fail("bad template member");
      // For "array FLOAT m[16];" the first word is "array", the next the type and the last the
      // member's name. A plain "FLOAT x;" skips the middle step.
      const bool array = word == "array";
      if (array && !Ident(&word)) return Fail("bad template member");
      if (!Ident(&word)) return Fail("bad template member");
      if (array) {
        if (!Punct('[')) return Fail("bad template array");
        do {
          Blank();
          // A numeric dimension is held to the file's size like any other count, tested per digit
          // so that it cannot overflow. A named one is accepted without looking up the member.
          if (p_ < end_ && std::isdigit(*p_)) {
            uint64_t v = 0;
            while (p_ < end_ && std::isdigit(*p_)) {
              v = v * 10 + (*p_++ - '0');
              if (v > size_) return Fail("count larger than the file");
            }
          } else if (!Ident(&word)) {
            return Fail("bad template array");
          }
          if (!Punct(']')) return Fail("bad template array");
        } while (Punct('['));
      }
      if (!Punct(';')) return Fail("bad template member");
    }
  }

  const unsigned char* p_;
  const unsigned char* end_;
  size_t size_;
  bool binary_, doubles_;
  std::string error_;
  double number_ = 0;
  uint64_t listLeft_ = 0;
  bool listFloats_ = false;
  uint64_t meshVertices_ = 0, meshFaces_ = 0;
  uint64_t listMaterials_ = 0;
  // The meshes open around the scanner: the brace depth inside each, its counts (those of
  // the innermost hold while it is open) and the material lists seen in it.
  struct MeshScope {
    int depth;
    uint64_t vertices, faces;
    int materialLists;
  };
  std::vector<MeshScope> meshes_;
};

// Reads the 16-byte header in groups of four: the signature, the version, the format and the float
// size. The version's digits are not checked. `error` must not be null.
bool PreScan(const unsigned char* data, size_t size, std::string* error) {
  if (size < 16 || std::memcmp(data, "xof ", 4) != 0) {
    *error = "not a .x file";
    return false;
  }
  std::string_view format(reinterpret_cast<const char*>(data) + 8, 4);
  std::string_view floats(reinterpret_cast<const char*>(data) + 12, 4);
  if (floats != "0032" && floats != "0064") {
    *error = "unknown float size";
    return false;
  }
  bool binary;
  if (format == "txt ") {
    binary = false;
  } else if (format == "bin ") {
    binary = true;
  } else {
    *error = "unsupported .x format (compressed or unknown)";
    return false;
  }
  PreScanner scanner(data, size, binary, floats == "0064");
  return scanner.Run(error);
}

// ---------------------------------------------------------------------------------------
// From the importer's scene to one flat mesh.

ColorValue Color4(const aiMaterial* m, const char* key, unsigned type, unsigned index) {
  aiColor4D c(0, 0, 0, 0);
  ColorValue out;
  if (m->Get(key, type, index, c) == AI_SUCCESS) out = {c.r, c.g, c.b, c.a};
  return out;
}

MeshMaterial ConvertMaterial(const aiMaterial* m) {
  MeshMaterial out;
  out.material.diffuse = Color4(m, AI_MATKEY_COLOR_DIFFUSE);
  out.material.specular = Color4(m, AI_MATKEY_COLOR_SPECULAR);
  out.material.emissive = Color4(m, AI_MATKEY_COLOR_EMISSIVE);
  // The file's specular and emissive colours carry no alpha.
  out.material.specular.a = 0;
  out.material.emissive.a = 0;
  float power = 0;
  if (m->Get(AI_MATKEY_SHININESS, power) == AI_SUCCESS) out.material.power = power;
  // Takes the first texture found under any of assimp's texture types, trying diffuse first, and
  // stops as soon as a name is set.
  for (int t = aiTextureType_DIFFUSE; t <= aiTextureType_UNKNOWN && out.textureFile.empty(); ++t) {
    aiString path;
    if (m->GetTextureCount(static_cast<aiTextureType>(t)) > 0 &&
        m->GetTexture(static_cast<aiTextureType>(t), 0, &path) == AI_SUCCESS)
      out.textureFile.assign(path.C_Str(), path.length);
  }
  return out;
}

// Walks the frame tree and appends to `out`. The pointers belong to the caller. The flags collect
// over all the meshes visited, so one mesh without normals or texture coordinates is enough to set
// them.
struct Flattener {
  const aiScene* scene;
  MeshData* out;
  std::string* error;
  bool anyWithoutNormals = false;
  bool anyWithNormals = false;
  bool anyWithoutUvs = false;

  // A limit on the depth keeps a long chain of nested frames from using up the call stack. When it
  // returns false, `out` may be partly filled, and the caller clears it.
  bool Node(const aiNode* node, const aiMatrix4x4& parent, int depth) {
    if (depth > 256) {
      *error = "frames nested too deep";
      return false;
    }
    // assimp transforms column vectors, so the product applies the frame's own transform first and
    // the parent's after it.
    aiMatrix4x4 global = parent * node->mTransformation;
    aiMatrix3x3 normalMatrix(global);
    // The inverse transpose keeps normals at right angles to a surface that is scaled unevenly:
    // under a scale of (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0). Both calls change the
    // matrix in place.
    normalMatrix.Inverse().Transpose();
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      if (node->mMeshes[i] >= scene->mNumMeshes) {
        *error = "bad mesh reference";
        return false;
      }
      if (!Mesh(scene->mMeshes[node->mMeshes[i]], global, normalMatrix)) return false;
    }
    for (unsigned i = 0; i < node->mNumChildren; ++i)
      if (!Node(node->mChildren[i], global, depth + 1)) return false;
    return true;
  }

  // Appends one copy of the mesh. A mesh that two frames refer to is appended twice, each time
  // with that frame's transform.
  bool Mesh(const aiMesh* mesh, const aiMatrix4x4& m, const aiMatrix3x3& nm) {
    if (mesh->mMaterialIndex >= out->materials.size()) {
      *error = "bad material index";
      return false;
    }
    // The mesh's own indices start at 0, so adding `base` makes them point into the common vertex
    // list. The limit of 2^26 vertices keeps the sums within 32 bits.
    size_t base = out->vertices.size();
    if (base + mesh->mNumVertices > (size_t{1} << 26)) {
      *error = "too many vertices";
      return false;
    }
    bool normals = mesh->HasNormals();
    (normals ? anyWithNormals : anyWithoutNormals) = true;
    const aiVector3D* uv = mesh->HasTextureCoords(0) ? mesh->mTextureCoords[0] : nullptr;
    if (!uv) anyWithoutUvs = true;
    for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
      aiVector3D p = m * mesh->mVertices[i];
      // Normal and texture coordinates start at zero and stay so when the mesh has none.
      VertexModel v{p.x, p.y, p.z, 0, 0, 0, 0, 0};
      if (normals) {
        aiVector3D n = nm * mesh->mNormals[i];
        // The matrix may have changed the length. A zero normal is left alone, as there is nothing
        // to divide by.
        float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (len > 0) n /= len;
        v.nx = n.x, v.ny = n.y, v.nz = n.z;
      }
      if (uv) v.u = uv[i].x, v.v = uv[i].y;
      out->vertices.push_back(v);
    }
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      const aiFace& face = mesh->mFaces[f];
      for (unsigned k = 0; k < face.mNumIndices; ++k) {
        // Checked for the whole face before any of it is added; nothing after this tests the
        // indices again while loading.
        if (face.mIndices[k] >= mesh->mNumVertices) {
          *error = "vertex index out of range";
          return false;
        }
      }
      // Polygons fan out from their first corner; points and lines draw nothing.
      for (unsigned k = 2; k < face.mNumIndices; ++k) {
        out->indices.push_back(static_cast<uint32_t>(base + face.mIndices[0]));
        out->indices.push_back(static_cast<uint32_t>(base + face.mIndices[k - 1]));
        out->indices.push_back(static_cast<uint32_t>(base + face.mIndices[k]));
        out->attributes.push_back(mesh->mMaterialIndex);
      }
    }
    return true;
  }
};

Vec3 Pos(const VertexModel& v) { return {v.x, v.y, v.z}; }

}  // namespace

// Clears *out first and leaves it empty on any failure. `error` may be null. The result's normals
// are filled in even if the file has none, but hasNormals then stays false.
bool LoadXMeshFromMemory(const void* data, size_t size, MeshData* out, std::string* error) {
  std::string dummy;
  if (!error) error = &dummy;
  *out = MeshData{};
  if (size > kMaxXFileBytes) {
    *error = "file too large";
    return false;
  }
  if (!PreScan(static_cast<const unsigned char*>(data), size, error)) return false;

  Assimp::Importer importer;
  importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
  // The importer turns .x data right-handed (positions, winding and texture coordinates);
  // turning it left-handed again gives them back exactly as the file writes them.
  const unsigned flags = aiProcess_ConvertToLeftHanded | aiProcess_ValidateDataStructure;
  // The "x" tells assimp which format to expect, as memory has no file name. The importer owns the
  // scene and frees it on return, so what is needed is copied out.
  const aiScene* scene = importer.ReadFileFromMemory(data, size, flags, "x");
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    *error = std::string("import failed: ") + importer.GetErrorString();
    return false;
  }
  if (scene->mNumMeshes == 0) {
    *error = "no mesh";
    return false;
  }
  // Comes before the walk, because Flattener checks the meshes' material indices against this
  // list.
  for (unsigned i = 0; i < scene->mNumMaterials; ++i)
    out->materials.push_back(ConvertMaterial(scene->mMaterials[i]));

  Flattener flat{scene, out, error};
  if (!flat.Node(scene->mRootNode, aiMatrix4x4(), 0)) {
    *out = MeshData{};
    return false;
  }
  // A file with only points and lines gets this far but has no triangle to show.
  if (out->attributes.empty()) {
    *out = MeshData{};
    *error = "no faces";
    return false;
  }
  // One mesh lacking normals makes the flag false for the whole result, and ComputeNormals then
  // replaces the normals of the other meshes too.
  out->hasNormals = !flat.anyWithoutNormals;
  out->hasTexCoords = !flat.anyWithoutUvs;
  if (!out->hasNormals) {
    // The importer gives every face corner its own vertex: the file's shared vertices come
    // back first, so that a normal sums all the faces around its vertex.
    OptimizeMesh(out);
    ComputeNormals(out);
  }
  return true;
}

bool LoadXMeshFromFile(const std::string& path, MeshData* out, std::string* error) {
  std::string dummy;
  if (!error) error = &dummy;
  *out = MeshData{};
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot open " + path;
    return false;
  }
  std::vector<unsigned char> bytes;
  unsigned char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    // Tested before the buffer grows, so an oversized file is given up after at most one chunk
    // beyond the limit.
    if (bytes.size() + n > kMaxXFileBytes) {
      std::fclose(f);
      *error = "file too large";
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  // fread returns 0 both at the end and on an error. The error flag tells them apart and must be
  // read before the file is closed.
  bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) {
    *error = "cannot read " + path;
    return false;
  }
  return LoadXMeshFromMemory(bytes.data(), bytes.size(), out, error);
}

// Sums the unit normals of the faces around each vertex, so a small face counts as much as a large
// one. For corners (0,0,0), (0,1,0) and (1,0,0) the cross product gives (0,0,-1). Faces without
// area add nothing, and a vertex whose sum is zero keeps a zero normal. Only vertices shared by
// index are smoothed.
void ComputeNormals(MeshData* mesh) {
  std::vector<Vec3> sums(mesh->vertices.size());
  for (size_t f = 0; f + 2 < mesh->indices.size(); f += 3) {
    uint32_t a = mesh->indices[f], b = mesh->indices[f + 1], c = mesh->indices[f + 2];
    Vec3 p0 = Pos(mesh->vertices[a]);
    Vec3 n = Vec3Normalize(Vec3Cross(Pos(mesh->vertices[b]) - p0, Pos(mesh->vertices[c]) - p0));
    sums[a] += n;
    sums[b] += n;
    sums[c] += n;
  }
  for (size_t i = 0; i < sums.size(); ++i) {
    Vec3 n = Vec3Normalize(sums[i]);
    mesh->vertices[i].nx = n.x;
    mesh->vertices[i].ny = n.y;
    mesh->vertices[i].nz = n.z;
  }
}

namespace {
// Refers to a vertex in the mesh's own array, which must not move or change while such keys are in
// use. Comparing bytes means that 0.0 and -0.0 count as different.
struct VertexKey {
  const VertexModel* v;
  bool operator==(const VertexKey& o) const { return std::memcmp(v, o.v, sizeof *v) == 0; }
};
struct VertexKeyHash {
  // Mixes the same 32 bytes that the comparison looks at, so equal keys get equal hashes. The
  // final shift brings the high bits down to where a table with few buckets would use them.
  size_t operator()(const VertexKey& k) const {
    uint32_t words[8];
    std::memcpy(words, k.v, sizeof words);
    uint64_t h = 1469598103934665603ull;
    for (uint32_t w : words) h = (h ^ w) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};
}  // namespace

// Merges equal vertices and groups the faces by material, so that each material becomes one run as
// ComputeSubsets expects. It needs three valid indices per attribute. Vertices come out in the
// order in which the sorted faces first use them, and those used by no face are dropped.
void OptimizeMesh(MeshData* mesh) {
  const size_t faceCount = mesh->attributes.size();
  // Identical vertices (all eight values bit for bit) become one.
  std::vector<uint32_t> canonical(mesh->vertices.size());
  std::unordered_map<VertexKey, uint32_t, VertexKeyHash> seen;
  seen.reserve(mesh->vertices.size());
  // emplace keeps the entry already there, so a vertex maps to the first one equal to it. If
  // vertices 0 and 2 match, canonical becomes 0, 1, 0.
  for (size_t i = 0; i < mesh->vertices.size(); ++i)
    canonical[i] = seen.emplace(VertexKey{&mesh->vertices[i]}, static_cast<uint32_t>(i)).first->second;

  // Faces sorted by material, keeping their order within a material.
  std::vector<uint32_t> order(faceCount);
  std::iota(order.begin(), order.end(), 0u);
  // Sorting face numbers leaves the faces in place until the copy below. Attributes 1, 0, 1, 0
  // give the order 1, 3, 0, 2.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return mesh->attributes[a] < mesh->attributes[b];
  });

  // New number of each kept vertex; UINT32_MAX marks one not placed yet.
  std::vector<uint32_t> remap(mesh->vertices.size(), UINT32_MAX);
  std::vector<VertexModel> vertices;
  std::vector<uint32_t> indices;
  std::vector<uint32_t> attributes;
  vertices.reserve(seen.size());
  indices.reserve(faceCount * 3);
  attributes.reserve(faceCount);
  for (uint32_t f : order) {
    for (int k = 0; k < 3; ++k) {
      uint32_t v = canonical[mesh->indices[f * 3 + k]];
      if (remap[v] == UINT32_MAX) {
        remap[v] = static_cast<uint32_t>(vertices.size());
        vertices.push_back(mesh->vertices[v]);
      }
      indices.push_back(remap[v]);
    }
    attributes.push_back(mesh->attributes[f]);
  }
  // The old vertices can go only now: the map's keys point into them and the loop above still
  // copied from them.
  mesh->vertices = std::move(vertices);
  mesh->indices = std::move(indices);
  mesh->attributes = std::move(attributes);
}

// Gives one entry per material, with its first face, its face count and the range of vertices it
// uses. The count spans from the material's first to its last face, so it is exact when the faces
// are sorted: attributes 0, 0, 1 give (0, 2) and (2, 1), but with 0, 1, 0 subset 0 would also
// cover face 1. A material without faces keeps a count of 0.
std::vector<MeshSubset> ComputeSubsets(const MeshData& mesh) {
  std::vector<MeshSubset> subsets(mesh.materials.size());
  std::vector<uint32_t> minIndex(subsets.size(), UINT32_MAX), maxIndex(subsets.size(), 0);
  for (uint32_t f = 0; f < mesh.FaceCount(); ++f) {
    uint32_t a = mesh.attributes[f];
    // A face whose material is not in the list belongs to no subset.
    if (a >= subsets.size()) continue;
    MeshSubset& s = subsets[a];
    if (s.faceCount == 0) s.faceStart = f;
    s.faceCount = f - s.faceStart + 1;
    for (int k = 0; k < 3; ++k) {
      minIndex[a] = std::min(minIndex[a], mesh.indices[f * 3 + k]);
      maxIndex[a] = std::max(maxIndex[a], mesh.indices[f * 3 + k]);
    }
  }
  for (size_t i = 0; i < subsets.size(); ++i) {
    if (subsets[i].faceCount == 0) continue;
    subsets[i].vertexStart = minIndex[i];
    // Both ends count: indices 4, 9 and 6 give a start of 4 and a count of 6.
    subsets[i].vertexCount = maxIndex[i] - minIndex[i] + 1;
  }
  return subsets;
}

void ComputeBoundingBox(const VertexModel* vertices, size_t count, Vec3* min, Vec3* max) {
  // Without vertices the box is a point at the origin.
  if (count == 0) {
    *min = *max = Vec3(0, 0, 0);
    return;
  }
  Vec3 lo = Pos(vertices[0]), hi = lo;
  for (size_t i = 1; i < count; ++i) {
    const VertexModel& v = vertices[i];
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  *min = lo;
  *max = hi;
}

// ---------------------------------------------------------------------------------------

Mesh::~Mesh() = default;

std::unique_ptr<Mesh> Mesh::Create(GfxDevice* device, MeshData data, std::string* error) {
  std::string dummy;
  if (!error) error = &dummy;
  if (data.vertices.size() > kMaxMeshVertices) {
    *error = "mesh has more vertices than 16-bit indices reach";
    return nullptr;
  }
  for (uint32_t i : data.indices) {
    if (i >= data.vertices.size()) {
      *error = "vertex index out of range";
      return nullptr;
    }
  }
  std::unique_ptr<Mesh> mesh(new Mesh);
  mesh->device_ = device;
  mesh->subsets_ = ComputeSubsets(data);
  mesh->data_ = std::move(data);
  ComputeBoundingBox(mesh->data_.vertices.data(), mesh->data_.vertices.size(), &mesh->boxMin_, &mesh->boxMax_);
  if (device && !mesh->data_.vertices.empty() && !mesh->data_.indices.empty()) {
    const MeshData& d = mesh->data_;
    uint32_t bytes = static_cast<uint32_t>(d.vertices.size() * sizeof(VertexModel));
    mesh->vertexBuffer_ = device->CreateVertexBuffer(bytes, kFvfModel);
    mesh->indexBuffer_ = device->CreateIndexBuffer(static_cast<uint32_t>(d.indices.size()));
    if (!mesh->vertexBuffer_ || !mesh->indexBuffer_) {
      *error = "cannot make the mesh's buffers";
      return nullptr;
    }
    if (void* p = mesh->vertexBuffer_->Lock()) {
      std::memcpy(p, d.vertices.data(), bytes);
      mesh->vertexBuffer_->Unlock();
    }
    if (uint16_t* p = mesh->indexBuffer_->Lock()) {
      for (size_t i = 0; i < d.indices.size(); ++i) p[i] = static_cast<uint16_t>(d.indices[i]);
      mesh->indexBuffer_->Unlock();
    }
  }
  return mesh;
}

// Builds a second pair of buffers whose vertices carry the diffuse and emissive colours of their
// material, which lets DrawAll use a single call. Members change at the very end, so a false
// return leaves the mesh drawing as before. data_ is not touched, so ray tests give the same hits
// and the mesh can be coloured again.
bool Mesh::ColorByMaterials(const std::vector<Material>& materials) {
  if (!device_ || !vertexBuffer_ || materials.size() != subsets_.size()) return false;
  const MeshData& d = data_;
  std::vector<VertexModelColored> vertices;
  std::vector<uint16_t> indices(d.indices.size());
  std::vector<MeshSubset> drawn(subsets_.size());
  std::vector<uint32_t> remap(d.vertices.size());
  uint32_t nextFace = 0;
  for (size_t s = 0; s < subsets_.size(); ++s) {
    const MeshSubset& sub = subsets_[s];
    if (sub.faceCount == 0) continue;
    // The subsets must follow one another without gaps or overlaps: if the first covers faces 0 to
    // 9, the next one with faces has to start at 10.
    if (sub.faceStart != nextFace) return false;
    nextFace = sub.faceStart + sub.faceCount;
    const Material& m = materials[s];
    drawn[s] = sub;
    drawn[s].vertexStart = static_cast<uint32_t>(vertices.size());
    // Cleared for each subset, so a vertex used by two materials is stored twice, once in each
    // colour.
    std::fill(remap.begin(), remap.end(), UINT32_MAX);
    for (uint32_t f = sub.faceStart; f < nextFace; ++f) {
      // A face of another material inside the run means that the faces are not sorted.
      if (d.attributes[f] != s) return false;
      for (int k = 0; k < 3; ++k) {
        const uint32_t i = d.indices[size_t{f} * 3 + k];
        if (remap[i] == UINT32_MAX) {
          // The copies can push the count past what 16-bit indices reach, even though the original
          // mesh fitted.
          if (vertices.size() >= kMaxMeshVertices) return false;
          remap[i] = static_cast<uint32_t>(vertices.size());
          const VertexModel& v = d.vertices[i];
          vertices.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v, m.diffuse.r, m.diffuse.g,
                              m.diffuse.b, m.emissive.r, m.emissive.g, m.emissive.b});
        }
        // Faces keep their places in the index buffer, so faceStart and faceCount stay valid; only
        // the vertex ranges are new.
        indices[size_t{f} * 3 + k] = static_cast<uint16_t>(remap[i]);
      }
    }
    drawn[s].vertexCount = static_cast<uint32_t>(vertices.size()) - drawn[s].vertexStart;
  }
  if (vertices.empty()) return false;
  const uint32_t bytes = static_cast<uint32_t>(vertices.size() * sizeof(VertexModelColored));
  std::unique_ptr<VertexBuffer> vb = device_->CreateVertexBuffer(bytes, kFvfModelColored);
  std::unique_ptr<IndexBuffer> ib = device_->CreateIndexBuffer(static_cast<uint32_t>(indices.size()));
  if (!vb || !ib) return false;
  if (void* p = vb->Lock()) {
    std::memcpy(p, vertices.data(), bytes);
    vb->Unlock();
  }
  if (uint16_t* p = ib->Lock()) {
    std::copy(indices.begin(), indices.end(), p);
    ib->Unlock();
  }
  // Buffers, vertex format and subset table belong together and are exchanged together.
  vertexBuffer_ = std::move(vb);
  indexBuffer_ = std::move(ib);
  drawFormat_ = kFvfModelColored;
  colors_ = materials;
  drawSubsets_ = std::move(drawn);
  return true;
}

void Mesh::DrawSubset(uint32_t subset) {
  if (!device_ || !vertexBuffer_ || subset >= subsets_.size()) return;
  // The table has to match the buffers: drawSubsets_ holds the vertex ranges of the coloured
  // vertices, subsets_ those of the original ones.
  const MeshSubset& s = MaterialColored() ? drawSubsets_[subset] : subsets_[subset];
  if (s.faceCount == 0) return;
  device_->SetStreamSource(vertexBuffer_.get(), VertexStride(drawFormat_));
  device_->SetIndices(indexBuffer_.get(), 0);
  // The start is given in indices, three per face: a subset that begins at face 10 starts at index
  // 30.
  device_->DrawIndexedPrimitive(s.vertexStart, s.vertexCount, s.faceStart * 3, s.faceCount);
}

void Mesh::DrawAll() {
  if (!MaterialColored()) {
    for (uint32_t i = 0; i < SubsetCount(); ++i) DrawSubset(i);
    return;
  }
  uint32_t faces = 0, vertices = 0;
  // Each subset has its own stretch of coloured vertices, so the counts add up to the whole
  // buffer.
  for (const MeshSubset& s : drawSubsets_) faces += s.faceCount, vertices += s.vertexCount;
  if (!device_ || faces == 0) return;
  device_->SetStreamSource(vertexBuffer_.get(), sizeof(VertexModelColored));
  device_->SetIndices(indexBuffer_.get(), 0);
  // The coloured buffers hold the subsets' faces one after another from the first subset's.
  uint32_t first = 0;
  for (const MeshSubset& s : drawSubsets_)
    if (s.faceCount != 0) {
      first = s.faceStart;
      break;
    }
  device_->DrawIndexedPrimitive(0, vertices, first * 3, faces);
}

void Mesh::BoundingBox(Vec3* min, Vec3* max) const {
  *min = boxMin_;
  *max = boxMax_;
}

// Scales the positions about the origin and makes a mesh with buffers of its own; normals stay as
// they are. Returns null when Create fails, without a reason.
std::unique_ptr<Mesh> Mesh::CloneScaled(float factor) const {
  MeshData copy = data_;
  for (VertexModel& v : copy.vertices) {
    v.x *= factor;
    v.y *= factor;
    v.z *= factor;
  }
  std::unique_ptr<Mesh> mesh = Create(device_, std::move(copy), nullptr);
  // Create builds plain buffers, so the colours have to be applied again.
  if (mesh && MaterialColored()) mesh->ColorByMaterials(colors_);
  return mesh;
}

// The ray index is built at the first query, although the method is const, and reused afterwards.
// Old contents of `hits` are cleared. Sorting by distance and then by face number makes the order
// independent of how the tree is walked.
bool Mesh::Intersect(const Vec3& origin, const Vec3& direction, std::vector<MeshHit>* hits) const {
  if (!rayIndex_) rayIndex_ = std::make_unique<MeshRayIndex>(data_);
  std::vector<MeshHit> local;
  std::vector<MeshHit>* out = hits ? hits : &local;
  out->clear();
  size_t n = rayIndex_->Intersect(origin, direction, out);
  std::sort(out->begin(), out->end(), [](const MeshHit& a, const MeshHit& b) {
    return a.distance < b.distance || (a.distance == b.distance && a.face < b.face);
  });
  return n > 0;
}

bool Mesh::IntersectNearest(const Vec3& origin, const Vec3& direction, MeshHit* nearest,
                            float maxDistance) const {
  if (!rayIndex_) rayIndex_ = std::make_unique<MeshRayIndex>(data_);
  return rayIndex_->Nearest(origin, direction, nearest, maxDistance);
}

// ---------------------------------------------------------------------------------------

MeshRayIndex::MeshRayIndex(const MeshData& mesh, uint32_t maxLeafFaces) : maxLeafFaces_(maxLeafFaces) {
  // Stores each face as a corner and two edges, the form HitTri needs, together with its original
  // number because Build reorders the faces. The centroids are used only while building.
  const uint32_t faces = mesh.FaceCount();
  tris_.resize(faces);
  std::vector<float> centroids(size_t{faces} * 3);
  for (uint32_t f = 0; f < faces; ++f) {
    const VertexModel& a = mesh.vertices[mesh.indices[f * 3]];
    const VertexModel& b = mesh.vertices[mesh.indices[f * 3 + 1]];
    const VertexModel& c = mesh.vertices[mesh.indices[f * 3 + 2]];
    Tri& t = tris_[f];
    t.v0[0] = a.x, t.v0[1] = a.y, t.v0[2] = a.z;
    t.e1[0] = b.x - a.x, t.e1[1] = b.y - a.y, t.e1[2] = b.z - a.z;
    t.e2[0] = c.x - a.x, t.e2[1] = c.y - a.y, t.e2[2] = c.z - a.z;
    t.face = f;
    centroids[f * 3] = (a.x + b.x + c.x) / 3;
    centroids[f * 3 + 1] = (a.y + b.y + c.y) / 3;
    centroids[f * 3 + 2] = (a.z + b.z + c.z) / 3;
  }
  if (faces == 0) return;
  // A leaf holds at least one face, so a binary tree over n faces has at most 2n - 1 nodes: 7 for
  // 4 faces.
  nodes_.reserve(size_t{faces} * 2);
  nodes_.push_back({});
  Build(0, 0, faces, centroids);
}

// Fills in one node for the faces [first, first + count) and recurses. A leaf has a count above 0
// and `first` is its first face; an inner node has a count of 0 and `first` is its left child,
// with the right child next to it. lo and hi bound the corners and become the node's box, while
// clo and chi bound the centroids and only choose the split.
void MeshRayIndex::Build(uint32_t node, uint32_t first, uint32_t count, std::vector<float>& centroids) {
  float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
  float clo[3] = {INFINITY, INFINITY, INFINITY}, chi[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (uint32_t i = first; i < first + count; ++i) {
    const Tri& t = tris_[i];
    for (int k = 0; k < 3; ++k) {
      float a = t.v0[k], b = a + t.e1[k], c = a + t.e2[k];
      lo[k] = std::min({lo[k], a, b, c});
      hi[k] = std::max({hi[k], a, b, c});
      clo[k] = std::min(clo[k], centroids[i * 3 + k]);
      chi[k] = std::max(chi[k], centroids[i * 3 + k]);
    }
  }
  // A little slack so that rounding in the box test never loses a face on the box's surface.
  for (int k = 0; k < 3; ++k) {
    // The slack grows with the box's size and its distance from the origin, as rounding errors do.
    // A side from 0 to 10 gets about 0.00011; the last term gives even a flat box at the origin
    // some thickness.
    float pad = (hi[k] - lo[k]) * 1e-5f + (std::fabs(lo[k]) + std::fabs(hi[k])) * 1e-6f + 1e-7f;
    nodes_[node].min[k] = lo[k] - pad;
    nodes_[node].max[k] = hi[k] + pad;
  }
  int axis = 0;
  for (int k = 1; k < 3; ++k)
    if (chi[k] - clo[k] > chi[axis] - clo[axis]) axis = k;
  // When all the centroids coincide no split could separate them, so the faces stay in one leaf
  // even if they exceed the limit.
  if (count <= maxLeafFaces_ || !(chi[axis] > clo[axis])) {
    nodes_[node].first = first;
    nodes_[node].count = count;
    return;
  }
  // Median split of the centroids on the longest axis (faces and centroids move together).
  uint32_t half = count / 2;
  std::vector<uint32_t> order(count);
  std::iota(order.begin(), order.end(), first);
  // Puts the half with the smaller centroids in front without sorting either part. Splitting by
  // count, 9 faces into 4 and 5, keeps the depth near log2 of the number of faces.
  std::nth_element(order.begin(), order.begin() + half, order.end(), [&](uint32_t a, uint32_t b) {
    return centroids[a * 3 + axis] < centroids[b * 3 + axis];
  });
  // Gathered in copies first, since writing into the range directly would overwrite entries still
  // to be read.
  std::vector<Tri> tris(count);
  std::vector<float> cents(size_t{count} * 3);
  for (uint32_t i = 0; i < count; ++i) {
    tris[i] = tris_[order[i]];
    std::memcpy(&cents[i * 3], &centroids[order[i] * 3], 3 * sizeof(float));
  }
  std::copy(tris.begin(), tris.end(), tris_.begin() + first);
  std::copy(cents.begin(), cents.end(), centroids.begin() + size_t{first} * 3);

  // Both children are added before the recursion, which would otherwise put the left child's
  // descendants between them. nodes_ may move as it grows, so nodes are reached by number and not
  // through a kept reference.
  uint32_t left = static_cast<uint32_t>(nodes_.size());
  nodes_.push_back({});
  nodes_.push_back({});
  nodes_[node].first = left;
  nodes_[node].count = 0;
  Build(left, first, half, centroids);
  Build(left + 1, first + half, count - half, centroids);
}

namespace {

struct Ray {
  // Origin, direction and the reciprocal of each direction component, which saves divisions at
  // every box. The direction is not normalised, so distances count in its lengths: with (0, 0, 2)
  // a face 10 units ahead is at distance 5.
  float o[3], d[3], inv[3];
};

// False for a zero direction, which meets nothing.
bool MakeRay(const Vec3& origin, const Vec3& direction, Ray* ray) {
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {direction.x, direction.y, direction.z};
  if (d[0] == 0 && d[1] == 0 && d[2] == 0) return false;
  for (int k = 0; k < 3; ++k) {
    ray->o[k] = o[k];
    ray->d[k] = d[k];
    // A zero component becomes a tiny one of the same sign, so the reciprocal stays finite. An
    // origin exactly on a box side then gives 0 * 1e30 = 0, where 0 times infinity would be NaN.
    ray->inv[k] = 1.0f / (d[k] != 0 ? d[k] : std::copysign(1e-30f, d[k]));
  }
  return true;
}

// The ray's entry into a node's box when it meets it no later than `limit`.
bool EntersBox(const Ray& r, const float* min, const float* max, float limit) {
  // Narrows the interval in which the ray lies between each pair of sides. Starting at 0 leaves
  // out boxes behind the origin. For a box from 2 to 4 along the ray, a limit of 3 leaves 2 to 3
  // and meets it; a limit of 1 leaves nothing.
  float tmin = 0, tmax = limit;
  for (int k = 0; k < 3; ++k) {
    float t1 = (min[k] - r.o[k]) * r.inv[k];
    float t2 = (max[k] - r.o[k]) * r.inv[k];
    // The smaller value is the entry whichever way the ray runs, as a negative direction swaps t1
    // and t2.
    tmin = std::max(tmin, std::min(t1, t2));
    tmax = std::min(tmax, std::max(t1, t2));
  }
  return tmin <= tmax;
}

}  // namespace

// Moller-Trumbore, both sides; a hit at a distance of 0 or more.
bool MeshRayIndex::HitTri(const Tri& t, const float* o, const float* d, MeshHit* hit) {
  float p[3] = {d[1] * t.e2[2] - d[2] * t.e2[1], d[2] * t.e2[0] - d[0] * t.e2[2],
                d[0] * t.e2[1] - d[1] * t.e2[0]};
  // Zero when the ray runs parallel to the face or the face has no area. The sign tells which side
  // is hit and is not tested, so both sides count.
  float det = t.e1[0] * p[0] + t.e1[1] * p[1] + t.e1[2] * p[2];
  if (det == 0) return false;
  float invDet = 1.0f / det;
  float s[3] = {o[0] - t.v0[0], o[1] - t.v0[1], o[2] - t.v0[2]};
  // u and v place the hit at v0 + u * e1 + v * e2. For v0 at the origin, e1 (1,0,0), e2 (0,1,0)
  // and a ray from (0.25, 0.5, -2) along (0,0,1), det is -1, u 0.25, v 0.5 and the distance 2.
  float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * invDet;
  if (u < 0 || u > 1) return false;
  float q[3] = {s[1] * t.e1[2] - s[2] * t.e1[1], s[2] * t.e1[0] - s[0] * t.e1[2],
                s[0] * t.e1[1] - s[1] * t.e1[0]};
  float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * invDet;
  // u + v above 1 lies beyond the edge opposite v0, in the other half of the parallelogram.
  if (v < 0 || u + v > 1) return false;
  float dist = (t.e2[0] * q[0] + t.e2[1] * q[1] + t.e2[2] * q[2]) * invDet;
  if (dist < 0) return false;
  *hit = {t.face, u, v, dist};
  return true;
}

// Appends the hits in the order of the tree walk and returns their number; `hits` may be null when
// the number is enough. Clearing and sorting are left to Mesh::Intersect.
size_t MeshRayIndex::Intersect(const Vec3& origin, const Vec3& direction,
                               std::vector<MeshHit>* hits) const {
  Ray r;
  if (nodes_.empty() || !MakeRay(origin, direction, &r)) return 0;
  size_t found = 0;
  // Nodes still to visit. An inner node takes one entry off and puts two on, so the stack grows by
  // at most one per level of the tree.
  uint32_t stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes_[stack[--top]];
    if (!EntersBox(r, n.min, n.max, INFINITY)) continue;
    if (n.count == 0) {
      if (top + 2 > 128) continue;  // deeper than a median split of 2^32 faces can go
      // The right child goes on first, so the left one is taken off next.
      stack[top++] = n.first + 1;
      stack[top++] = n.first;
      continue;
    }
    for (uint32_t i = n.first; i < n.first + n.count; ++i) {
      MeshHit h;
      if (!HitTri(tris_[i], r.o, r.d, &h)) continue;
      if (hits) hits->push_back(h);
      ++found;
    }
  }
  return found;
}

// Finds the first hit at a distance of up to maxDistance, that limit included. *nearest is written
// only when there is a hit.
bool MeshRayIndex::Nearest(const Vec3& origin, const Vec3& direction, MeshHit* nearest,
                           float maxDistance) const {
  Ray r;
  // Written as a negation so that a NaN limit is refused along with negative ones.
  if (nodes_.empty() || !MakeRay(origin, direction, &r) || !(maxDistance >= 0)) return false;
  bool any = false;
  MeshHit best;
  // Starting from the limit lets the same comparison serve the limit and later the best hit, and
  // boxes farther away drop out as the distance shrinks.
  best.distance = maxDistance;
  uint32_t stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes_[stack[--top]];
    // A box entered at the best distance may still hold a face of a lower number there.
    if (!EntersBox(r, n.min, n.max, best.distance)) continue;
    if (n.count == 0) {
      if (top + 2 > 128) continue;
      stack[top++] = n.first + 1;
      stack[top++] = n.first;
      continue;
    }
    for (uint32_t i = n.first; i < n.first + n.count; ++i) {
      MeshHit h;
      if (!HitTri(tris_[i], r.o, r.d, &h) || h.distance > best.distance) continue;
      // At equal distances the lower face number wins: after face 12 at distance 5, face 7 at 5
      // replaces it. This gives the same face as the first entry of Mesh::Intersect. `any` is
      // tested first because `best` holds no real face before the first hit.
      if (!any || h.distance < best.distance || h.face < best.face) best = h;
      any = true;
    }
  }
  if (any && nearest) *nearest = best;
  return any;
}

}  // namespace plat
