/*
 * Runs the rule editor page. load_rule_into_editor fills its fields from a row of the rule list,
 * and the radios keep the list mode in editor_list_mode. on_save_rule turns the fields into a
 * bound insert or update of table rule, then reloads the list and empties the editor. Every
 * function reaches the units through options_window(), so they need the window built, and
 * bind_rule_editor connects them each time it is. Focus on a field shows its help in 测试提示.
 */
#include "monitor/rule_editor.h"

#include <QLineEdit>

#include "engine/rule_table.h"
#include "engine/text_helpers.h"
#include "monitor/maker_site.h"
#include "monitor/options_db.h"
#include "monitor/options_window.h"
#include "monitor/rule_rows.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/ui/prompt_windows.h"
#include "platform/ui/widgets.h"

using platform::ui::set_text;
using platform::ui::text_of;

// Written by set_list_mode and put back to 0 after a save; on_save_rule stores it as the rule's
// type.
int editor_list_mode = 0;

namespace {

// Counts each load_rule_into_editor call and is never reset, so two readings differ only if a load
// came between them.
int loads = 0;

// The radio of each list mode, as wired in bind_rule_editor: modes 0, 2, 8 and 5 map to 单选框1..4;
// any other mode has none.
QRadioButton* radio_of(int mode) {
  OptionsWindow& w = options_window();
  switch (mode) {
    case 0:
      return &w.单选框1;
    case 2:
      return &w.单选框2;
    case 8:
      return &w.单选框3;
    case 5:
      return &w.单选框4;
    default:
      return nullptr;
  }
}

// Connected to edits of the pattern and the address, so a rule tested with other values cannot be
// saved until it is tested again.
void disable_saving() {
  options_window().按钮_保存配置.setEnabled(false);
}

// The help text of a field, shown in 测试提示 while it has the focus.
void show_hint_on_focus(QWidget& field, std::string hint) {
  // The check keeps a focus change that arrives when no options window exists from touching it.
  platform::ui::on_focus_change(field, [hint = std::move(hint)](bool got) {
    if (got && options_window_exists()) set_text(options_window().测试提示, hint);
  });
}

}  // namespace

void set_list_mode(int mode, bool on_radios) {
  OptionsWindow& w = options_window();
  editor_list_mode = mode;
  if (on_radios) {
    // The radios are exclusive: ticking one unticks the others; none for an unknown mode.
    w.单选框1.setAutoExclusive(false);
    w.单选框1.setChecked(false);
    w.单选框1.setAutoExclusive(true);
    if (QRadioButton* radio = radio_of(mode)) radio->setChecked(true);
  } else {
    w.uindex框.setEnabled(mode == 8);
  }
}

int editor_loads() {
  return loads;
}

void load_rule_into_editor(EditorMode mode) {
  OptionsWindow& w = options_window();
  ++loads;
  const int row = mode == EditorMode::New ? -1 : current_rule_row();
  auto cell = [row](int column) { return rule_list_cell(row, column); };
  w.选择夹.setCurrentIndex(1);
  if (mode != EditorMode::New) {
    set_text(w.项目编号框, cell(kRuleId));
    set_text(w.按钮_保存配置, "更新规则"_gbk);
  }
  w.gbk.setChecked(cell(kRuleCode) != "0");
  if (mode != EditorMode::New) set_list_mode(platform::to_int(cell(kRuleType)), true);
  set_text(w.编辑框_站名, cell(kRuleName));
  // Categories are stored from 1 and the combo box counts from 0: class 3 selects entry 2, while
  // class 0 gives index -1, which selects no entry.
  w.组合框1.setCurrentIndex(platform::to_int(cell(kRuleClass)) - 1);
  set_text(w.编辑框_网址, cell(kRuleUrl));
  set_text(w.采集前, cell(kRuleBefore));
  set_text(w.采集后, cell(kRuleAfter));
  // Rules saved with region cutting off carry "NULL" markers, so the switch is unticked to match.
  if (text_of(w.采集前) == "NULL" || text_of(w.采集后) == "NULL") w.区域开关.setChecked(false);
  set_text(w.正则框, regex_to_placeholders(cell(kRuleRegular)));
  set_text(w.补全框, cell(kRuleBuquan));
  set_text(w.cookie框, cell(kRuleCookie));
  set_text(w.ua框, cell(kRuleUa));
  set_text(w.tindex框, cell(kRuleTindex));
  set_text(w.uindex框, cell(kRuleUindex));
  set_text(w.oindex框, cell(kRuleOindex));
  // Copy ends here too. It keeps the copied rule's fields, but 项目编号框 goes back to 0, so saving
  // inserts a new rule instead of updating the original.
  if (mode != EditorMode::Edit) {
    set_text(w.项目编号框, "0");
    set_text(w.按钮_保存配置, "新建规则"_gbk);
    set_text(w.ua框, kRuleDefaultAgent);
    set_text(w.uindex框, "1");
    set_text(w.组合框1, "请选择分类"_gbk);
  }
}

void on_save_rule() {
  OptionsWindow& w = options_window();
  const std::string code = w.gbk.isChecked() ? "1" : "0";
  // Stored in its regular-expression form, its quotes as typed: every value is bound.
  const std::string regular = placeholders_to_regex(text_of(w.正则框));
  const QVariant data = w.组合框1.currentIndex() >= 0 ? w.组合框1.currentData() : QVariant();
  // When no category is picked, or the entry has no data, category 1 is stored.
  const std::int64_t category = data.isValid() ? data.toLongLong() : 1;
  if (text_of(w.uindex框).empty()) set_text(w.uindex框, "0");
  const std::string type = std::to_string(editor_list_mode);
  const std::string id = text_of(w.项目编号框);
  std::vector<platform::SqlValue> values = {
      code,
      text_of(w.编辑框_网址),
      text_of(w.采集前),
      text_of(w.采集后),
      regular,
      text_of(w.补全框),
      text_of(w.cookie框),
      text_of(w.tindex框),
      text_of(w.uindex框),
      text_of(w.oindex框),
      text_of(w.ua框),
      category,
      text_of(w.编辑框_站名),
      type,
  };
  bool ok;
  // A 项目编号框 of 0 means the rule is not stored yet; a new rule's isdo starts at '0'.
  if (id == "0") {
    ok = exec_options_sql(
        "insert into rule(isdo,code,url,\"before\",\"after\",regular,buquan,cookie,tindex,uindex,"
        "oindex,ua,class,name,type) values('0',?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        values);
  } else {
    values.emplace_back(platform::to_int64(id));
    ok = exec_options_sql(
        "update rule set code=?,url=?,\"before\"=?,\"after\"=?,regular=?,buquan=?,cookie=?,"
        "tindex=?,uindex=?,oindex=?,ua=?,class=?,name=?,type=? where id=?",
        values);
    // The rule was deleted meanwhile: nothing was saved.
    ok = ok && options_db.changes() == 1;
  }
  if (!ok) {
    // The engine's words, not the statement: that holds the cookie.
    std::string reason = options_db.short_error_text();
    // After an update that changed no row the engine reports no error, so its text is empty or
    // "not an error"; the message then says the rule no longer exists.
    if (reason.empty() || reason == "not an error") reason = "该方案已不存在"_gbk;
    platform::ui::message_box("请检查采集区域设置是否包含单引号！"_gbk + "\r\n\r\n" + reason,
                              "失败！"_gbk, 0, &w.window);
    return;
  }
  set_text(w.测试编辑框, "\r\n　添加成功！　"_gbk);
  // Resetting through EditorMode::New leaves the list mode alone, so the mode, the radio and
  // 文章id索引 are reset by hand below.
  load_rule_into_editor(EditorMode::New);
  reload_rule_list();
  editor_list_mode = 0;
  w.单选框1.setChecked(true);
  w.uindex框.setEnabled(false);
}

void on_region_switch() {
  OptionsWindow& w = options_window();
  const bool on = w.区域开关.isChecked();
  // "NULL" in a marker turns region cutting off for the rule.
  set_text(w.采集前, on ? "" : "NULL");
  set_text(w.采集后, on ? "" : "NULL");
  w.采集前.setEnabled(on);
  w.采集后.setEnabled(on);
}

void on_class_dropdown() {
  OptionsWindow& w = options_window();
  set_text(w.组合框1, "请选择分类"_gbk);
  platform::ui::message_box("请下拉将方案归类，　高级设置　中可管理分类"_gbk, {},
                            platform::kIconWarning, &w.window);
}

void on_uindex_blur() {
  OptionsWindow& w = options_window();
  if (text_of(w.uindex框).empty()) set_text(w.uindex框, "0");
}

void bind_rule_editor() {
  OptionsWindow& w = options_window();
  QObject* owner = &w.window;
  QObject::connect(&w.按钮_保存配置, &QPushButton::clicked, owner, on_save_rule);
  QObject::connect(&w.区域开关, &QCheckBox::clicked, owner, on_region_switch);
  // textEdited comes only from typing, not from set_text, so resetting the text inside
  // on_class_dropdown does not call it again.
  QObject::connect(w.组合框1.lineEdit(), &QLineEdit::textEdited, owner, on_class_dropdown);
  QObject::connect(w.正则框.lineEdit(), &QLineEdit::textEdited, owner, disable_saving);
  QObject::connect(&w.正则框, &QComboBox::activated, owner, disable_saving);
  QObject::connect(&w.编辑框_网址, &QLineEdit::textChanged, owner, disable_saving);
  const std::pair<QRadioButton*, int> radios[] = {
      {&w.单选框1, 0}, {&w.单选框2, 2}, {&w.单选框3, 8}, {&w.单选框4, 5}};
  for (const auto& [radio, mode] : radios)
    QObject::connect(radio, &QRadioButton::clicked, owner, [mode] { set_list_mode(mode, false); });
  platform::ui::on_focus_change(w.uindex框, [](bool got) {
    if (!got && options_window_exists()) on_uindex_blur();
  });

  // Rich text lets the 正则框 hint carry a forum link, which linkActivated opens in the browser.
  w.测试提示.setTextFormat(Qt::RichText);
  w.测试提示.setWordWrap(true);
  QObject::connect(&w.测试提示, &QLabel::linkActivated, owner, [](const QString& link) {
    platform::open_in_browser(platform::from_qstring(link));
  });
  const std::string forum = maker_site_address("/forum.php?mod=forumdisplay&fid=57");
  show_hint_on_focus(w.编辑框_站名, "方案的标识，示例：天涯论坛_休闲版块"_gbk);
  show_hint_on_focus(w.gbk, "源站的编码，选错会乱码。勾选表示gbk，否则为utf-8"_gbk);
  show_hint_on_focus(w.ua框, "自定义浏览器标记，采集手机版页面可能用到！"_gbk);
  show_hint_on_focus(w.编辑框_网址, "被监控的列表页面地址"_gbk);
  show_hint_on_focus(w.cookie框, "可为空！用于需要登陆才能查看的网站"_gbk);
  show_hint_on_focus(w.采集前, "将从源码的该标记开始匹配，如不明白，可保持默认"_gbk);
  show_hint_on_focus(w.采集后, "采集区域从此处结束，如不明白，可保持默认"_gbk);
  show_hint_on_focus(w.正则框, "重要！匹配文章的规则，"_gbk + "<a href=" + forum + ">" +
                                   "规则求助 && 实例教程"_gbk + "</a>");
  show_hint_on_focus(w.tindex框, "规则匹配得到的 标题的索引编号。下同"_gbk);
  show_hint_on_focus(w.补全框, "合成实际的文章地址。[1]表示测试结果索引1的内容"_gbk);
}
