// One statement fetched through the RDBMS data access and the fetch engine
// into a local database in memory, as a data provider fetches it (qnhost
// run's road without the query generation and the printing). For
// bench/compare:
//   fetch_into_ldb LAYER CONNECT SQL
// prints the rows stored on standard output; the login comes from
// QN_SQN_USER and QN_SQN_PASSWORD when the connect string carries none.
#include <cstdio>

#include "fetch_road.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fetch_into_ldb LAYER CONNECT SQL\n");
    return 2;
  }
  QNHostFetchRoad road;
  QNHostFetchRequest request;
  request.connection.name = "bench";
  request.connection.networkLayer = argv[1];
  request.connection.connectString = argv[2];
  request.statements.emplace_back(argv[3]);
  QNHostFetchOutcome outcome;
  if (!road.Run(request, outcome)) {
    std::fprintf(stderr, "fetch_into_ldb: %s\n", outcome.message.c_str());
    return 1;
  }
  std::printf("%u\n", outcome.rows);
  return 0;
}
