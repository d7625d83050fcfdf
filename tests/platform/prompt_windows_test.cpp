#include "platform/ui/prompt_windows.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include "platform/prompt.h"
#include "platform/text.h"

using namespace platform;

// The dialogs as the programs install them.
class PromptWindows : public testing::Test {
 protected:
  PromptWindows() { ui::install_prompt_windows(); }
  ~PromptWindows() override { set_prompt_display({}); }
};

TEST_F(PromptWindows, RealBoxesCaptionTheirButtonsInChinese) {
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

TEST_F(PromptWindows, ABoxOpensOverTheWindowItIsGiven) {
  QWidget window;
  window.show();
  QWidget* parent = nullptr;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    parent = box->parentWidget();
    box->accept();
  });
  ui::message_box("消息"_gbk, {}, 0, &window);
  EXPECT_EQ(parent, &window);
}
