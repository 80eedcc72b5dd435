// PDXSpecificInfo: copies, the stored form, the file chooser, and the
// delimiter and format codes of a personal-data file.
#include "provextra/specificinfo.h"

#include <array>

#include "utilkit/regional_settings.h"
#include "utilkit/restext.h"
#include "viewkit/ui.h"

// Describes one personal-data file: its path, its type, how its fields are delimited, and some
// further settings that are only copied and stored here. The chooser sets path, file name and
// type; the delimiter guess and both code queries then work from the type, the path's extension
// and the current delimiter, so path and type must be set first. Saving and restoring walk the
// same fields in the same order, and restoring goes through the assignment operator, which makes
// that operator's field list decide what a load replaces.
QN_IMPLEMENT_CLASS(PDXSpecificInfo, QNObject::classQNObject)

namespace {

// The chooser's filters in file-type order: a type's position is the type.
constexpr std::array<int32_t, kQNPersonalFileTypeCount> kFilterTexts = {24623, 24626, 24624, 24625,
                                                                        24627};

bool IsTextType(int32_t type) {
  return type == kQNPersonalText || type == kQNPersonalDelimitedText;
}

// The file name of a path written with either separator.
std::string_view FileNameOf(std::string_view path) {
  // The last separator of either style wins: "C:\Q\a.WK1" gives "a.WK1", and a path ending in a
  // separator gives an empty name. The result is a view into the argument, so the path must
  // outlive it.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

PDXSpecificInfo& PDXSpecificInfo::operator=(const PDXSpecificInfo& other) {
  path_ = other.path_;
  fileType_ = other.fileType_;
  secondTypeValue_ = other.secondTypeValue_;
  delimiterKind_ = other.delimiterKind_;
  delimiter_ = other.delimiter_;
  setting_ = other.setting_;
  firstText_ = other.firstText_;
  secondText_ = other.secondText_;
  return *this;
}

QNSuccess PDXSpecificInfo::Save(QNArchive& ar) const {
  // The fields carry no tags, so this order is the format; Restore must read the same types in the
  // same sequence.
  ar.WriteString(path_);
  ar.WriteLong(fileType_);
  ar.WriteLong(secondTypeValue_);
  ar.WriteLong(delimiterKind_);
  ar.WriteString(delimiter_);
  ar.WriteLong(setting_);
  ar.WriteString(firstText_);
  ar.WriteString(secondText_);
  return ar.Status();
}

QNSuccess PDXSpecificInfo::Restore(QNArchive& ar) {
  // Reading into a local keeps this object whole when the archive ends early: the one error check
  // after the last read decides whether anything is copied.
  PDXSpecificInfo in;
  ar.ReadString(in.path_);
  ar.ReadLong(in.fileType_);
  ar.ReadLong(in.secondTypeValue_);
  ar.ReadLong(in.delimiterKind_);
  ar.ReadString(in.delimiter_);
  ar.ReadLong(in.setting_);
  ar.ReadString(in.firstText_);
  ar.ReadString(in.secondText_);
  if (ar.HasError()) return ar.Status();
  *this = in;  // the file name and the dialog title stay this object's
  return QNSuccess::Ok();
}

QNString PDXSpecificInfo::FilterText() {
  QNString filter;
  for (int32_t number : kFilterTexts) {
    const QNString text = QNResourceString(number);
    const size_t open = text.Find('(');
    const size_t close = text.Find(')');
    QNString pattern;
    // Takes the text between the parentheses as the pattern: in "Text files (*.txt)" they stand at
    // 11 and 17, so Mid(12, 5) gives "*.txt". Without a proper pair the pattern stays empty, but
    // its slot is still written, which keeps later filters at their index.
    if (open != QNString::npos && close != QNString::npos && close > open) {
      pattern = text.Mid(open + 1, close - open - 1);
    }
    filter += text.view();
    filter += '|';
    filter += pattern.view();
    filter += '|';
  }
  filter += '|';
  return filter;
}

QNSuccess PDXSpecificInfo::BrowseFile(int32_t openFlag) {
  QNFileRequest request;
  request.open = openFlag != 0;
  request.title = dialogTitle_;
  request.filter = FilterText();
  // The chooser counts filters from 1 and types start at 0, so type 3 preselects filter 4; the
  // answer is shifted back below.
  request.filterIndex = fileType_ + 1;
  request.initialPath = path_;
  request.mustExist = request.open;
  request.confirmOverwrite = !request.open;
  const QNFileAnswer answer = QNUI::ChooseFile(request);
  // Leaving before the first assignment means a cancelled dialog changes no member.
  if (!answer.confirmed) return QNSuccess::Fail();
  path_ = answer.path;
  fileName_ = QNString(FileNameOf(answer.path.view()));
  // A filter index the chooser should not give keeps the type as it was.
  if (answer.filterIndex >= 1 && answer.filterIndex <= kQNPersonalFileTypeCount) {
    fileType_ = answer.filterIndex - 1;
  }
  return QNSuccess::Ok();
}

QNString PDXSpecificInfo::Extension() const {
  const std::string_view name = FileNameOf(path_.view());
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return QNString();
  return QNString(name.substr(dot + 1)).Upper();
}

void PDXSpecificInfo::GuessDelimiter() {
  if (fileType_ != kQNPersonalDelimitedText) return;
  const QNString ext = Extension();
  // This kind holds for ASC, CSV and unlisted extensions; PRN and TXT overwrite it. An unlisted
  // extension therefore keeps its delimiter but still gets kind 2.
  delimiterKind_ = 2;
  if (ext == "ASC") {
    delimiter_ = QNString(1, kQNBoxDelimiter);
  } else if (ext == "PRN") {
    delimiter_ = " ";
    delimiterKind_ = 1;
  } else if (ext == "TXT") {
    delimiter_ = "\t";
    delimiterKind_ = 0;
  } else if (ext == "CSV") {
    delimiter_ = QNLocale::ListSeparator();
  }
}

void PDXSpecificInfo::GetDelimiterCode(int32_t& code, char& character) const {
  // The tests run in this order, so a list separator that is a tab gives 0.
  if (!IsTextType(fileType_)) {
    code = kQNDelimiterNone;
  } else if (delimiter_ == "\t") {
    code = kQNDelimiterTab;
  } else if (delimiter_ == QNLocale::ListSeparator()) {
    code = kQNDelimiterListSeparator;
  } else if (delimiter_ == std::string_view(&kQNBoxDelimiter, 1)) {
    code = kQNDelimiterBoxChar;
  } else if (!delimiter_.IsEmpty()) {
    code = kQNDelimiterCharacter;
    // Only this branch writes the character, so for the other codes the caller's value stays. A
    // longer delimiter such as "||" is reduced to its first character.
    character = delimiter_[0];
  } else {
    code = kQNDelimiterNone;
  }
}

// Writes the code only when type and extension are known; otherwise the caller's value survives,
// so callers must initialize it.
void PDXSpecificInfo::GetFormatCode(int32_t& code) const {
  switch (fileType_) {
    case kQNPersonalText:
    case kQNPersonalDelimitedText:
      code = 14;
      return;
    case kQNPersonalExcel:
      code = 12;
      return;
    case kQNPersonalDBase:
      code = 2;
      return;
    case kQNPersonalLotus: {
      // By the whole extension: a last letter alone would make ".XLS" Lotus WKS.
      const QNString ext = Extension();
      if (ext == "WKS") code = 15;
      else if (ext == "WK1") code = 16;
      else if (ext == "WK3") code = 17;
      else if (ext == "WK4") code = 18;
      return;
    }
    default:
      return;
  }
}

QNSuccess QNWriteSpecificInfo(QNByteStream& stream, const PDXSpecificInfo& info) {
  QNArchive ar(stream, QNArchive::Direction::Store, QNArchive::kDefaultMode);
  return info.Save(ar);
}

QNSuccess QNReadSpecificInfo(QNByteStream& stream, PDXSpecificInfo& info) {
  QNArchive ar(stream, QNArchive::Direction::Load, QNArchive::kDefaultMode);
  return info.Restore(ar);
}

// Unlike the function above, which fills an existing object from bare fields, this one reads an
// object stored with its class and hands the new instance to the caller.
QNSuccess QNReadSpecificInfoObject(QNArchive& ar, std::unique_ptr<PDXSpecificInfo>& out) {
  return QNReadObjectAs(ar, out);
}
