/*
 * Drives the platform prompt calls through ScriptedPrompts, which answers them in the order given
 * and records each prompt it sees. Without a responder the calls return fixed defaults instead.
 */
#include "platform/prompt.h"

#include <gtest/gtest.h>

#include "platform/text.h"

using namespace platform;

TEST(Prompt, ScriptedResponderRecordsAndAnswers) {
  ScriptedPrompts prompts;
  // Answers are taken in order, one per prompt, whatever kind of prompt asks.
  prompts.answer({kAnswerNo, std::nullopt});
  prompts.answer({kAnswerOk, "typed"});
  EXPECT_EQ(message_box("问题"_gbk, "标题"_gbk, kIconQuestion | kButtonsYesNo), kAnswerNo);
  EXPECT_EQ(input_box(""), "typed");
  // The script is used up, so this box gets no text, yet it is still recorded as the third prompt.
  EXPECT_EQ(input_box("x"), std::nullopt);
  auto seen = prompts.seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].text, "问题"_gbk);
  EXPECT_EQ(seen[0].flags, kIconQuestion | kButtonsYesNo);
  // An input box given no title is shown with this default one.
  EXPECT_EQ(seen[1].title, "请输入："_gbk);
  EXPECT_EQ(seen[2].title, "请输入："_gbk);
  EXPECT_EQ(seen[2].text, "x");
}

// A choice box is answered by a button's caption; one the box does not have, or none, cancels.
TEST(Prompt, AChoiceIsAnsweredByTheCaptionOfAButton) {
  const std::vector<std::string> buttons{"GBK", "UTF-8", "取消"_gbk};
  struct Case {
    std::optional<std::string> reply;
    std::optional<size_t> chosen;
  } cases[] = {{"GBK", 0},
               {"UTF-8", 1},
               {"取消"_gbk, std::nullopt},
               {"是"_gbk, std::nullopt},
               {std::nullopt, std::nullopt}};
  for (const Case& c : cases) {
    ScriptedPrompts prompts;
    prompts.answer({kAnswerOk, c.reply});
    // The reply is matched against the captions. The last caption, 取消, still gives nullopt, as
    // does a reply that names no button or no reply at all.
    EXPECT_EQ(choice_box("哪一种？"_gbk, "编码"_gbk, kIconQuestion, buttons), c.chosen);
    ASSERT_EQ(prompts.seen().size(), 1u);
    const Prompt seen = prompts.seen()[0];
    EXPECT_EQ(seen.kind, PromptKind::Choice);
    EXPECT_EQ(seen.text, "哪一种？"_gbk);
    EXPECT_EQ(seen.flags, kIconQuestion);
    EXPECT_EQ(seen.buttons, buttons);
  }
}

TEST(Prompt, BrowserOpensOnlyWebAddresses) {
  ScriptedPrompts prompts;
  for (const char* bad : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://x/", "http://"})
    EXPECT_FALSE(open_in_browser(bad)) << bad;
  EXPECT_TRUE(open_in_browser("https://example.org/a?b=1"));
  EXPECT_TRUE(open_in_browser("HTTP://example.org/"));
  // Only the two accepted addresses reach the responder, so a refused one is never shown. The
  // scheme matches regardless of case.
  ASSERT_EQ(prompts.seen().size(), 2u);
  EXPECT_EQ(prompts.seen()[0].kind, PromptKind::Browser);
}

TEST(Prompt, WithoutDisplayNobodyAnswersAndNothingOpens) {
  // With no ScriptedPrompts alive, a yes/no box still answers Ok, and the input box ignores its
  // initial text.
  EXPECT_EQ(message_box("问题"_gbk, {}, kIconQuestion | kButtonsYesNo), kAnswerOk);
  EXPECT_EQ(input_box("x", {}, "initial"), std::nullopt);
  EXPECT_EQ(open_file_dialog({}, {}), std::nullopt);
  EXPECT_FALSE(open_in_browser("https://example.org/"));
}
