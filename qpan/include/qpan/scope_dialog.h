// QNScopeDialog: the scope of analysis of a query, as toolkit-free dialog
// logic run by QNUI::RunModal. A check-mark tree shows either the
// universe's hierarchies (hierarchy view) or its classes (class view) with
// the objects a later drill may fetch; a marked object is fetched, a marked
// filter item keeps the value that fixes its object's level.
//
//   control | id         | text         | role
//   --------|------------|--------------|--------------------------------------
//   tree    | 1001       |              | check marks, images of bitmap 4000
//   radios  | 1003, 1004 | 25501, 25502 | class view / hierarchy view
//   statics | 1000       | 25507/25508  | header (25508 once a filter shows)
//           | 1006       |              | description of the selected item
//   pictures| 1008       |              | picture 24023
//           | 1017, 1018 |              | images 2 and 3 of bitmap 4000
//   buttons | 1, 2, 57670| 25503-25505  | OK, Cancel, Help
//
// Tree items tell their kind by their normal image: 4 an object, 30 a filter
// value, any other a hierarchy or class. Every item's data is its id (the
// hierarchy, class or object id; a filter item carries its object's id).
//
// The dialog reads a working copy of the query while it runs (the scope is
// recomputed on that copy), so Cancel, the close box and Escape leave the
// query exactly as it was; OK recomputes the query's own scope and then
// writes the marks into it. A result object that some request shows always
// stays marked: unmarking it is undone at once and does not count as a
// change. Any other toggle makes the scope custom on OK.
//
// Filter values of date objects are stored in the universe's date text (the
// pattern of text 25509) and shown in the user's date form; a value that is
// no date in that pattern is shown and written back as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "groundlib/collections.h"
#include "groundlib/qnstring.h"
#include "viewkit/dialog.h"

class QNImageList;
class QNTreeControl;
class QNUniverseItem;
class _QNQuery;

class QNScopeDialog : public QNDialogLogic {
 public:
  static constexpr int kTemplate = 24022;
  static constexpr int kHelpContext = 8962;
  static constexpr int kControlHeader = 1000;
  static constexpr int kControlTree = 1001;
  static constexpr int kControlClassView = 1003;
  static constexpr int kControlHierarchyView = 1004;
  static constexpr int kControlDescription = 1006;
  static constexpr int kControlPicture = 1008;
  static constexpr int kControlClassPicture = 1017;
  static constexpr int kControlHierarchyPicture = 1018;
  static constexpr int kControlHelp = 57670;

  // The tree's images (bitmap 4000, 16 pixels wide).
  static constexpr int32_t kBitmap = 4000;
  static constexpr int32_t kImageWidth = 16;
  static constexpr int kImageClass = 2;
  static constexpr int kImageHierarchy = 3;
  static constexpr int kImageObject = 4;
  static constexpr int kImageFilter = 30;
  static constexpr int32_t kPicture = 24023;

  enum class ItemKind { Node = 1, Object = 2, Filter = 3 };

  // The query (not owned) must outlive the dialog. The filter lists are the
  // caller's (object ids and values, paired by position); null gives empty
  // ones. The dialog works on copies, which gain the pairs it finds in the
  // query.
  QNScopeDialog(_QNQuery* query, const std::vector<int32_t>* filterObjects, const QNStringList* filterValues);
  ~QNScopeDialog() override;
  QNScopeDialog(const QNScopeDialog&) = delete;
  QNScopeDialog& operator=(const QNScopeDialog&) = delete;

  // Runs the dialog: 1 when OK applied the scope to the query, 2 when
  // cancelled (also batch mode and the headless default), -1 when it could
  // not open (no query).
  int Run();

  [[nodiscard]] QNString Title() const override;
  [[nodiscard]] int TemplateId() const override { return kTemplate; }
  [[nodiscard]] int HelpContext() const override { return kHelpContext; }
  [[nodiscard]] bool OnInit(QNDialogState& state) override;
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override;

  // What the dialog holds while it runs (tests look at it).
  [[nodiscard]] int UnchangedFlag() const { return unchanged_; }
  [[nodiscard]] int HasFilters() const { return hasFilters_; }
  [[nodiscard]] const QNIntList& FilterObjects() const { return filterObjects_; }
  [[nodiscard]] const QNStringList& FilterValues() const { return filterValues_; }
  [[nodiscard]] static ItemKind KindOf(const QNTreeControl& tree, int node);

  // A date object's filter value between the universe's date text (the
  // pattern of text 25509) and the user's date form (the locale's date
  // format with the full year). A text that does not read as a date in the
  // pattern is kept as it is, both ways.
  [[nodiscard]] static QNString DisplayDate(const QNString& stored);
  [[nodiscard]] static QNString StoredDate(const QNString& displayed);

 private:
  void Fill(QNDialogState& state, bool firstFill);
  void FillHierarchies(QNTreeControl& tree, bool firstFill);
  void FillClass(QNTreeControl& tree, int parent, int32_t classId, bool firstFill, int depth);
  // Adds the object's item (and its filter item) under parent; answers whether it is marked.
  bool AddObject(QNTreeControl& tree, int parent, const QNUniverseItem& object, bool firstFill);
  // The filter value of the object: from the dialog's lists, else from the
  // query (then added to the lists). False when it has none.
  bool FilterValueOf(int32_t objectId, QNString& out);
  void RememberMarks(const QNTreeControl& tree);
  void OnToggle(QNTreeControl& tree, int node);
  void OnSelect(QNDialogState& state, int node);
  void OnViewChange(QNDialogState& state, bool hierarchyView);
  void ApplyToQuery(const QNTreeControl& tree, bool hierarchyView);
  [[nodiscard]] bool IsDateObject(int32_t objectId) const;
  // The value shown for a filter of the object, and the one written back.
  [[nodiscard]] QNString DisplayValue(int32_t objectId, const QNString& stored) const;
  [[nodiscard]] QNString StoredValue(int32_t objectId, const QNString& stored) const;

  _QNQuery* query_ = nullptr;
  // The copy the tree is filled from (scope recomputed on it, not on the query).
  std::unique_ptr<_QNQuery> view_;
  std::unique_ptr<QNImageList> images_;
  int32_t hierarchyMode_ = 0;
  int unchanged_ = 1;
  QNIntList markedObjects_;
  QNIntList markedFilters_;  // the object ids of the marked filter items
  QNIntList filterObjects_;
  QNStringList filterValues_;
  int hasFilters_ = 0;
  bool hierarchyView_ = true;
};
