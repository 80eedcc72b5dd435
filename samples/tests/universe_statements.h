// Statements that exercise every SQL text of samples/retail.json against a
// database built by the generator: each object's SELECT and WHERE, each
// join, each predefined condition, each profile's operator and set-operation
// texts. Table references (@T(name) or @T(id)) are rendered as the tables'
// own names, with aliases and derived tables declared in the FROM clause.
// Read with nlohmann-json directly, so that the file is checked against the
// schema even where the universe layer is not built.
#pragma once

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct UniverseStatement {
  std::string what;  // "object 801 Revenue", "join 4", ...
  std::string sql;
  bool expectRows = false;  // a COUNT(*) that must answer more than zero
};

class RetailUniverseFile {
 public:
  explicit RetailUniverseFile(const std::string& path) {
    std::ifstream in(path);
    json_ = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (json_.is_discarded()) {
      error_ = "cannot parse " + path;
      return;
    }
    for (const auto& t : json_["tables"]) {
      Table table;
      table.name = t["name"].get<std::string>();
      if (t.contains("alias_of"))
        table.fromItem = Resolve(t["alias_of"]) + " " + table.name;
      else if (t.contains("derived"))
        table.fromItem = "(" + t["derived"].get<std::string>() + ") " + table.name;
      else
        table.fromItem = table.name;
      tables_[t["id"].get<int>()] = table;
    }
  }

  [[nodiscard]] const std::string& Error() const { return error_; }
  [[nodiscard]] const nlohmann::json& Json() const { return json_; }

  // The table name of a reference: a table id, or a name (without case).
  std::string Resolve(const nlohmann::json& ref) {
    if (ref.is_number()) return TableName(ref.get<int>());
    return TableByName(ref.get<std::string>());
  }

  // text with every @T(...) replaced by the table's name; the tables met are
  // added to used in order of first appearance.
  std::string Render(const std::string& text, std::vector<std::string>& used) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      if (text.compare(i, 2, "@@") == 0) {
        out += '@';
        i += 2;
      } else if (text.compare(i, 3, "@T(") == 0) {
        const size_t close = text.find(')', i);
        if (close == std::string::npos) {
          error_ = "unclosed @T( in " + text;
          return out;
        }
        const std::string ref = text.substr(i + 3, close - i - 3);
        const bool numeric = !ref.empty() && ref.find_first_not_of("0123456789") == std::string::npos;
        const std::string name = numeric ? TableName(std::stoi(ref)) : TableByName(ref);
        out += name;
        bool seen = false;
        for (const auto& u : used) seen = seen || u == name;
        if (!seen && !name.empty()) used.push_back(name);
        i = close + 1;
      } else {
        out += text[i++];
      }
    }
    return out;
  }

  std::string FromClause(const std::vector<std::string>& used) {
    std::string from;
    for (const auto& name : used) {
      if (!from.empty()) from += ", ";
      for (const auto& [id, table] : tables_)
        if (table.name == name) from += table.fromItem;
    }
    return from;
  }

  // Every SQL text of the file, as statements to run.
  std::vector<UniverseStatement> Statements() {
    std::vector<UniverseStatement> out;
    for (const auto& o : json_["objects"]) {
      std::vector<std::string> used;
      const std::string select = Render(o["select"].get<std::string>(), used);
      std::string where = "1 = 0";  // only whether it runs; aggregates still answer a row
      if (o.contains("where")) where = "(" + Render(o["where"].get<std::string>(), used) + ") AND 1 = 0";
      for (const auto& t : o.value("tables", nlohmann::json::array())) AddOnce(used, Resolve(t));
      out.push_back({"object " + std::to_string(o["id"].get<int>()) + " " +
                         o["name"].get<std::string>(),
                     "SELECT " + select + " FROM " + FromClause(used) + " WHERE " + where});
    }
    for (const auto& j : json_["joins"]) {
      std::vector<std::string> used = {Resolve(j["tables"][0]), Resolve(j["tables"][1])};
      const std::string sql = Render(j["sql"].get<std::string>(), used);
      out.push_back({"join " + std::to_string(j["id"].get<int>()),
                     "SELECT COUNT(*) FROM " + FromClause(used) + " WHERE " + sql, true});
    }
    for (const auto& c : json_.value("conditions", nlohmann::json::array())) {
      std::vector<std::string> used;
      const std::string where = Render(c["where"].get<std::string>(), used);
      out.push_back({"condition " + std::to_string(c["id"].get<int>()),
                     "SELECT COUNT(*) FROM " + FromClause(used) + " WHERE " + where});
    }
    return out;
  }

  // The operator and set-operation texts of one profile, as statements over
  // CALENDAR; parenthesised members unless the profile combines without.
  std::vector<UniverseStatement> ProfileStatements(const std::string& profile) {
    std::vector<UniverseStatement> out;
    const auto& general = json_["profiles"][profile]["RDBMS"]["GENERAL"];
    auto text = [&](const char* key) { return general.value(key, std::string()); };
    struct Operand {
      const char* key;
      const char* operand;
    };
    const Operand operators[] = {
        {"EQUAL", " 2022"},         {"DIFF", " 2022"},        {"STRICT_SUP", " 2022"},
        {"SUP", " 2022"},           {"STRICT_INF", " 2022"},  {"INF", " 2022"},
        {"BETWEEN", " 2021 AND 2022"}, {"IN_LIST", " (2021, 2022)"},
        {"NOT_IN_LIST", " (2021, 2022)"}, {"NULL", ""},        {"NOT_NULL", ""}};
    for (const auto& op : operators)
      out.push_back({profile + " " + op.key,
                     "SELECT COUNT(*) FROM CALENDAR WHERE CAL_YEAR " + text(op.key) + op.operand});
    for (const char* key : {"MATCH", "NOT_MATCH"})
      out.push_back({profile + " " + key,
                     "SELECT COUNT(*) FROM CALENDAR WHERE MONTH_NAME " + text(key) + " 'J%'"});
    const bool flat = general.value("COMBINE_WITHOUT_PARENTHESIS", 0) == 1;
    const std::string a = "SELECT CAL_YEAR FROM CALENDAR WHERE CAL_MONTH = 1";
    const std::string b = "SELECT CAL_YEAR FROM CALENDAR WHERE CAL_YEAR > 2022";
    for (const char* key : {"UNION", "INTERSECT", "MINUS"}) {
      const std::string combined = flat ? a + " " + text(key) + " " + b
                                        : "(" + a + ") " + text(key) + " (" + b + ")";
      out.push_back({profile + " " + key, "SELECT COUNT(*) FROM (" + combined + ") combined", true});
    }
    return out;
  }

 private:
  struct Table {
    std::string name;
    std::string fromItem;
  };

  static void AddOnce(std::vector<std::string>& used, const std::string& name) {
    for (const auto& u : used)
      if (u == name) return;
    used.push_back(name);
  }

  std::string TableName(int id) {
    auto it = tables_.find(id);
    if (it != tables_.end()) return it->second.name;
    error_ = "unknown table id " + std::to_string(id);
    return {};
  }

  std::string TableByName(const std::string& name) {
    auto upper = [](std::string s) {
      for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return s;
    };
    for (const auto& [id, table] : tables_)
      if (upper(table.name) == upper(name)) return table.name;
    error_ = "unknown table " + name;
    return {};
  }

  nlohmann::json json_;
  std::map<int, Table> tables_;
  std::string error_;
};

inline std::string RetailUniversePath() {
  const char* source = std::getenv("QN_TEST_SOURCE_DIR");
  return std::string(source ? source : ".") + "/../retail.json";
}
