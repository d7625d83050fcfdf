#include "platform/prompt.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/text.h"

using namespace platform;

TEST(Prompt, ScriptedResponderRecordsAndAnswers) {
  ScriptedPrompts prompts;
  prompts.answer({kAnswerNo, std::nullopt});
  prompts.answer({kAnswerOk, "typed"});
  EXPECT_EQ(message_box("问题"_gbk, "标题"_gbk, kIconQuestion | kButtonsYesNo), kAnswerNo);
  EXPECT_EQ(input_box(""), "typed");
  EXPECT_EQ(input_box("x"), std::nullopt);
  auto seen = prompts.seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].text, "问题"_gbk);
  EXPECT_EQ(seen[0].flags, kIconQuestion | kButtonsYesNo);
  EXPECT_EQ(seen[1].text, "请输入："_gbk);
}

TEST(Prompt, BrowserOpensOnlyWebAddresses) {
  ScriptedPrompts prompts;
  for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://x/", "http://"})
    EXPECT_FALSE(open_in_browser(bad)) << bad;
  EXPECT_TRUE(open_in_browser("https://example.org/a?b=1"));
  EXPECT_TRUE(open_in_browser("HTTP://example.org/"));
  ASSERT_EQ(prompts.seen().size(), 2u);
  EXPECT_EQ(prompts.seen()[0].kind, PromptKind::Browser);
}

TEST(Prompt, RealBoxesCaptionTheirButtonsInChinese) {
  struct Case {
    int flags;
    QStringList captions;
    QString press;
    int answer;
  } cases[] = {
      {kButtonsOk, {"确定"}, "确定", kAnswerOk},
      {kButtonsOkCancel, {"确定", "取消"}, "取消", kAnswerCancel},
      {kIconQuestion | kButtonsYesNoCancel, {"是", "否", "取消"}, "是", kAnswerYes},
      {kButtonsYesNo, {"是", "否"}, "否", kAnswerNo},
  };
  for (const Case& c : cases) {
    QStringList seen;
    // The box is modal: it is read and answered from the event loop it runs.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* button : box->buttons()) {
        seen << button->text();
        if (button->text() == c.press) QTimer::singleShot(0, button, &QAbstractButton::click);
      }
    });
    EXPECT_EQ(message_box("问题"_gbk, "", c.flags), c.answer) << c.flags;
    seen.sort();
    QStringList expected = c.captions;
    expected.sort();
    EXPECT_EQ(seen, expected) << c.flags;
  }
}
