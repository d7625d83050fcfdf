// What an edit box hands on, and appends to it from worker threads.
#include "platform/ui/widgets.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/threads.h"

namespace {

// The box hands on what its document holds, each of its line breaks as "\r\n" (Shift+Enter
// types a line separator). The GBK program's text has no no-break space: one pasted from a web
// page goes as the space it looks like, as vorlan's boxes always gave it.
TEST(EditBox, HandsOnWhatItShows) {
  QPlainTextEdit box;
  platform::ui::set_text(box, "a\r\nb");
  box.moveCursor(QTextCursor::End);
  box.insertPlainText(QString::fromUtf8("\u00A0c"));
  QKeyEvent shift_enter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
  QCoreApplication::sendEvent(&box, &shift_enter);
  box.insertPlainText("d");
  EXPECT_EQ(box.document()->toRawText(), QString::fromUtf8("a\u2029b\u00A0c\u2028d"));
  EXPECT_EQ(platform::ui::shown_text(box), QString::fromUtf8("a\nb\u00A0c\nd"));
  EXPECT_EQ(platform::ui::text_of(box), "a\r\nb c\r\nd");
}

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

// Steps a worker takes while the window thread is busy: "+text" posts an append, "=text" a
// write.
struct PostedSteps {
  std::vector<std::string> steps;
  std::string busy_view;  // what the window thread sees before it gets to them
  std::string result;
};

TEST(PostSetText, ReplacesExactlyWhatWasPostedBeforeIt) {
  const PostedSteps cases[] = {
      {{"+a", "=", "+b", "+c"}, "starta", "bc"},
      {{"=x", "+b"}, "start", "xb"},
      {{"+a", "=x", "+b", "=y", "+c", "+d"}, "starta", "ycd"},
      {{"+a", "=", "=", "+b"}, "starta", "b"},
      {{"+a", "+b", "="}, "startab", ""},
  };
  for (const PostedSteps& c : cases) {
    QPlainTextEdit box;
    platform::ui::set_text(box, "start");
    QPointer<QPlainTextEdit> target(&box);
    platform::ThreadHandle worker = platform::start_thread(
        [&](int) {
          for (const std::string& step : c.steps) {
            if (step[0] == '+')
              platform::ui::post_append_text(target, step.substr(1));
            else
              platform::ui::post_set_text(target, step.substr(1));
          }
        },
        0);
    while (worker.running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(platform::ui::text_of(box), c.busy_view) << c.result;
    platform::delay_with_events(200);
    EXPECT_EQ(platform::ui::text_of(box), c.result);
    EXPECT_EQ(box.toPlainText().toStdString(), c.result);
  }
}

TEST(PostSetText, WindowThreadAppendsKeepTheirPlaceAroundAPostedWrite) {
  QPlainTextEdit box;
  QPointer<QPlainTextEdit> target(&box);
  platform::ThreadHandle worker = platform::start_thread(
      [target](int) {
        platform::ui::post_append_text(target, "a");
        platform::ui::post_set_text(target, "x");
        platform::ui::post_append_text(target, "b");
      },
      0);
  while (worker.running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Written before the window thread got to the posted write: replaced by it.
  platform::ui::append_text(box, "u");
  EXPECT_EQ(platform::ui::text_of(box), "au");
  platform::delay_with_events(0);
  platform::ui::append_text(box, "v");
  EXPECT_EQ(platform::ui::text_of(box), "xbv");
  platform::delay_with_events(200);
  EXPECT_EQ(platform::ui::text_of(box), "xbv");

  // A box gone before its posted write takes nothing.
  auto* gone = new QPlainTextEdit;
  QPointer<QPlainTextEdit> gone_target(gone);
  worker = platform::start_thread(
      [gone_target](int) {
        platform::ui::post_set_text(gone_target, "x");
        platform::ui::post_append_text(gone_target, "y");
      },
      0);
  while (worker.running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  delete gone;
  platform::delay_with_events(200);
}

}  // namespace
