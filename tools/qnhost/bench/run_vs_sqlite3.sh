#!/bin/sh
# qnhost run --format csv of a million rows from SQLite to /dev/null, beside
# sqlite3 -csv on the same SELECT, in one go; prints both times and their
# ratio. Run by hand (not by CI):
#   tools/qnhost/bench/run_vs_sqlite3.sh build/<tree>/bin/qnhost [ROWS]
# The database, universe and query are made in a scratch folder that is
# removed afterwards.
set -eu

qnhost=${1:?usage: run_vs_sqlite3.sh QNHOST [ROWS]}
rows=${2:-1000000}
command -v sqlite3 >/dev/null || { echo "run_vs_sqlite3.sh: sqlite3 is not installed" >&2; exit 1; }
case $rows in ''|*[!0-9]*) echo "run_vs_sqlite3.sh: ROWS must be a whole number" >&2; exit 2 ;; esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sqlite3 "$work/bench.sqlite" <<SQL
CREATE TABLE ITEMS (ID INTEGER, NAME VARCHAR(40), PRICE DOUBLE, DAY DATE);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
INSERT INTO ITEMS SELECT i, 'item ' || i, i * 0.25, date('2024-01-01', '+' || (i % 365) || ' days') FROM n;
SQL

cat > "$work/bench.json" <<JSON
{"format": "qn-universe", "version": 1, "name": "bench",
 "connection": {"name": "bench", "network_layer": "SQLite", "connect": "$work/bench.sqlite"},
 "parameters": {"RDBMS": {"GENERAL": {"EQUAL": "="}}},
 "tables": [{"id": 1, "name": "ITEMS"}],
 "classes": [{"id": 10, "name": "Items"}],
 "objects": [
   {"id": 11, "name": "Id", "class": 10, "select": "@T(ITEMS).ID", "type": "number"},
   {"id": 12, "name": "Name", "class": 10, "select": "@T(ITEMS).NAME"},
   {"id": 13, "name": "Price", "class": 10, "select": "@T(ITEMS).PRICE", "type": "number"},
   {"id": 14, "name": "Day", "class": 10, "select": "@T(ITEMS).DAY", "type": "date"}]}
JSON
cat > "$work/query.json" <<JSON
{"requests": [{"results": [{"class": "Items", "object": "Id"}, {"class": "Items", "object": "Name"},
  {"class": "Items", "object": "Price"}, {"class": "Items", "object": "Day"}]}]}
JSON

# The SELECT sqlite3 runs is the one qnhost generates.
select=$("$qnhost" sql "$work/bench.json" "$work/query.json" | tr '\r\n' '  ')

seconds() {  # the wall-clock seconds of a command, output to /dev/null
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$start $end" | awk '{printf "%.3f", $2 - $1}'
}

host=$(seconds "$qnhost" run "$work/bench.json" "$work/query.json" --format csv)
shell=$(seconds sqlite3 -csv -header "$work/bench.sqlite" "$select")
echo "rows: $rows"
echo "qnhost run --format csv: $host s"
echo "sqlite3 -csv:            $shell s"
echo "$host $shell" | awk '{ if ($2 > 0) printf "ratio (qnhost / sqlite3): %.2f\n", $1 / $2 }'
