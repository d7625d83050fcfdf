#include "monitor/new_article_alert.h"

#include "monitor/article_list.h"
#include "monitor/icons.h"
#include "monitor/main_window.h"
#include "platform/text.h"

std::atomic<int> alert_pending{0};

void acknowledge_new_article_alert() {
  alert_pending = 0;
  main_window->tray.set(normal_icon(), "沃兰监控"_gbk);
  show_all_articles();
}
