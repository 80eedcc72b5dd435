// Test helpers over a built sample database: a temporary folder, scalar
// queries on an SQLite file and the small database built once per process.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "samples/retail_sqlite.h"

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qn_samples_XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] std::string File(const std::string& name) const {
    return (std::filesystem::path(path_) / name).string();
  }
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class SqliteFile {
 public:
  explicit SqliteFile(const std::string& path) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    db_.reset(raw);
  }
  [[nodiscard]] sqlite3* Get() const { return db_.get(); }

  // The first column of the first row as an integer; fails the test on error.
  int64_t Scalar(const std::string& sql) const {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_.get()) << " in " << sql;
      return -1;
    }
    int64_t value = -1;
    if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int64(st, 0);
    else ADD_FAILURE() << "no row from " << sql << ": " << sqlite3_errmsg(db_.get());
    sqlite3_finalize(st);
    return value;
  }

  // Prepares sql and answers the SQLite message, empty when it is valid.
  std::string PrepareError(const std::string& sql) const {
    sqlite3_stmt* st = nullptr;
    std::string message;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      message = sqlite3_errmsg(db_.get());
    else if (int rc = sqlite3_step(st); rc != SQLITE_ROW && rc != SQLITE_DONE)
      message = sqlite3_errmsg(db_.get());
    sqlite3_finalize(st);
    return message;
  }

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
  };
  std::unique_ptr<sqlite3, Closer> db_;
};

// The small database with the default seed, built once per test process.
inline const std::string& SmallSampleDb() {
  static TempFolder folder;
  static const std::string path = [] {
    const std::string p = folder.File("retail.sqlite");
    std::string error;
    if (BuildRetailSqlite(p, RetailOptions{}, error).IsFailure())
      ADD_FAILURE() << "building the sample database: " << error;
    return p;
  }();
  return path;
}
