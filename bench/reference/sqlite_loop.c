/* The reference for a fetch from SQLite: a plain sqlite3 step loop that
 * reads every column of every row in the form of its value (integer,
 * double or text) and prints the row count and a checksum, so that
 * nothing is optimised away. Built by bench/compare with cc:
 *   sqlite_loop DATABASE SQL
 */
#include <sqlite3.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: sqlite_loop DATABASE SQL\n");
    return 2;
  }
  sqlite3* db = NULL;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
    fprintf(stderr, "sqlite_loop: %s\n", db ? sqlite3_errmsg(db) : "cannot open the database");
    sqlite3_close(db);
    return 1;
  }
  sqlite3_stmt* stmt = NULL;
  if (sqlite3_prepare_v2(db, argv[2], -1, &stmt, NULL) != SQLITE_OK) {
    fprintf(stderr, "sqlite_loop: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
  }
  const int columns = sqlite3_column_count(stmt);
  unsigned long long rows = 0, checksum = 0;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: checksum += (unsigned long long)sqlite3_column_int64(stmt, c); break;
        case SQLITE_FLOAT: checksum += (unsigned long long)(long long)sqlite3_column_double(stmt, c); break;
        case SQLITE_NULL: break;
        default: {
          const unsigned char* text = sqlite3_column_text(stmt, c);
          checksum += (unsigned long long)sqlite3_column_bytes(stmt, c) + (text ? text[0] : 0);
        }
      }
    }
    ++rows;
  }
  const int failed = rc != SQLITE_DONE;
  if (failed) fprintf(stderr, "sqlite_loop: %s\n", sqlite3_errmsg(db));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  if (failed) return 1;
  printf("%llu rows, checksum %llu\n", rows, checksum);
  return 0;
}
