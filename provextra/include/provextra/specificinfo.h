// PDXSpecificInfo: the description of a personal-data file that a
// personal-file data access reads (its path, file type and field
// delimiter), the file chooser in which the user picks it, and the delimiter
// and format codes the data access needs.
//
// Stored form (Save / Restore), little-endian; the stream has no header:
//   | # | field             | form                          |
//   |---|-------------------|-------------------------------|
//   | 1 | path              | string (4-byte length + bytes)|
//   | 2 | file type         | long                          |
//   | 3 | second type value | long                          |
//   | 4 | delimiter kind    | long                          |
//   | 5 | delimiter         | string                        |
//   | 6 | setting           | long                          |
//   | 7 | first text        | string                        |
//   | 8 | second text       | string                        |
// The file name and the dialog title are neither copied nor stored. Restore
// reads into a copy and changes the description only when all was read.
//
// File types (index among the chooser's filters, filter = type + 1):
//   | type | resource text | format code                              |
//   |------|---------------|------------------------------------------|
//   | 0    | 24623         | 14 "Text"                                |
//   | 1    | 24626         | 14 "Text", delimited (GuessDelimiter)    |
//   | 2    | 24624         | 12 "Excel 5.0"                           |
//   | 3    | 24625         | by extension: WKS 15, WK1 16, WK3 17,    |
//   |      |               | WK4 18 ("Lotus WKS" ... "Lotus WK4")     |
//   | 4    | 24627         | 2 "dBASE 5.0"                            |
// Delimiter codes: 0 tab, 1 the regional list separator, 2 another single
// character (given with the code), 3 the character 0xB3, 4 none or not a
// text file. The extension is that of the file name (the text after the
// last "." following the last "/" or "\"), upper-cased; a path whose file
// name has no dot has no extension.
//
// Names used by the document manager, side by side with this class's:
//   | document manager           | this class                    |
//   |----------------------------|-------------------------------|
//   | GetFilePath / SetFilePath  | GetPath / SetPath             |
//   | SetTitle                   | SetDialogTitle                |
//   | GetType / SetType          | GetFileType / SetFileType     |
//
// Error channel: BrowseFile answers success when the user confirmed a file;
// Restore answers the archive's status.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "groundlib/archive.h"
#include "groundlib/bytestream.h"
#include "groundlib/object.h"
#include "groundlib/qnstring.h"
#include "groundlib/success.h"

enum QNPersonalFileType : int32_t {
  kQNPersonalText = 0,
  kQNPersonalDelimitedText = 1,
  kQNPersonalExcel = 2,
  kQNPersonalLotus = 3,
  kQNPersonalDBase = 4,
};
inline constexpr int32_t kQNPersonalFileTypeCount = 5;

enum QNDelimiterCode : int32_t {
  kQNDelimiterTab = 0,
  kQNDelimiterListSeparator = 1,
  kQNDelimiterCharacter = 2,
  kQNDelimiterBoxChar = 3,
  kQNDelimiterNone = 4,
};
// The delimiter of ".ASC" files.
inline constexpr char kQNBoxDelimiter = static_cast<char>(0xB3);

// The file description's operations, in slot order after the root object's.
class QNSpecificInfo : public QNObject {
 public:
  QNSpecificInfo() = default;
  ~QNSpecificInfo() override = default;

  virtual QNSuccess BrowseFile(int32_t openFlag) = 0;
  [[nodiscard]] virtual QNString GetPath() const = 0;
  virtual void SetPath(std::string_view path) = 0;
  [[nodiscard]] virtual int32_t GetFileType() const = 0;
  virtual QNSpecificInfo& SetFileType(int32_t type) = 0;
  virtual void SetDialogTitle(std::string_view title) = 0;
  virtual void GetDelimiterCode(int32_t& code, char& character) const = 0;
  virtual void GetFormatCode(int32_t& code) const = 0;
  virtual void GuessDelimiter() = 0;

  // The document manager's names for the same operations.
  [[nodiscard]] QNString GetFilePath() const { return GetPath(); }
  void SetFilePath(std::string_view path) { SetPath(path); }
  void SetTitle(std::string_view title) { SetDialogTitle(title); }
  [[nodiscard]] int32_t GetType() const { return GetFileType(); }
  QNSpecificInfo& SetType(int32_t type) { return SetFileType(type); }
};

class PDXSpecificInfo : public QNSpecificInfo {
  QN_DECLARE_CLASS(PDXSpecificInfo)

 public:
  PDXSpecificInfo() = default;
  PDXSpecificInfo(const PDXSpecificInfo& other) : QNSpecificInfo() { *this = other; }
  // Copies everything but the file name and the dialog title.
  PDXSpecificInfo& operator=(const PDXSpecificInfo& other);
  ~PDXSpecificInfo() override = default;

  QNSuccess Restore(QNArchive& ar);
  QNSuccess Save(QNArchive& ar) const;
  QNSuccess Read(QNArchive& ar) override { return Restore(ar); }
  QNSuccess Write(QNArchive& ar) const override { return Save(ar); }
  [[nodiscard]] QNObject* Clone() const override { return new PDXSpecificInfo(*this); }

  // Opens the UI service's file chooser (open chooser when openFlag is not 0,
  // the file must exist; save chooser otherwise, confirming an overwrite),
  // starting from the path, with the dialog title and the file type's
  // filter. On confirmation takes the chosen path, its file name and the
  // chosen file type and succeeds; a cancel changes nothing and fails.
  QNSuccess BrowseFile(int32_t openFlag) override;
  [[nodiscard]] QNString GetPath() const override { return path_; }
  void SetPath(std::string_view path) override { path_ = QNString(path); }
  [[nodiscard]] int32_t GetFileType() const override { return fileType_; }
  PDXSpecificInfo& SetFileType(int32_t type) override { fileType_ = type; return *this; }
  void SetDialogTitle(std::string_view title) override { dialogTitle_ = QNString(title); }
  // The character is given only with code 2.
  void GetDelimiterCode(int32_t& code, char& character) const override;
  // Leaves the code as given when the file type or the extension names no format.
  void GetFormatCode(int32_t& code) const override;
  // For delimited text only: the delimiter from the file's extension (TXT
  // tab, PRN space, ASC 0xB3, CSV the list separator; others keep it).
  void GuessDelimiter() override;

  // The fields the personal-data dialogs fill.
  [[nodiscard]] const QNString& GetFileName() const { return fileName_; }
  [[nodiscard]] const QNString& GetDialogTitle() const { return dialogTitle_; }
  [[nodiscard]] const QNString& GetDelimiter() const { return delimiter_; }
  void SetDelimiter(std::string_view delimiter) { delimiter_ = QNString(delimiter); }
  [[nodiscard]] int32_t GetDelimiterKind() const { return delimiterKind_; }
  void SetDelimiterKind(int32_t kind) { delimiterKind_ = kind; }
  [[nodiscard]] int32_t GetSecondTypeValue() const { return secondTypeValue_; }
  void SetSecondTypeValue(int32_t v) { secondTypeValue_ = v; }
  [[nodiscard]] int32_t GetSetting() const { return setting_; }
  void SetSetting(int32_t v) { setting_ = v; }
  [[nodiscard]] const QNString& GetFirstText() const { return firstText_; }
  void SetFirstText(std::string_view t) { firstText_ = QNString(t); }
  [[nodiscard]] const QNString& GetSecondText() const { return secondText_; }
  void SetSecondText(std::string_view t) { secondText_ = QNString(t); }

  // The upper-cased extension of the path's file name; empty when none.
  [[nodiscard]] QNString Extension() const;
  // The chooser's filter text: each file type's description, "|", its
  // pattern, "|", ending in "||".
  [[nodiscard]] static QNString FilterText();

 private:
  QNString path_;
  QNString fileName_;
  QNString dialogTitle_;
  int32_t fileType_ = kQNPersonalText;
  int32_t secondTypeValue_ = 0;
  int32_t delimiterKind_ = 0;
  QNString delimiter_;
  int32_t setting_ = 0;
  QNString firstText_;
  QNString secondText_;
};

// Stream operators: the description alone in an archive (mode 6).
QNSuccess QNWriteSpecificInfo(QNByteStream& stream, const PDXSpecificInfo& info);
QNSuccess QNReadSpecificInfo(QNByteStream& stream, PDXSpecificInfo& info);
// A description read by class record (class name, then fields).
QNSuccess QNReadSpecificInfoObject(QNArchive& ar, std::unique_ptr<PDXSpecificInfo>& out);
