// Helpers of the mesh tests: fixture files and a few mesh builders.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "platform/XMesh.h"

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(TP_TEST_FIXTURES) + "/xfile/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool LoadX(const std::string& bytes, plat::MeshData* mesh, std::string* error = nullptr) {
  return plat::LoadXMeshFromMemory(bytes.data(), bytes.size(), mesh, error);
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A flat grid of n x n quads in the x-z plane at height y, two triangles a quad, as a text .x.
inline std::string GridX(int n, float size, float y) {
  std::ostringstream s;
  s << "xof 0303txt 0032\nMesh {\n" << (n + 1) * (n + 1) << ";\n";
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      s << (size * i / n) << ";" << y << ";" << (size * j / n) << ";" << ((i == n && j == n) ? ";\n" : ",\n");
  s << n * n * 2 << ";\n";
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      bool last = (i == n - 1 && j == n - 1);
      s << "3;" << a << "," << c << "," << d << ";,\n3;" << a << "," << d << "," << b << ";" << (last ? ";\n" : ",\n");
    }
  s << "MeshTextureCoords {\n" << (n + 1) * (n + 1) << ";\n";
  for (int k = 0; k < (n + 1) * (n + 1); ++k) s << "0;0;" << (k + 1 == (n + 1) * (n + 1) ? ";\n" : ",\n");
  s << "}\n}\n";
  return s.str();
}
