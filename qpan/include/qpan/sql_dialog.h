// CQPSqlDialog: the query panel's SQL dialog, as toolkit-free dialog logic
// run by QNUI::RunModal. It shows the SQL the generator made for the
// working query, with the select tree beside it; a user who may edit SQL
// replaces the SQL of a single select by hand, checks it on the database
// (the statement is never run for its rows), regenerates the SQL, and saves
// it to a file.
//
//   control                | id    | text
//   -----------------------|-------|------
//   caption                |       | 25371
//   SQL                    | 1000  | the selected select's SQL
//   keep SQL               | 1001  | 25372 (check box)
//   select tree            | 1015  | CQPSelectTreeList (bitmap 25014)
//   regenerate, check, save| 1010, 1011, 1013 | 25376, 25377, 25379
//   OK, Cancel, help       | 1, 2, 57670 | 25373, 25374, 25375
//
// The SQL is writable, and keep SQL, regenerate and check enabled, only for
// a root that is one select (no members, not a merged combination) with the
// edit switch on.
//
// Generators. The panel hands its generator in (SetGenerator) and takes one
// back after the run (TakeGenerator). Regenerate makes a new generator over
// the query and swaps it in only when it generates; the panel's own
// generator is never touched before OK. OK with keep SQL set needs a valid
// check (run then unless the text was checked since its last change) and
// gives the root the text; OK hands back the generator in use, Cancel (and
// any other end) the panel's own with its opening SQL, and a regenerated
// one is deleted.
//
// Save writes the SQL of a single select as shown, or the generation trace
// of a combination (every select's SQL), to a temporary file beside the
// chosen one and renames it over it; a failure shows a message and leaves
// the old file as it was. The chooser starts in the folder of the setting
// "Folders"/"SqlFiles", else "Folders"/"Documents" (none: the chooser's own
// start).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "groundlib/qnstring.h"
#include "groundlib/success.h"
#include "qpan/panel_list_base.h"
#include "viewkit/dialog.h"
#include "viewkit/image_list.h"

class QNQpanDataProvider;
class _QNGenSelect;
class _QNQuery;
class _QNSqlGenerator;

// The bitmap of the SQL dialog's select tree.
inline constexpr int32_t kQNSqlDialogBitmap = 25014;
// Its images that the tree shows.
enum : int32_t {
  kQNSqlImageCombination = 2,
  kQNSqlImageCombinationOpen = 3,  // a combination shown open
  kQNSqlImageSelect = 5,
  kQNSqlImageNoTree = 7,
};

// The select tree of the SQL dialog: the root (by its combination kind),
// each combination's members in order, a member select numbered from 1
// ("Select 2"). Each node's data is its select node; the placeholder shown
// without a tree has kQNNoNodeData.
class CQPSelectTreeList : public CQPBaseTreeList {
 public:
  // owner: the dialog's state (not owned).
  explicit CQPSelectTreeList(QNDialogState* owner);
  ~CQPSelectTreeList() override;

  // The tree to show (not owned; null: none). Takes effect at the next Fill.
  void SetRoot(_QNGenSelect* root) { root_ = root; }
  // Empties the control and shows the tree; a combination node is
  // expanded. Selects the first select, following first members down from
  // the root (the placeholder without a tree). 0 without control.
  int Fill() override;
  // The select node of a node; null for the placeholder or no node.
  [[nodiscard]] _QNGenSelect* SelectOf(int32_t node) const;
  // Whether a node shows one select (whose SQL the dialog shows).
  [[nodiscard]] bool IsSelectNode(int32_t node) const;
  // The node Fill selected first; -1 before a fill.
  [[nodiscard]] int32_t FirstSelectNode() const { return firstSelect_; }

 private:
  int AddNode(int32_t parent, _QNGenSelect& select, const QNString& text, int depth);

  QNImageList images_;
  _QNGenSelect* root_ = nullptr;
  int32_t firstSelect_ = -1;
};

class CQPSqlDialog : public QNDialogLogic {
 public:
  static constexpr int kTemplate = 25014;
  static constexpr int kHelpContext = 6456;
  static constexpr int kControlSql = 1000;
  static constexpr int kControlKeepSql = 1001;
  static constexpr int kControlRegenerate = 1010;
  static constexpr int kControlCheck = 1011;
  static constexpr int kControlSave = 1013;
  static constexpr int kControlTree = 1015;
  static constexpr int kControlHelp = 57670;

  // The parent window is the caller's concern (no toolkit here). The
  // provider and the query are not owned and must outlive the dialog.
  // editSwitch 1: the user may edit SQL.
  CQPSqlDialog(void* parentWindow, QNQpanDataProvider* provider, _QNQuery* query, int editSwitch);
  ~CQPSqlDialog() override;
  CQPSqlDialog(const CQPSqlDialog&) = delete;
  CQPSqlDialog& operator=(const CQPSqlDialog&) = delete;

  // The panel's generator, before the run.
  void SetGenerator(std::unique_ptr<_QNSqlGenerator> generator);
  // After the run: the generator in use after OK, else the panel's own (see
  // above). Null when none was handed in.
  std::unique_ptr<_QNSqlGenerator> TakeGenerator();
  // The keep-SQL check box: the panel's flag before the run (0 unless
  // set), the box after it.
  void SetKeepSql(int flag) { keepSql_ = flag != 0 ? 1 : 0; }
  [[nodiscard]] int KeepSql() const { return keepSql_; }

  // Runs the dialog modally: 1 (OK), 2 (Cancel), -1 when it cannot open
  // (no provider, query, parameters, generator or select tree, or a control
  // of its template missing).
  int Run();

  [[nodiscard]] QNString Title() const override;
  [[nodiscard]] int TemplateId() const override { return kTemplate; }
  [[nodiscard]] int HelpContext() const override { return kHelpContext; }
  [[nodiscard]] bool OnInit(QNDialogState& state) override;
  bool OnEvent(QNDialogState& state, const QNDialogEvent& event) override;

  // The state after OnInit and the events: 1 while the text shown is known
  // to be valid; 1 once the user changed it.
  [[nodiscard]] int IsValid() const { return valid_; }
  [[nodiscard]] int IsEdited() const { return edited_; }
  [[nodiscard]] const QNString& OpeningSql() const { return openingSql_; }
  [[nodiscard]] void* ParentWindow() const { return parent_; }
  [[nodiscard]] const CQPSelectTreeList* TreeList() const { return tree_.get(); }

  // The check of the text shown (also run by OK): the universe's checking
  // connection judges it; a message tells why it failed, and with
  // showSuccess also that it passed. Answers whether it passed.
  bool CheckSql(QNDialogState& state, bool showSuccess);

 private:
  [[nodiscard]] _QNSqlGenerator* Current() const;
  [[nodiscard]] bool IsSingleSelect() const;
  void ApplyEditRules(QNDialogState& state) const;
  // Rebuilds the tree on the current root and shows its first select.
  bool ShowTree(QNDialogState& state);
  void ShowSelected(QNDialogState& state);
  void Regenerate(QNDialogState& state);
  void Save(QNDialogState& state);
  void Accept(QNDialogState& state);
  void Cancel(QNDialogState& state);

  void* parent_;
  QNQpanDataProvider* provider_;
  _QNQuery* query_;
  int editSwitch_;
  std::unique_ptr<_QNSqlGenerator> own_;          // the panel's
  std::unique_ptr<_QNSqlGenerator> regenerated_;  // in use once set
  _QNGenSelect* root_ = nullptr;                  // of the generator in use
  std::unique_ptr<CQPSelectTreeList> tree_;
  int keepSql_ = 0;
  int valid_ = 0;
  int edited_ = 0;
  bool accepted_ = false;
  QNString openingSql_;
};

// Writes bytes to path through a temporary file in the same folder that
// replaces the file only once it is complete. On failure the file at path is
// as it was and reason says why.
QNSuccess QNQpanWriteFileReplacing(std::string_view path, std::string_view bytes, QNString& reason);
