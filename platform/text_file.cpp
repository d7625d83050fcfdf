#include "platform/text_file.h"

#include <QStringDecoder>
#include <algorithm>

#include "platform/text.h"
#include "platform/text_evidence.h"

namespace platform {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

QString utf16_text(std::string_view bytes, QStringConverter::Encoding encoding) {
  QStringDecoder decode(encoding);
  QString text = decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  const qsizetype end = text.indexOf(QChar(0));
  if (end >= 0) text.truncate(end);
  return text;
}

// A file without a mark: each line is one text of the evidence.
TextEncoding encoding_of_lines(std::string_view bytes) {
  TextEvidence evidence;
  for (size_t from = 0; from < bytes.size();) {
    const size_t end = std::min(bytes.find('\n', from), bytes.size());
    evidence.see(bytes.substr(from, end - from));
    from = end + 1;
  }
  return evidence.verdict().value_or(TextEncoding::kGbk);
}

}  // namespace

QString text_file_text(std::string_view bytes) {
  QString text;
  if (bytes.starts_with(kUtf16LeMark)) {
    text = utf16_text(bytes.substr(kUtf16LeMark.size()), QStringConverter::Utf16LE);
  } else if (bytes.starts_with(kUtf16BeMark)) {
    text = utf16_text(bytes.substr(kUtf16BeMark.size()), QStringConverter::Utf16BE);
  } else {
    const std::string own = to_text(bytes);
    std::string_view rest = own;
    const bool marked = rest.starts_with(kUtf8Mark);
    if (marked) rest.remove_prefix(kUtf8Mark.size());
    if (marked || encoding_of_lines(rest) == TextEncoding::kUtf8) {
      text = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
    } else {
      // GB18030 reads every GBK text the same, and a character GBK lacks as well.
      const std::string in_utf8 = platform::gb18030_to_utf8(rest);
      text = QString::fromUtf8(in_utf8.data(), static_cast<qsizetype>(in_utf8.size()));
    }
  }
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return text;
}

}  // namespace platform
