// Atoms and the addressing of messages.
#include <gtest/gtest.h>

#include "switchboard/atom.h"
#include "switchboard/message.h"

// Pins down how names become atoms and how messages carry them. Equal names give the same number,
// the empty name gives kQNNoAtom, and a number never handed out has an empty name. A message holds
// its address and its routing atom separately: Readdress sets both, SetAddress only the first.
TEST(AtomTest, NamesInternToStableDistinctNumbers) {
  const QNAtom dp = QNAtomOf("DP");
  EXPECT_NE(dp, kQNNoAtom);
  EXPECT_EQ(QNAtomOf("DP"), dp);
  EXPECT_NE(QNAtomOf("DPC"), dp);
  EXPECT_NE(QNAtomOf("dp"), dp);  // names compare exactly
  EXPECT_EQ(QNAtomName(dp), "DP");
  EXPECT_EQ(QNAtomOf(""), kQNNoAtom);
  EXPECT_EQ(QNAtomName(kQNNoAtom), "");
  EXPECT_EQ(QNAtomName(0xFFFFFFF0u), "");
}

TEST(AtomTest, FindDoesNotIntern) {
  EXPECT_EQ(QNFindAtom("SB_NEVER_INTERNED"), kQNNoAtom);
  // Asked twice on purpose: had the first lookup interned the name, this one would find an atom.
  // No other test in the same program may intern this name.
  EXPECT_EQ(QNFindAtom("SB_NEVER_INTERNED"), kQNNoAtom);
  const QNAtom a = QNAtomOf("SB_INTERNED_NOW");
  EXPECT_EQ(QNFindAtom("SB_INTERNED_NOW"), a);
}

TEST(MessageTest, ReaddressSetsAddressAndAtomTogether) {
  QNMessage message;
  EXPECT_EQ(message.GetAtom(), kQNNoAtom);
  message.Readdress("QPAN", 1);
  EXPECT_EQ(message.GetAtom(), QNAtomOf("QPAN"));
  EXPECT_EQ(message.GetAddress(), (QNAddress{QNAtomOf("QPAN"), 1}));
  // The address alone does not change the routing atom.
  message.SetAddress(QNAtomOf("DP"), 0);
  EXPECT_EQ(message.GetAtom(), QNAtomOf("QPAN"));
}

TEST(MessageTest, NamedRequestIsAddressedToItsName) {
  QNNamedRequest request(nullptr, "UNIVERS");
  EXPECT_EQ(request.GetName(), "UNIVERS");
  EXPECT_EQ(request.GetAddress(), (QNAddress{QNAtomOf("UNIVERS"), 0}));
  EXPECT_EQ(request.GetAtom(), QNAtomOf("UNIVERS"));
  QNObject object;
  request.SetRelease(&object);
  EXPECT_EQ(request.GetCode(), kQNRequestRelease);
  EXPECT_EQ(request.GetObject(), &object);
}
