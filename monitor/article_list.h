// The article list 文章列表框: stored articles of table `info`, 100 a page, newest first; the
// choice of what it shows (all, favourites, one rule, a title search), paging, the search box,
// the favourite toggle and the list's menu 文章菜单.
#pragma once

#include <cstdint>
#include <string>

// What the list pages through. kNone (at start and after an immediate fetch, whose rows are not
// stored) refuses paging.
enum class ArticleFilterKind { kNone, kAll, kFavourites, kRule, kTitleSearch };

struct ArticleFilter {
  ArticleFilterKind kind = ArticleFilterKind::kNone;
  std::int64_t rule_id = 0;  // kRule
  std::string search;        // kTitleSearch: the text a title contains ("%" and "_" are wildcards)
  bool search_lost = false;  // kTitleSearch: the text typed held a character GBK cannot hold
};

extern ArticleFilter article_filter;
// The page shown, 1-based; 0 until the first page load.
extern int article_page;

// Rows per page.
inline constexpr int kArticlesPerPage = 100;

// Loads that page (0: page 1) of article_filter into the list and hides the web frame.
void load_article_page(int page = 0);
// Shows page 1 of a selection (0 all, -999 the favourites, else a rule id) without changing
// article_filter.
void load_articles_filtered(std::int64_t selection);
// All articles, page 1; the status box then says "已刷新列表".
void show_all_articles();

void on_all_articles_button();
void on_favourites_button();
// 栏目菜单 "查看入库文章": the articles of the selected rule.
void menu_view_stored_articles();
void menu_prev_page();
void menu_next_page();
// Key code 13 (Enter) searches the titles for the search box's text.
void on_search_key(int key_code);
void on_search_focus();
void on_search_blur();
void on_search_double_click();
void on_article_selected();
void on_article_double_click();
void on_article_right_click();
// 文章菜单 "收藏文章" and Ctrl+D.
void menu_toggle_favourite();

// The list's look and the events of the list, its buttons, the search box and 文章菜单; called
// once when the main window is built.
void bind_article_list();
