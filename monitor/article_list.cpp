/*
 * Shows stored articles from table info in the main window's list one page at a time, and handles
 * the list's clicks, its menu and favourites. article_filter and article_page are the shared
 * state. The buttons, the category tree's menu and the search box set the filter;
 * load_article_page then builds a bound query from it, reads the rows under the database busy lock
 * and refills the list. load_articles_filtered reads the first page of a selection number without
 * changing article_filter. Every function reaches the widgets through main_window, so
 * bind_article_list needs the window built first.
 */
#include "monitor/article_list.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

#include "engine/database.h"
#include "monitor/category_tree.h"
#include "monitor/main_window.h"
#include "monitor/row_style.h"
#include "monitor/status_log.h"
#include "monitor/web_frame.h"
#include "platform/prompt.h"
#include "platform/sqlite.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/ui/widgets.h"

using platform::ui::set_text;
using platform::ui::text_of;

ArticleFilter article_filter;
// Stays 0 until a page is loaded; loaded pages count from 1.
int article_page = 0;

namespace {

// Columns of the list.
enum ListColumn : int {
  kColId = 0,
  kColSite = 1,
  kColTitle = 2,
  kColLink = 3,
  kColAdded = 4,
  kColFavourite = 5,
  kColSpare = 6,
};

// Columns of a row of table `info`, read with "select *".
enum InfoColumn : int {
  kInfoId = 0,
  kInfoPlanname = 1,
  // Column 2 of info is not shown.
  kInfoTitle = 3,
  kInfoUrl = 4,
  kInfoOther = 5,
  kInfoAddtime = 6,
  kInfoIssoucang = 7,
  kInfoColumns = 8,
};

// The selection number load_articles_filtered takes for the favourites; 0 stands for every article
// and any other number for a rule id.
constexpr std::int64_t kFavouritesSelection = -999;

struct PageQuery {
  std::string sql;
  std::vector<platform::SqlValue> params;
};

// The statement of one page of a selection; every value is bound.
PageQuery page_query(const ArticleFilter& filter, int page) {
  PageQuery query;
  std::string where;
  switch (filter.kind) {
    case ArticleFilterKind::kNone:
    case ArticleFilterKind::kAll:
      where = "1";
      break;
    case ArticleFilterKind::kFavourites:
      where = "issoucang=1";
      break;
    case ArticleFilterKind::kRule:
      where = "planid=?";
      query.params.emplace_back(filter.rule_id);
      break;
    case ArticleFilterKind::kTitleSearch:
      if (filter.search_lost) {
        where = "0";
        break;
      }
      where = "gbk_like(?, title)";
      // The search text is wrapped in % so that it may stand anywhere in the title.
      query.params.emplace_back("%" + filter.search + "%");
      break;
  }
  // A page before the first reads as the first.
  std::int64_t offset =
      std::max<std::int64_t>(0, (static_cast<std::int64_t>(page) - 1) * kArticlesPerPage);
  // Page 3 starts at offset 2 * kArticlesPerPage, while page 0 or below gives a negative product
  // that is clamped to 0. Rows come highest id first, and the offset is bound after any filter
  // value.
  query.sql = "select * from info where " + where + " order by id desc LIMIT ?," +
              std::to_string(kArticlesPerPage);
  query.params.emplace_back(offset);
  return query;
}

// Runs the page query under the busy lock; the rows are copied out before the lock is let go.
std::vector<std::vector<std::string>> read_page(const PageQuery& query) {
  DbBusyLock lock(50);
  // When the lock cannot be taken, the page reads as empty.
  if (!lock) return {};
  std::vector<std::vector<std::string>> rows;
  if (main_recordset.open(query.sql, query.params)) rows = main_recordset.rows();
  // Closed whether or not the open succeeded.
  main_recordset.close();
  return rows;
}

void fill_list(const std::vector<std::vector<std::string>>& rows) {
  QTreeWidget& list = main_window->文章列表框;
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  for (const auto& row : rows) {
    // Rows with fewer than kInfoColumns fields are skipped, so every field index below is in
    // range.
    if (row.size() < kInfoColumns) continue;
    auto* item = new QTreeWidgetItem;
    const std::pair<int, int> cells[] = {
        {kColId, kInfoId},       {kColSite, kInfoPlanname}, {kColTitle, kInfoTitle},
        {kColLink, kInfoUrl},    {kColAdded, kInfoAddtime}, {kColFavourite, kInfoIssoucang},
        {kColSpare, kInfoOther},
    };
    for (auto [column, field] : cells)
      item->setText(column, platform::to_qstring(row[static_cast<size_t>(field)]));
    item->setTextAlignment(kColSite, Qt::AlignCenter);
    item->setTextAlignment(kColAdded, Qt::AlignCenter);
    items.append(item);
  }
  list.addTopLevelItems(items);
}

void colour_rows() {
  register_row_colours(main_window->文章列表框, row_colour_a, row_colour_b);
}

void hide_web_frame() {
  main_window->迷你首页.setChecked(false);
  show_web_frame({}, 0);
}

QTreeWidgetItem* current_row() {
  return main_window->文章列表框.currentItem();
}

std::string cell(const QTreeWidgetItem* row, int column) {
  // A null row reads as empty, so callers can pass current_row() unchecked.
  return row ? platform::from_qstring(row->text(column)) : std::string();
}

void set_status(const std::string& text) {
  set_text(main_window->状态框, text);
}

ArticleFilter filter_of_selection(std::int64_t selection) {
  if (selection == 0) return {ArticleFilterKind::kAll, 0, {}};
  if (selection == kFavouritesSelection) return {ArticleFilterKind::kFavourites, 0, {}};
  return {ArticleFilterKind::kRule, selection, {}};
}

// The search box's focus, double-click and Enter.
class SearchBoxEvents : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Focus moves while the window is taken down, too.
    if (!main_window) return QObject::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::FocusIn:
        on_search_focus();
        break;
      case QEvent::FocusOut:
        on_search_blur();
        break;
      case QEvent::MouseButtonDblClick:
        on_search_double_click();
        break;
      case QEvent::KeyPress: {
        int key = static_cast<QKeyEvent*>(event)->key();
        // 13 is the code on_search_key checks for, and both Enter keys map to it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) on_search_key(13);
        break;
      }
      default:
        break;
    }
    // QObject's base filter returns false, so no event is consumed and the box still gets its
    // focus, clicks and keys.
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void load_article_page(int page) {
  // kNone means no list has been chosen yet, so there is no query to page.
  if (article_filter.kind == ArticleFilterKind::kNone) {
    append_log("当前状态不可翻页"_gbk);
    return;
  }
  hide_web_frame();
  // Page 0 shows page 1.
  article_page = page == 0 ? 1 : page;
  auto rows = read_page(page_query(article_filter, article_page));
  QTreeWidget& list = main_window->文章列表框;
  // The list keeps the focus it had (paging from its menu) across the refill.
  const bool focused = platform::ui::hide_keeping_focus(list);
  list.clear();
  fill_list(rows);
  list.setVisible(true);
  if (focused) list.setFocus(Qt::OtherFocusReason);
  // Row colours are registered again after each refill.
  colour_rows();
}

void load_articles_filtered(std::int64_t selection) {
  MainWindow& w = *main_window;
  w.迷你首页.setChecked(false);
  w.网页框.set_address({});
  w.网页框.setVisible(false);
  platform::ui::append_text(w.状态框, "\r\n迷你首页已关闭，可点左上角开关重新打开！"_gbk);
  article_page = 1;
  // Lets the hidden web frame and the new status line show before the read.
  QCoreApplication::processEvents();
  auto rows = read_page(page_query(filter_of_selection(selection), 1));
  w.文章列表框.clear();
  fill_list(rows);
  colour_rows();
}

void show_all_articles() {
  article_filter = {ArticleFilterKind::kAll, 0, {}};
  load_article_page();
  set_status("已刷新列表"_gbk);
}

void on_all_articles_button() {
  show_all_articles();
}

void on_favourites_button() {
  article_filter = {ArticleFilterKind::kFavourites, 0, {}};
  load_article_page();
}

void menu_view_stored_articles() {
  QTreeWidgetItem* item = main_window->栏目框.currentItem();
  // Only a rule (an item below a category) has stored articles of its own.
  if (!item || !item->parent()) return;
  article_filter = {ArticleFilterKind::kRule, tree_item_data(item), {}};
  load_article_page();
}

void on_search_key(int key_code) {
  if (key_code != 13) return;
  const QString typed = main_window->搜索框.text();
  std::string search = platform::from_qstring(typed);
  // A character GBK cannot hold came out as "?"; no stored title holds it.
  const bool lost = std::count(search.begin(), search.end(), '?') != typed.count(u'?');
  article_filter = {ArticleFilterKind::kTitleSearch, 0, std::move(search), lost};
  load_article_page();
}

void on_search_focus() {
  set_status("输入关键词，按 Enter键 回车，将显示历史文章中的相关文章，双击可清空"_gbk);
  QLineEdit& box = main_window->搜索框;
  // The prompt text is cleared on focus and put back when the box is left empty.
  if (text_of(box) == "输入关键词，回车搜索"_gbk) set_text(box, "");
}

void on_search_blur() {
  QLineEdit& box = main_window->搜索框;
  if (text_of(box).empty()) set_text(box, "输入关键词，回车搜索"_gbk);
}

void on_search_double_click() {
  set_text(main_window->搜索框, "");
}

void menu_prev_page() {
  if (article_page == 1) {
    set_status("已经是第 1 页！"_gbk);
    return;
  }
  --article_page;
  set_status("已经上翻1页！当前页码："_gbk + std::to_string(article_page));
  load_article_page(article_page);
}

void menu_next_page() {
  // Paging forward has no upper bound; a page past the last reads as an empty list, as the status
  // text says.
  ++article_page;
  load_article_page(article_page);
  set_status("已经下翻1页！当前页码："_gbk + std::to_string(article_page) +
             "，若列表为空，表示当前页码超出可用页数！"_gbk);
}

void on_article_selected() {
  QTreeWidgetItem* row = current_row();
  // An empty title means no row is current or the row has no title; nothing is printed.
  if (cell(row, kColTitle).empty()) return;
  platform::ui::append_text(main_window->状态框,
                            "\r\nNO." + cell(row, kColId) + " [" + cell(row, kColSite) + "] " +
                                cell(row, kColTitle) + "（"_gbk + cell(row, kColLink) +
                                "）----"_gbk + cell(row, kColAdded) + "；状态："_gbk +
                                cell(row, kColFavourite) + "；备注："_gbk + cell(row, kColSpare));
}

void on_article_double_click() {
  QTreeWidgetItem* row = current_row();
  if (!row) return;
  // Only web addresses are handed to the browser; the link came from a watched page.
  std::string link = cell(row, kColLink);
  if (!platform::is_browser_address(link)) return;
  // The main window is held on top while the browser is started, then released after 200 ms of
  // event processing.
  set_main_topmost(true);
  platform::open_in_browser(link);
  platform::delay_with_events(200);
  set_main_topmost(false);
}

void on_article_right_click() {
  QAction& favourite = main_window->window.menu_item("收藏文章");
  QTreeWidgetItem* row = current_row();
  if (!row) {
    favourite.setEnabled(false);
  } else {
    favourite.setEnabled(true);
    // A cell that reads as the number 0 offers adding; any other number offers removing.
    favourite.setText(platform::to_qstring(
        platform::to_int(cell(row, kColFavourite)) == 0 ? "加入到收藏夹"_gbk : "移出收藏夹"_gbk));
  }
  main_window->window.menu("文章菜单").popup(QCursor::pos());
}

void menu_toggle_favourite() {
  QTreeWidgetItem* row = current_row();
  std::string id_text = platform::trim_text(cell(row, kColId));
  std::int64_t id = platform::to_int64(id_text);
  // An empty or non-positive id has no info record to mark.
  if (id_text.empty() || id < 1) {
    set_status("文章不能收藏（仅可收藏入库文章）！"_gbk);
    return;
  }
  // Only the exact text "0" adds; any other state removes.
  const bool add = cell(row, kColFavourite) == "0";
  bool written = false;
  {
    // The block lets the busy lock go before the status box is written.
    DbBusyLock lock(100);
    // Counts as written only when the lock was taken, the update ran and exactly one row changed;
    // an id no longer in info changes none.
    written = lock &&
              main_db.execute("update info set issoucang=? where id=?",
                              {std::int64_t{add ? 1 : 0}, id}) &&
              main_db.changes() == 1;
  }
  if (!written) {
    set_status(add ? "文章收藏失败！数据库暂时无法写入，请稍后再试。"_gbk
                   : "移出收藏夹失败！数据库暂时无法写入，请稍后再试。"_gbk);
    return;
  }
  // The row now shows what is stored, so the menu offers the opposite next time.
  row->setText(kColFavourite, add ? "1" : "0");
  set_status(add ? "文章收藏成功！"_gbk : "已移出收藏夹！ 刷新收藏夹可见效果"_gbk);
}

void bind_article_list() {
  MainWindow& w = *main_window;
  QTreeWidget& list = w.文章列表框;
  list.header()->setSectionsMovable(true);
  list.header()->setSectionsClickable(false);
  list.setSortingEnabled(false);
  list.setAllColumnsShowFocus(true);
  // Cells are drawn on the design's cell colour, the area without rows in a darker grey.
  QPalette palette = list.palette();
  palette.setColor(QPalette::Base, QColor(234, 234, 234));
  palette.setColor(QPalette::Text, Qt::black);
  list.setPalette(palette);
  colour_rows();
  // A right click emits customContextMenuRequested instead of showing a built-in menu;
  // on_article_right_click pops up 文章菜单.
  list.setContextMenuPolicy(Qt::CustomContextMenu);

  // The lambdas drop the signal's item; each handler reads the current item itself.
  QObject::connect(&list, &QTreeWidget::itemClicked, [] { on_article_selected(); });
  QObject::connect(&list, &QTreeWidget::itemDoubleClicked, [] { on_article_double_click(); });
  QObject::connect(&list, &QTreeWidget::customContextMenuRequested,
                   [] { on_article_right_click(); });
  QObject::connect(&w.全部文章按钮, &QPushButton::clicked, on_all_articles_button);
  QObject::connect(&w.收藏按钮, &QPushButton::clicked, on_favourites_button);
  // The search box is the filter's parent, so the filter is deleted with it.
  w.搜索框.installEventFilter(new SearchBoxEvents(&w.搜索框));
  // Connects a menu item, looked up by its name, to a handler.
  auto on = [&w](std::string_view item, void (*handler)()) {
    QObject::connect(&w.window.menu_item(item), &QAction::triggered, handler);
  };
  on("收藏文章", menu_toggle_favourite);
  on("上一页", menu_prev_page);
  on("下一页", menu_next_page);
  on("查看入库文章", menu_view_stored_articles);
}
