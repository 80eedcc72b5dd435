// Error codes of the SQL generator (_QNSqlGenerator::GetLastError).
//
// The generator reports failures as these 16-bit codes and a pass status of 3;
// nothing throws. The first failure of a generation keeps its code.
#pragma once

#include <cstdint>

enum : int16_t {
  kQNGenOk = 0,
  // A join condition, a condition of a clause list, a sub-request, or an
  // operand value the SQL needs is missing or unusable.
  kQNGenMissingPart = -1999,
  kQNGenNoTable = -2000,               // a select has no table
  kQNGenIncompatible = -2001,          // incompatible objects, or no usable version
  kQNGenAmbiguousInBatch = -2002,      // several contexts fit, in batch mode
  kQNGenCartesianRefused = -2004,      // a cartesian product refused by the policy
  kQNGenCartesianDeclined = -2005,     // refused by the user (or by the path search under policy 2)
  kQNGenSubRequestFailed = -2006,      // an ALL/ANY sub-request could not be generated
  kQNGenMissingObject = -2007,         // an object or one of its tables is missing, or has no SQL
  kQNGenMissingTable = -2008,          // a table of the FROM clause is missing or has no name
  kQNGenMissingOperator = -2010,       // the RDBMS parameters have no text for an operator
  kQNGenBadOuterJoins = -2017,         // invalid outer-join tree
  kQNGenMissingConditionSql = -2018,   // a predefined condition or restriction has no SQL
  kQNGenNoContextChosen = -2019,
  kQNGenNoMemory = -2021,
  kQNGenNoParameters = -2022,          // the universe has no RDBMS parameters
  kQNGenAmbiguousSubQuery = -2023,     // several contexts fit a sub-query of a select without one
  kQNGenCartesianSubQuery = -2024,
  kQNGenCorrelatedAlias = -2025,       // a correlated table of a sub-query is an alias table
  kQNGenSynchroInCombination = -2026,
};

// Pass statuses (_QNSqlGenerator::GetStatus).
enum : int32_t {
  kQNGenNew = 0,
  kQNGenAmbiguousContext = 1,
  kQNGenCartesian = 2,
  kQNGenFailed = 3,
  kQNGenDone = 4,
};

// Cartesian-product policies (_QNSqlGenerator::SetCartesianPolicy). A
// universe that forbids cartesian products sets kQNCartesianRefuse; batch
// mode turns kQNCartesianAsk into kQNCartesianAccept.
enum : int32_t {
  kQNCartesianAsk = 0,     // ask the cartesian callback
  kQNCartesianAccept = 1,  // write the product
  kQNCartesianRefuse = 2,  // fail the generation
};

// Outer-join styles and variants read from "OUTERJOINS_GENERATION".
enum : int32_t {
  kQNOuterOdbcFamily = 0,
  kQNOuterInformix = 1,
  kQNOuterUsual = 2,
  kQNOuterNone = 3,
};
enum : int32_t {
  kQNOuterPlain = 1,
  kQNOuterDb2 = 2,
  kQNOuterIngres = 3,
  kQNOuterRdb2 = 4,
};

// Combine kinds of select nodes.
enum : int32_t {
  kQNSelectLeaf = 0,
  kQNSelectUnion = 1,
  kQNSelectMinus = 2,
  kQNSelectIntersect = 3,
  kQNSelectJoin = 4,
  kQNSelectSynchro = 5,
};

// Context states of a leaf select.
enum : int32_t {
  kQNContextNotExamined = 0,
  kQNContextNeeded = 1,     // loops were found
  kQNContextNotNeeded = 2,
};
