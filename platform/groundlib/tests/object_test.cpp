// Class records: registration, creation by name, reading objects by class.
#include "groundlib/object.h"

#include <gtest/gtest.h>

namespace {

class TestShape : public QNObject {
  QN_DECLARE_CLASS(TestShape)
 public:
  int32_t sides = 0;
  // On a short read ReadLong sets sides to 0, so the check for negative values stays quiet and the
  // status keeps the truncation code.
  QNSuccess Read(QNArchive& ar) override {
    ar.ReadLong(sides);
    if (sides < 0) ar.SetError(kQNArchiveBadValue);
    return ar.Status();
  }
  QNSuccess Write(QNArchive& ar) const override {
    ar.WriteLong(sides);
    return ar.Status();
  }
};
QN_IMPLEMENT_CLASS(TestShape, QNObject::classQNObject)

class TestSquare : public TestShape {
  // Adds no fields and inherits Read and Write, so in a stream it differs from a TestShape only by
  // its class name.
  QN_DECLARE_CLASS(TestSquare)
};
QN_IMPLEMENT_CLASS(TestSquare, TestShape::classRecord())

class TestOther : public QNObject {
  QN_DECLARE_CLASS(TestOther)
};
QN_IMPLEMENT_CLASS(TestOther, QNObject::classQNObject)

TEST(ClassRegistry, CreatesByNameAndKnowsDerivation) {
  auto obj = QNClassRegistry::Create("TestSquare");
  ASSERT_NE(obj, nullptr);
  EXPECT_STREQ(obj->ClassName(), "TestSquare");
  // The chain runs from TestSquare through TestShape to QNObject. TestOther shares only the root,
  // so it must not match.
  EXPECT_TRUE(obj->IsKindOf(&TestShape::classRecord()));
  EXPECT_TRUE(obj->IsKindOf(&QNObject::classQNObject));
  EXPECT_FALSE(obj->IsKindOf(&TestOther::classRecord()));
  EXPECT_EQ(QNClassRegistry::Create("NoSuchClass"), nullptr);
  EXPECT_EQ(QNClassRegistry::Create("QNObject"), nullptr);  // abstract root: no creator
  EXPECT_EQ(QNClassRegistry::Find("TestShape"), &TestShape::classRecord());
}

TEST(ClassRegistry, RefusesASecondRecordWithTheSameName) {
  // Static, because the registry would keep the bare pointer if it ever accepted this record.
  static const QNClassRecord impostor{"TestShape", 1, nullptr, nullptr};
  EXPECT_FALSE(QNClassRegistry::Register(&impostor));
  EXPECT_EQ(QNClassRegistry::Find("TestShape"), &TestShape::classRecord());
  QNClassRegistry::Unregister(&impostor);  // not the registered one: no effect
  EXPECT_EQ(QNClassRegistry::Find("TestShape"), &TestShape::classRecord());
}

TEST(ReadObject, ReadsByClassRecord) {
  QNMemoryStream s;
  TestSquare sq;
  sq.sides = 4;
  {
    QNArchive out(s, QNArchive::Direction::Store);
    ASSERT_TRUE(QNWriteObject(out, sq).IsSuccess());
  }
  s.Rewind();
  QNArchive in(s, QNArchive::Direction::Load);
  // The pointer asks only for a TestShape; the class name in the stream decides that a TestSquare
  // is created.
  std::unique_ptr<TestShape> back;
  ASSERT_TRUE(QNReadObjectAs(in, back).IsSuccess());
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back->ClassName(), "TestSquare");
  EXPECT_EQ(back->sides, 4);
}

// "TestOther" is a registered class and still gets the same code as an unknown one, because it
// does not derive from TestShape. The last two cases get past the class check and fail while
// reading the fields.
TEST(ReadObject, RefusesUnknownUnexpectedAndBrokenObjects) {
  struct Case {
    const char* name;
    const char* className;
    int32_t sides;
    bool truncate;
    uint16_t code;
  };
  const Case cases[] = {
      {"unknown class", "NoSuchClass", 3, false, kQNArchiveUnknownClass},
      {"not derived from expected", "TestOther", 3, false, kQNArchiveUnknownClass},
      {"field refused by the class", "TestShape", -1, false, kQNArchiveBadValue},
      {"truncated fields", "TestShape", 3, true, kQNArchiveTruncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QNMemoryStream s;
    {
      QNArchive out(s, QNArchive::Direction::Store);
      // The name and the field are written by hand, since QNWriteObject could not name a class
      // that does not exist. The truncated case stops after the name.
      out.WriteString(c.className);
      if (!c.truncate) out.WriteLong(c.sides);
    }
    s.Rewind();
    QNArchive in(s, QNArchive::Direction::Load);
    std::unique_ptr<QNObject> obj;
    QNSuccess r = QNReadObject(in, TestShape::classRecord(), obj);
    EXPECT_TRUE(r.IsFailure());
    EXPECT_EQ(r.Code(), c.code);
    // In the last two cases an object had already been created, and it must not reach the caller.
    EXPECT_EQ(obj, nullptr);
  }
}

}  // namespace
