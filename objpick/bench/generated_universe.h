// The universe the Refill benchmarks fill their trees from: 20,000
// objects in 200 classes (a quarter of them sub-classes), each class with a
// dimension and its details, some measures and a predefined condition.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "universe_json/builder.h"

inline constexpr int kTreeId = 1001;

constexpr int kClasses = 200;
constexpr int kObjectsPerClass = 100;
inline std::unique_ptr<QNFileUniverse> BuildGeneratedUniverse() {
  QNUniverseBuilder b("generated");
  b.StandardOperators().Table(1, "T");
  std::vector<std::string> names;
  names.reserve(kClasses * (kObjectsPerClass + 2));
  auto name = [&names](std::string text) -> std::string_view { return names.emplace_back(std::move(text)); };
  for (int c = 0; c < kClasses; ++c) {
    const int32_t classId = c + 1;
    // Every fourth class sits under the class before it.
    const int32_t parent = c % 4 == 3 ? classId - 1 : 0;
    b.Class(classId, name("Class " + std::to_string(classId)), parent);
    for (int o = 0; o < kObjectsPerClass; ++o) {
      const int32_t id = 100000 + c * kObjectsPerClass + o;
      // Per ten objects: a dimension, six of its details, three measures.
      const int slot = o % 10;
      const int32_t qualification = slot == 0 ? kQNDimension : slot < 7 ? kQNDetail : kQNMeasure;
      b.Object({.id = id, .name = name("Object " + std::to_string(id)), .classId = classId, .select = "@T(T).C",
                .dataType = qualification == kQNMeasure ? 1 : 2, .qualification = qualification,
                .dimension = qualification == kQNDetail ? id - slot : 0});
    }
    b.Condition(900000 + classId, name("Condition " + std::to_string(classId)), classId, "@T(T).C = 1");
  }
  return b.Build();
}

// Built once per program.
inline QNFileUniverse& GeneratedUniverse() {
  static std::unique_ptr<QNFileUniverse> universe = BuildGeneratedUniverse();
  return *universe;
}

