// The list-of-values provider: its universe and object, the values read on
// the universe's connection, and the user's choice.
#include "lov_service/provider_impl.h"

#include <algorithm>
#include <string>

#include "lov/request_maker.h"
#include "lov_service/list_dialog.h"
#include "settingslib/settings.h"
#include "sqlqn/universe_connection.h"
#include "universe/universe.h"
#include "universe/universe_repository.h"
#include "utilkit/dateformat.h"
#include "viewkit/ui.h"

namespace {

// More rows than any list can show helpfully; a larger setting is taken as this.
constexpr int32_t kHighestMaxRows = 1000000;
// Serves both as the pattern for reading the database's text and as the last choice for showing
// it.
constexpr const char* kIsoDate = "yyyy-mm-dd";

// Cuts a text to at most `limit` bytes without splitting a UTF-8 sequence.
void CutAtCharacter(std::string& text, size_t limit) {
  if (text.size() <= limit) return;
  // If the first byte cut off continues a character, the end moves back to that character's start
  // and the whole character goes. With limit 4, "abc" plus a two-byte character is cut to "abc".
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

// Every layer gives a date column's value as ISO text ("2024-03-05",
// followed by a time for a timestamp); it is written in the pattern. A text
// that is no such date is shown as the database has it.
std::string DateText(const std::string& text, std::string_view pattern) {
  constexpr size_t kIsoDateLength = 10;
  if (text.size() < kIsoDateLength) return text;
  // After the ten date characters only a space or a T may follow. From "2024-03-05 10:30:00" just
  // the date is shown; "2024-03-051" is returned unchanged.
  if (text.size() > kIsoDateLength && text[kIsoDateLength] != ' ' && text[kIsoDateLength] != 'T') return text;
  QNDate date;
  if (!QNParseDate(std::string_view(text).substr(0, kIsoDateLength), kIsoDate, date)) return text;
  return QNFormatDate(date, pattern).str();
}

QNString DatePatternOf(const QNUniverse& universe, const QNUniverseItem& object) {
  QNString pattern = object.GetDateFormat();
  if (!pattern.IsEmpty()) return pattern;
  if (const QNParameters* parameters = universe.GetParameters()) {
    // An empty parameter counts as missing, so the ISO pattern still applies.
    if (parameters->GetString("RDBMS", "GENERAL", "DATE_FORMAT", pattern).IsSuccess() && !pattern.IsEmpty())
      return pattern;
  }
  return QNString(kIsoDate);
}

// The text of column 1 of the fetched row, in chunks; false for a null.
bool ReadText(QNSqnCursor& cursor, std::string& out) {
  out.clear();
  char chunk[1024];
  int32_t length = 0;
  QNSuccess s;
  // Each call gives the next piece of the same column, and the first call that does not succeed
  // ends the value.
  while ((s = cursor.GetData(1, kQNBindText, chunk, sizeof chunk, length)).IsSuccess()) {
    if (length == kQNSqnNull) return false;
    out.append(chunk);
    // Stops soon after the limit instead of reading a huge value to its end. The text may be
    // longer than the limit by then, so it is cut after the loop.
    if (out.size() > static_cast<size_t>(kQNLOVMaxValueBytes)) break;
  }
  CutAtCharacter(out, kQNLOVMaxValueBytes);
  return true;
}

}  // namespace

int32_t QNLOVMaxRows() {
  int32_t rows = 0;
  // A missing setting and one below 1 both give the default: 0 gives 1000, while 5000000 is
  // lowered to 1000000.
  if (QNRegisterySection(kQNLOVSettingsSection).GetNumber(kQNLOVMaxRowsKey, rows).IsFailure() || rows < 1)
    return kQNLOVDefaultMaxRows;
  return std::min(rows, kHighestMaxRows);
}

QNLOVProviderImpl::QNLOVProviderImpl(QNBusClient* owner, QNLOVRequestMaker& maker)
    : QNLOVProvider(owner), maker_(maker) {}

QNLOVProviderImpl::~QNLOVProviderImpl() { ReleaseUniverse(); }

QNSuccess QNLOVProviderImpl::Fail(std::string_view why) {
  lastError_ = QNString(why);
  return QNSuccess::Fail();
}

void QNLOVProviderImpl::ReleaseUniverse() {
  // The universe goes back to the repository that opened it, which is why both pointers are kept.
  // The result is dropped because the destructor also comes through here and could not report it.
  if (universe_ != nullptr && repository_ != nullptr) (void)repository_->Release(universe_);
  universe_ = nullptr;
  repository_ = nullptr;
  // Object number and values belong to the universe just released. The user's choice in `chosen_`
  // is kept.
  objectId_ = 0;
  read_ = false;
  values_.Clear();
}

QNSuccess QNLOVProviderImpl::SetUniverseRef(const QNUniverseRef& reference) {
  // Runs before any check, so a call that fails leaves the provider without a universe, not with
  // the old one.
  ReleaseUniverse();
  if (!reference.IsValid()) return Fail("the universe reference is empty");
  QNUniverseRepository* repository = GetUniverseRepository();
  if (repository == nullptr) return Fail("no universe repository is available");
  if (repository->IsInitialised() == QNFalse && repository->Initialise(this).IsFailure())
    return Fail("the universe repository cannot be initialised");
  QNUniverse* universe = repository->Open(reference.GetText().view(), this);
  if (universe == nullptr) return Fail("the universe \"" + reference.GetText().str() + "\" cannot be opened");
  // Both members are set only once the universe is open, so they are either both null or both in
  // use.
  repository_ = repository;
  universe_ = universe;
  lastError_ = QNString();
  return QNSuccess::Ok();
}

QNSuccess QNLOVProviderImpl::SetObject(int32_t objectId) {
  if (universe_ == nullptr) return Fail("no universe is set");
  const QNUniverseItem* item = universe_->GetDictionary()->GetObject(objectId);
  // The dictionary can return items of other kinds under this number, and only a real object is
  // accepted. On failure the object set before stays in force.
  if (item == nullptr || item->GetType() != kQNItemObject)
    return Fail("the universe has no object " + std::to_string(objectId));
  objectId_ = objectId;
  // The values read so far belong to the previous object, so the next Show or ReadValues asks the
  // database again.
  read_ = false;
  values_.Clear();
  lastError_ = QNString();
  return QNSuccess::Ok();
}

QNSuccess QNLOVProviderImpl::SetSelectedValues(const QNStringList& values) {
  chosen_ = values;
  lastError_ = QNString();
  return QNSuccess::Ok();
}

QNString QNLOVProviderImpl::GetValue(int32_t index) const {
  return index >= 0 && index < chosen_.Count() ? chosen_.At(index) : QNString();
}

QNSuccess QNLOVProviderImpl::Refresh() {
  // Only the flag is reset. If the new reading fails, the old values stay in `values_`, but the
  // next call tries again.
  read_ = false;
  return ReadValues();
}

QNSuccess QNLOVProviderImpl::ReadValues() {
  // Repeated calls cost nothing until the universe or object changes or Refresh is called.
  if (read_) return QNSuccess::Ok();
  if (universe_ == nullptr) return Fail("no universe is set");
  const QNUniverseItem* object = universe_->GetDictionary()->GetObject(objectId_);
  if (object == nullptr) return Fail("no object is set");
  const QNParameters* parameters = universe_->GetParameters();
  if (parameters == nullptr) return Fail("the universe has no connection parameters");

  QNWaitCursor wait;
  QNString sql, why;
  if (maker_.MakeStatement(*universe_, objectId_, sql, why).IsFailure())
    return Fail(why.IsEmpty() ? std::string("the statement of the values cannot be written") : why.str());
  QNSqnUniverseConnection connection;
  if (connection.Open(*parameters).IsFailure()) return Fail(connection.LastError().view());
  QNSqnCursor& cursor = *connection.Cursor();
  // Has to be set before the statement runs. The loop below counts one row for each fetch, and
  // ReadText takes column 1 of a single row.
  if (cursor.SetOption(kQNSqnOptionOneRowPerFetch, "1").IsFailure() ||
      connection.Wait([&] { return cursor.ExecuteDirect(sql.view()); }).IsFailure())
    return Fail("the values cannot be read: " + connection.LastError().str());
  int16_t columns = 0;
  // ReadText looks at column 1 only, so a statement with more columns is refused instead of being
  // shown in part.
  if (cursor.GetColumnCount(columns).IsFailure() || columns != 1)
    return Fail("the statement of the values does not give one column");

  const bool isDate = object->GetDataType() == kQNDataDate;
  const QNString pattern = isDate ? DatePatternOf(*universe_, *object) : QNString();
  const int32_t maxRows = QNLOVMaxRows();
  // Collected apart from `values_`, so an error halfway through leaves the earlier list whole.
  QNStringList values;
  int32_t rowsRead = 0;
  std::string text;
  while (rowsRead < maxRows) {
    int32_t rows = 0;
    const QNSuccess fetched = connection.Wait([&] { return cursor.Fetch(rows); });
    // The end of the data is reported as a failure with its own code, so it is tested before real
    // errors.
    if (fetched.IsFailure() && fetched.Code() == kQNSqnNoData) break;
    if (fetched.IsFailure()) return Fail("the values cannot be read: " + connection.LastError().str());
    if (rows == 0) break;
    // Counted before nulls are skipped, so the limit applies to rows read, not to values shown.
    // With a limit of 3 and the rows a, null, b, the list gets two values and `cut_` is set.
    ++rowsRead;
    if (!ReadText(cursor, text)) continue;
    if (isDate) text = DateText(text, pattern.view());
    values.Append(QNString(text));
  }
  values_ = std::move(values);
  // Also true when the database had exactly `maxRows` rows, since no further fetch is made to find
  // out.
  cut_ = rowsRead == maxRows;
  read_ = true;
  lastError_ = QNString();
  return QNSuccess::Ok();
}

int32_t QNLOVProviderImpl::Show(int32_t selectionMode) {
  // Checked before anything is read, so a wrong mode costs no database access.
  if (selectionMode != kQNLOVSingle && selectionMode != kQNLOVMultiple) {
    lastError_ = QNString("unknown selection mode " + std::to_string(selectionMode));
    return kQNLOVFailed;
  }
  if (ReadValues().IsFailure()) return kQNLOVFailed;
  const QNUniverseItem* object = universe_->GetDictionary()->GetObject(objectId_);
  // The last choice, or the one given through SetSelectedValues, is what the window selects at the
  // start.
  QNLOVListDialog dialog(values_, selectionMode == kQNLOVMultiple, chosen_,
                         object != nullptr ? object->GetName(1).view() : std::string_view());
  const int end = QNUI::RunModal(dialog, kQNControlCancel);
  if (end == kQNDialogNotOpened) {
    lastError_ = QNString("the list of values cannot open");
    return kQNLOVFailed;
  }
  // Cleared before the result is examined: cancelling is not an error and leaves no message.
  lastError_ = QNString();
  // Returns before `chosen_` is touched, so cancelling keeps the earlier choice.
  if (end != kQNControlOK || dialog.Chosen().IsEmpty()) return kQNLOVCancelled;
  chosen_ = dialog.Chosen();
  return kQNLOVChosen;
}
