/*
 * Builds the new-articles popup the first time it is needed, connects its window events and
 * countdown timer, and places it above the taskbar on each show. show_new_articles_popup points
 * the web view at the page, then either shows the window or, if it is already visible, reruns
 * on_popup_shown so the position, caption and countdown start over. The timer calls
 * popup_countdown_tick once a second; the tick rewrites the caption and hides the window at zero.
 * A user's close becomes a hide plus the handler given to set_popup_closed_handler, so the object
 * lives until unload_popup_window.
 */
#include "monitor/new_articles_popup.h"

#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <memory>
#include <utility>

#include "monitor/main_window.h"
#include "monitor/new_articles_popup_design.h"
#include "monitor/settings.h"
#include "monitor/status_log.h"
#include "platform/prompt.h"
#include "platform/text.h"

using platform::ui::HtmlViewer;

// Null until load_popup runs; unload_popup_window sets it back to null.
NewArticlesPopup* new_articles_popup = nullptr;

namespace {

constexpr int kCountdownSeconds = 20;
// While true, each show stops the timer instead of starting it, so the countdown only moves
// through explicit popup_countdown_tick calls.
bool countdown_manual = false;
std::function<void()> closed_by_user;

void set_caption(const std::string& gbk) {
  new_articles_popup->window.setWindowTitle(platform::to_qstring(gbk));
}

// Every link of the page asks for a new window: a navigation that starts from a click on a
// link (the status text then names the target) becomes the browser's, and the view stays.
bool on_popup_before_navigate() {
  const HtmlViewer& view = new_articles_popup->超文本浏览框1;
  // With no status text, or one that differs from the view's address, the view navigates as usual.
  // Otherwise the browser opens the link and false cancels the navigation.
  if (view.status_text().empty() || view.status_text() != view.address()) return true;
  on_popup_link_open();
  return false;
}

void load_popup() {
  // Each call makes a new object, so every caller first checks that new_articles_popup is null.
  new_articles_popup = new NewArticlesPopup();
  NewArticlesPopup& p = *new_articles_popup;
  p.window.on_shown = on_popup_shown;
  p.window.on_close_query = on_popup_close_query;
  p.window.on_hidden = on_popup_hidden;
  p.超文本浏览框1.before_navigate = on_popup_before_navigate;
  QObject::connect(&p.countdown, &QTimer::timeout, popup_countdown_tick);
}

}  // namespace

NewArticlesPopup::NewArticlesPopup()
    : window(new_articles_popup_design), 超文本浏览框1(window.unit<HtmlViewer>("超文本浏览框1")) {
  window.setWindowFlag(Qt::WindowStaysOnTopHint);
  // Each item of the page is one line that hides what does not fit the window's width.
  超文本浏览框1.setLineWrapMode(QTextEdit::NoWrap);
  超文本浏览框1.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  countdown.setInterval(1000);
  // The same loading page that on_popup_hidden puts back, so a hidden popup never holds an old
  // list.
  超文本浏览框1.set_address("about:载入中.."_gbk);
}

void preload_popup_window() {
  if (alert_popup_on == 1 && !new_articles_popup) load_popup();
}

void unload_popup_window() {
  // The global is nulled and the callbacks cleared before the popup is deleted at the end of this
  // scope, so events raised while the window is torn down reach no handler.
  std::unique_ptr<NewArticlesPopup> popup(std::exchange(new_articles_popup, nullptr));
  if (!popup) return;
  popup->window.on_shown = nullptr;
  popup->window.on_hidden = nullptr;
  popup->window.on_close_query = nullptr;
}

void show_new_articles_popup(const std::string& page_address) {
  if (!new_articles_popup) load_popup();
  NewArticlesPopup& p = *new_articles_popup;
  p.超文本浏览框1.set_address(page_address);
  // An already visible window gets no new show event, so on_popup_shown is called directly to move
  // it and restart its countdown.
  if (p.window.isVisible())
    on_popup_shown();
  else
    p.window.show();
}

int taskbar_distance(const QRect& screen, const QRect& available) {
  const int screen_bottom = screen.y() + screen.height();
  const int available_bottom = available.y() + available.height();
  // Example: a 1920x1080 screen with 1920x1040 available at the top left gives 40. If the panel
  // sits at the left (available 40,0 1880x1080), the bottoms match but the rectangles differ, so
  // the result is 1080.
  if (available_bottom < screen_bottom) return screen_bottom - available_bottom;
  return available == screen ? 0 : screen.height();
}

QPoint popup_position(const QRect& screen, const QRect& available, const QSize& window) {
  const int right = screen.x() + screen.width();
  const int bottom = screen.y() + screen.height();
  const int d = taskbar_distance(screen, available);
  // A taskbar that is not along the bottom (or a very tall one): the bottom edge, clear of a
  // taskbar at the right.
  if (d > 200) return {right - window.width() - 62, bottom - window.height()};
  // Example: d 40 on 1920x1080 with a 280x300 window gives (1640, 740).
  return {right - window.width(), bottom - window.height() - d};
}

void on_popup_shown() {
  NewArticlesPopup& p = *new_articles_popup;
  set_caption("最新文章列表  "_gbk + format_date_time(std::nullopt, 1, 3));
  // Falls back to the primary screen; with neither, the window keeps its place.
  QScreen* screen = p.window.screen() ? p.window.screen() : QGuiApplication::primaryScreen();
  if (screen)
    p.window.move(popup_position(screen->geometry(), screen->availableGeometry(),
                                 p.window.frameGeometry().size()));
  // One countdown per popup: a new show starts it again.
  p.seconds_left = kCountdownSeconds;
  if (countdown_manual)
    p.countdown.stop();
  else
    p.countdown.start();
}

void popup_countdown_tick() {
  NewArticlesPopup* p = new_articles_popup;
  // Ticks after the count ends or after unloading do nothing.
  if (!p || p->seconds_left <= 0) return;
  --p->seconds_left;
  set_caption("最新文章列表　　　"_gbk + std::to_string(p->seconds_left) + " 秒后关闭"_gbk);
  // Twenty ticks after a show the window hides itself, which also resets the page through
  // on_popup_hidden.
  if (p->seconds_left == 0) {
    p->countdown.stop();
    p->window.hide();
  }
}

void set_popup_countdown_manual(bool manual) {
  countdown_manual = manual;
  // Switching back to false does not restart a stopped timer; the next show does.
  if (manual && new_articles_popup) new_articles_popup->countdown.stop();
}

void set_popup_closed_handler(std::function<void()> handler) {
  closed_by_user = std::move(handler);
}

bool on_popup_close_query() {
  NewArticlesPopup& p = *new_articles_popup;
  // Zeroing seconds_left makes a tick already queued do nothing, and returning false refuses the
  // close, so the window survives to be shown again.
  p.window.hide();
  p.countdown.stop();
  p.seconds_left = 0;
  if (main_window && closed_by_user) closed_by_user();
  return false;
}

void on_popup_hidden() {
  // Checked because the window can hide while unload_popup_window has already cleared the pointer.
  if (new_articles_popup) new_articles_popup->超文本浏览框1.set_address("about:载入中.."_gbk);
}

void on_popup_link_open() {
  // The status text names the hovered link that on_popup_before_navigate diverted.
  platform::open_in_browser(new_articles_popup->超文本浏览框1.status_text());
}
