// Appends to an edit box from worker threads.
#include "platform/ui/widgets.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <chrono>
#include <string>
#include <thread>

#include "platform/threads.h"

namespace {

TEST(PostAppendText, TextsSentWhileTheWindowThreadIsBusyGoInAsOneEditInOrder) {
  QPlainTextEdit box;
  platform::ui::set_text(box, "start");
  int edits = 0;
  QObject::connect(box.document(), &QTextDocument::contentsChange,
                   [&](int, int, int added) { edits += added > 0; });
  QPointer<QPlainTextEdit> target(&box);
  platform::ThreadHandle worker = platform::start_thread(
      [target](int) {
        for (const char* text : {"\r\none", ", two", "\r\nthree"})
          platform::ui::post_append_text(target, text);
      },
      0);
  // Busy: nothing is processed until the worker is done.
  while (worker.running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Posted texts count as the content before they are in the box.
  EXPECT_EQ(platform::ui::text_of(box), "start\r\none, two\r\nthree");
  platform::delay_with_events(200);
  EXPECT_EQ(platform::ui::text_of(box), "start\r\none, two\r\nthree");
  EXPECT_EQ(edits, 1);

  // A box that is gone by then takes nothing.
  auto* gone = new QPlainTextEdit;
  QPointer<QPlainTextEdit> gone_target(gone);
  worker = platform::start_thread(
      [gone_target](int) { platform::ui::post_append_text(gone_target, "x"); }, 0);
  while (worker.running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  delete gone;
  platform::delay_with_events(200);
}

TEST(PostAppendText, WritesOnTheWindowThreadComeAfterTextsPostedBefore) {
  QPlainTextEdit box;
  QPointer<QPlainTextEdit> target(&box);
  auto post_from_worker = [&](const char* text) {
    platform::ThreadHandle worker = platform::start_thread(
        [target, text](int) { platform::ui::post_append_text(target, text); }, 0);
    while (worker.running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  post_from_worker("a");
  platform::ui::append_text(box, "b");
  EXPECT_EQ(box.toPlainText().toStdString(), "ab");
  post_from_worker("c");
  platform::ui::set_text(box, "x");
  platform::delay_with_events(200);
  EXPECT_EQ(platform::ui::text_of(box), "x");
}

}  // namespace
