#include "dbmanager/kept_values.h"

#include <QString>
#include <algorithm>
#include <map>
#include <utility>

#include "dbmanager/manager.h"
#include "platform/sqlite_encoding.h"
#include "platform/text.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/widgets.h"

namespace dunlin {
namespace {

std::map<std::pair<int, int>, Kept> kept_cells;

}  // namespace

std::string kept_reason(Kept why) {
  const std::string text_page = "请在右侧“字段读写”的“文本型”页中修改。"_gbk;
  // "%" stands for the name of the file's encoding.
  static const std::pair<Kept, std::string> reasons[] = {
      {Kept::kUnreadable,
       "该字段值含有本文件编码（%）无法读出的字节，为保留原值，不能在此修改。"_gbk},
      {Kept::kUnshowable,
       "该字段值含有编辑框会当作换行的字符（单独的回车符、行分隔符或段分隔符）或两种换行，"
       "无法原样显示，为保留原值，不能在此修改；可在SQL窗口中用UPDATE语句修改。"_gbk},
      {Kept::kBlob,
       "该字段值是二进制数据，不能在表格中修改，请在右侧“字段读写”的“字节集型”页中修改。"_gbk},
      {Kept::kLongText,
       "该字段值是长文本，表格和“文本型”页都只显示开头，不能直接修改；请在右侧“字段读写”的"
       "“文本型”页中用“写到文件”存出，修改后用“从文件读”读入，再点“写入”。"_gbk},
      {Kept::kCutText, "该字段值是长文本，表格中只显示开头，不能在此修改，"_gbk + text_page},
      {Kept::kControls, "该字段值含有换行符等控制字符，不能在表格中修改，"_gbk + text_page},
      {Kept::kView, "视图的记录只能查看，不能在此修改；请到视图所依据的表中修改。"_gbk},
      {Kept::kRowless, "可在SQL窗口中用UPDATE语句修改。"_gbk},
      {Kept::kQueryResult,
       "查询结果只能查看，不能在此修改；要修改记录，请在左侧选择其表，或在SQL窗口中执行UPDATE"
       "语句。"_gbk},
  };
  const auto* at = std::find_if(std::begin(reasons), std::end(reasons),
                                [&](const auto& r) { return r.first == why; });
  std::string text = at->second;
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

void keep_cell(int row, int column, Kept why) {
  kept_cells.emplace(std::pair(row, column), why);
  manager_window().高级表格1.set_cell_read_only(row, column);
}

void forget_kept_cells() {
  kept_cells.clear();
}

bool any_cell_kept(Kept why) {
  return std::any_of(kept_cells.begin(), kept_cells.end(),
                     [&](const auto& cell) { return cell.second == why; });
}

std::optional<Kept> kept_cell(int row, int column) {
  const auto at = kept_cells.find({row, column});
  if (at == kept_cells.end()) return std::nullopt;
  return at->second;
}

}  // namespace dunlin
