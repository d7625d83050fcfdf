#include "dbmanager/kept_values.h"

#include <QString>
#include <algorithm>
#include <string_view>
#include <vector>

#include "dbmanager/manager.h"
#include "platform/sqlite_encoding.h"
#include "platform/text.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/widgets.h"

namespace dunlin {
namespace {

// What the user is told of a kept value, and what the summary line calls a text cell kept for
// that reason (nothing for what is no text cell of an editable table).
struct Reason {
  Kept why;
  std::string told;
  const char* summary;
};

const Reason& reason_of(Kept why) {
  const std::string text_page = "请在右侧“字段读写”的“文本型”页中修改。"_gbk;
  // "%" stands for the name of the file's encoding.
  static const Reason reasons[] = {
      {Kept::kUnreadable,
       "该字段值含有本文件编码（%）无法读出的字节，为保留原值，不能在此修改。"_gbk,
       "含无法读出字节的"},
      {Kept::kUnshowable,
       "该字段值含有编辑框会当作换行的字符（单独的回车符、行分隔符或段分隔符）或两种换行，"
       "无法原样显示，为保留原值，不能在此修改；可在SQL窗口中用UPDATE语句修改。"_gbk,
       "换行无法原样显示的"},
      {Kept::kBlob,
       "该字段值是二进制数据，不能在表格中修改，请在右侧“字段读写”的“字节集型”页中修改。"_gbk,
       nullptr},
      {Kept::kLongText,
       "该字段值是长文本，表格和“文本型”页都只显示开头，不能直接修改；请在右侧“字段读写”的"
       "“文本型”页中用“写到文件”存出，修改后用“从文件读”读入，再点“写入”。"_gbk,
       "只显示开头的"},
      {Kept::kCutText, "该字段值是长文本，表格中只显示开头，不能在此修改，"_gbk + text_page,
       "只显示开头的"},
      {Kept::kControls, "该字段值含有换行符等控制字符，不能在表格中修改，"_gbk + text_page,
       "含换行符等控制字符的"},
      {Kept::kView, "视图的记录只能查看，不能在此修改；请到视图所依据的表中修改。"_gbk, nullptr},
      {Kept::kRowless, "可在SQL窗口中用UPDATE语句修改。"_gbk, nullptr},
      {Kept::kQueryResult,
       "查询结果只能查看，不能在此修改；要修改记录，请在左侧选择其表，或在SQL窗口中执行UPDATE"
       "语句。"_gbk,
       nullptr},
  };
  return *std::find_if(std::begin(reasons), std::end(reasons),
                       [&](const Reason& r) { return r.why == why; });
}

}  // namespace

std::string kept_reason(Kept why) {
  std::string text = reason_of(why).told;
  if (const size_t mark = text.find('%'); mark != std::string::npos)
    text.replace(mark, 1, platform::text_encoding_name(globals().manager_db));
  return text;
}

std::optional<Kept> kept_in_grid(const std::string& text) {
  const bool ascii = platform::is_ascii(text);
  // An editor would hand back what the program reads in place of such bytes. Converted once:
  // this runs for every cell shown.
  const QString shown = ascii ? QString() : platform::to_qstring(text);
  if (!ascii && platform::from_qstring(shown) != text) return Kept::kUnreadable;
  // Line breaks and other control bytes do not survive a one-line editor, which shows a line or
  // paragraph separator as a space; the text page keeps what it can show whole.
  const bool controls = std::any_of(text.begin(), text.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  if (controls) {
    if (!platform::ui::stored_text_shows_whole(text)) return Kept::kUnshowable;
    return Kept::kControls;
  }
  if (!ascii && platform::ui::first_line_break_lookalike(shown)) return Kept::kUnshowable;
  return std::nullopt;
}

void keep_from_editing(platform::ui::DataGrid& grid, int row, int column, Kept why) {
  grid.keep_cell(row, column, static_cast<int>(why));
}

std::optional<Kept> why_kept(const platform::ui::DataGrid& grid, int row, int column) {
  const std::optional<int> why = grid.why_kept(row, column);
  if (!why) return std::nullopt;
  return static_cast<Kept>(*why);
}

std::string in_place_editing_note(const platform::ui::DataGrid& grid) {
  // Each kind of cell once, in the order of the reasons.
  std::vector<const char*> named;
  for (const int why : grid.kept_reasons()) {
    const char* summary = reason_of(static_cast<Kept>(why)).summary;
    if (summary && std::find(named.begin(), named.end(), std::string_view(summary)) == named.end())
      named.push_back(summary);
  }
  std::string note = "可直接修改文本字段"_gbk;
  if (!named.empty()) {
    note += "（"_gbk;
    for (size_t i = 0; i < named.size(); ++i)
      note += (i > 0 ? "、"_gbk : std::string()) + platform::utf8_to_gbk(named[i]);
    note += "字段值除外）"_gbk;
  }
  return note + "。"_gbk;
}

}  // namespace dunlin
