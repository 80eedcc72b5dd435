// Streaming fetches for connections that go to psqlODBC.
//
// Without UseDeclareFetch, psqlODBC reads a whole result set into memory when
// the statement runs; with it, the driver declares a cursor and fetches it in
// groups of Fetch rows (or of the row array, when that is larger). The ODBC
// layer adds "UseDeclareFetch=1" and "Fetch=<packet rows>" to the connect
// string of a psqlODBC connection, each of the two only when nobody has set
// it: not the connect string (under its full or abbreviated name, B6 and A7),
// nor the data source's entry in odbc.ini, nor the driver's entry in
// odbcinst.ini. A value set anywhere is kept as it is.
//
// The driver must be known before the connect (SQLGetInfo comes too late):
// it is the DRIVER keyword's value, or the Driver entry of the DSN's data
// source, whichever the connect string names first, as the driver manager
// does. A driver name is looked up in odbcinst.ini; either way the driver is
// psqlODBC when its library's file name starts with "psqlodbc". A FILEDSN
// connect string, and a driver that cannot be found, are left as they are.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One key=value pair of an ODBC connect string; the value without its braces.
struct QNOdbcAttribute {
  std::string key;
  std::string value;
};

// The attributes in their order. A pair without '=' is skipped, as drivers do.
std::vector<QNOdbcAttribute> QNOdbcParseConnectString(std::string_view connect);

// A value of the ODBC configuration files: (section, key, file) where file is
// "odbc.ini" or "odbcinst.ini"; empty when the entry does not exist.
using QNOdbcProfileReader = std::function<std::string(const std::string& section, const std::string& key,
                                                      const char* file)>;

// Reads the files the driver manager reads (SQLGetPrivateProfileString).
std::string QNOdbcReadProfile(const std::string& section, const std::string& key, const char* file);

// True when the library path names psqlODBC (psqlodbcw.so, psqlodbca.so, ...).
bool QNOdbcIsPsqlOdbcLibrary(std::string_view path);

// Adds the streaming keywords to a connect string that goes to psqlODBC and
// leaves them unset; changes nothing otherwise. Works in place, so that no
// copy of a password in the connect string is left behind.
void QNOdbcAddStreaming(std::string& connect, int32_t packetRows,
                        const QNOdbcProfileReader& profile = QNOdbcReadProfile);
