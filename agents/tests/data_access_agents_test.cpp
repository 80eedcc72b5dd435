// The data-access agent libraries: a named agent whose name is the one the
// bus gives and whose key is the library's type key.
#include <string>

#include "agents_fixture.h"

namespace {

struct DataAccessRow {
  const char* library;
  const char* typeKey;
};
constexpr DataAccessRow kDataAccessTypes[] = {
    {"plugrdblink", "RDBLINK"},
    {"plugpflink", "PFLINK"},
};

using DataAccessAgentTest = AgentsTest;

TEST_F(DataAccessAgentTest, NameIsTheGivenOneAndKeyIsAlwaysTheLibrarysTypeKey) {
  // Both libraries in one process, each also under the other's name: the
  // key follows the library, never the name.
  const char* names[] = {"RDBLINK", "PFLINK", "Any name"};
  size_t expected = 0;
  for (const DataAccessRow& type : kDataAccessTypes) {
    for (const char* name : names) {
      SCOPED_TRACE(std::string(type.library) + " as " + name);
      ASSERT_TRUE(Bus().LoadNamedAgent(type.library, name));
      ASSERT_EQ(Bus().Agents().size(), ++expected);
      QNAgent* agent = Bus().Agents().back();
      ASSERT_EQ(agent->GetKind(), QNAgent::kNamed);
      EXPECT_EQ(static_cast<QNNamedAgent*>(agent)->GetName(), name);
      EXPECT_EQ(agent->GetKey(), QNAtomOf(type.typeKey));
      EXPECT_EQ(agent->GetOwner(), &Bus());
    }
  }
}

TEST_F(DataAccessAgentTest, ActivateAlwaysAnswersOneAndLoadsNothing) {
  for (const DataAccessRow& type : kDataAccessTypes) {
    SCOPED_TRACE(type.library);
    ASSERT_TRUE(Bus().LoadNamedAgent(type.library, type.typeKey));
    QNAgent* agent = AgentOf(type.typeKey);
    ASSERT_NE(agent, nullptr);
    for (int activation = 0; activation < 2; ++activation) {
      QNSuccess status = QNSuccess::Fail();
      agent->Activate(status);
      EXPECT_EQ(status.Raw(), 1);
      agent->MarkActive(true);  // not asked: an active agent answers 1 too
    }
    EXPECT_TRUE(agent->Release(0));
    EXPECT_FALSE(agent->IsActive());
  }
  EXPECT_TRUE(Loads().empty());
}

TEST_F(DataAccessAgentTest, BusActivatesTheAgentThenHandsTheMessageToTheTypesComponent) {
  // "PFLINK" has no component in this system: the agent activates and the
  // message finds nothing behind it.
  ASSERT_TRUE(Bus().LoadNamedAgent("plugpflink", "PFLINK"));
  EXPECT_EQ(SendTo("PFLINK").Code(), kQNBusNoHandler);
  EXPECT_TRUE(AgentOf("PFLINK")->IsActive());
}

}  // namespace
