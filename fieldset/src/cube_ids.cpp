// The process-wide cube dictionary: every cube name (table name, "#Cube#",
// number) gets a number of its own, from 1 up, for the life of the library.
// Callers are on the user-interface thread, so the dictionary has no lock.
#include <map>

#include "fieldset/dpcolumn.h"

namespace {

std::map<QNString, int32_t, std::less<>>& CubeDictionary() {
  static std::map<QNString, int32_t, std::less<>> dictionary;
  return dictionary;
}

}  // namespace

QNSuccess QNDPColumn::GetCubeName(QNString& out) const {
  out = tableName_ + "#Cube#" + QNString::FromLong(number_);
  return QNSuccess::Ok();
}

QNSuccess QNDPColumn::GetCubeId(int32_t& out) {
  if (cubeIdCache_ != 0) {
    out = cubeIdCache_;
    return QNSuccess::Ok();
  }
  QNString name;
  (void)GetCubeName(name);  // cannot fail: the name is made from the column's own fields
  auto& dictionary = CubeDictionary();
  if (auto it = dictionary.find(name.view()); it != dictionary.end()) {
    out = it->second;  // a known cube: this column's cache stays 0
    return QNSuccess::Ok();
  }
  const int32_t id = static_cast<int32_t>(dictionary.size()) + 1;
  dictionary.emplace(std::move(name), id);
  cubeIdCache_ = id;
  out = id;
  return QNSuccess::Ok();
}

QNSuccess QNDPColumn::IsKnownCubeId(int32_t id, QNString& name) {
  for (const auto& [cube, cubeId] : CubeDictionary()) {
    if (cubeId == id) {
      name = cube;
      return QNSuccess::Ok();
    }
  }
  return QNSuccess::Fail();
}
