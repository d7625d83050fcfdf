#include "platform/text_evidence.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/text.h"

using namespace platform;

namespace {

// Common two-character words whose GBK bytes are valid UTF-8 too (two-byte sequences only).
std::vector<std::string> gbk_words_that_read_as_utf8() {
  std::istringstream words(
      "什么 一些 同时 学院 职业 之一 系统 一直 目前 学校 农业 专业 突然 统一 水平 学习 全省 "
      "实施 只要 一位 委员 同志 之前 知识 小时 状态 某些 平原 医院 一片 一只 图片 食品 职权 "
      "确实 小说 一时 唯一 同学 录取 失去 院校 投票 抓住 停止 一支 模式 志愿 一页 微笑 战士 "
      "平台 证券 平时 医学 原始 医药 太太 同一 小学 微微 远远 通知 一路 药品 潜艇 摇头 校园 "
      "准确 学位 指示 透露 症状 影片 职位 乾隆 战胜 目录 思维 展示 沙漠 效应 爷爷 一群 职司 "
      "支援 学说 血液 石头 为止 却说 一头 省直 抬头 省委 水系 一双 纽约 丧失 统帅 一一 一夜 "
      "丫头 院士 思路 煤炭 证实 要说 石英 鲁迅 前去 山水 转头 通讯 女士 硕士 围墙 一小 偶然 "
      "寻思 太原 偏偏 失业 前途 欧元 印刷 营业 盈盈 住宅 一丝 水陆 一篇 十一 太平 小小 学士 "
      "谢谢 谁知 一枚 状元 芯片 一同 撰写 恰恰 实习 取胜 学员 叹息 沙滩 惟一 山麓 眉头 叩头 "
      "要么 施展 一匹 全然 双目 元帅 应聘 雪山 双拥 拳头 偷偷 盲目 遥远 协同 一拳 强盛 一品 "
      "史学 实业 一圈 选票 前夕 泰山 山头 一味 转为 山寨 私营 头目 木头 薪水 默默 水位 鸦片 "
      "双喜 直辖 沙僧 谈谈 茫然 品位 山路 师徒 圣旨 水源 实战 山石 头痛");
  std::vector<std::string> gbk;
  for (std::string word; words >> word;) gbk.push_back(utf8_to_gbk(word));
  return gbk;
}

std::string name(std::optional<TextEncoding> verdict) {
  return verdict ? text_encoding_name(*verdict) : "none";
}

std::vector<std::string> with(std::vector<std::string> texts, const std::string& one_more) {
  texts.push_back(one_more);
  return texts;
}

}  // namespace

// Each text is weighed by the characters its two readings give and how they sit: two-byte UTF-8
// sequences read as GBK characters too, and many GBK words are valid UTF-8. The file's verdict
// is the sum of its texts' votes, none of which outweighs many others.
TEST(TextEvidence, WeighsBothReadings) {
  const std::string thanks = "谢谢"_gbk, chinese = "中文"_gbk;
  const std::vector<std::string> words = gbk_words_that_read_as_utf8();
  ASSERT_EQ(words.size(), 200u);
  for (const std::string& word : words) ASSERT_TRUE(is_valid_utf8(word)) << gbk_to_utf8(word);
  constexpr auto kGbk = TextEncoding::kGbk;
  constexpr auto kUtf8 = TextEncoding::kUtf8;
  std::vector<std::string> halves(10, "中文");
  halves.insert(halves.end(), 10, chinese);
  const std::vector<std::string> floors = {"3楼"_gbk, "12楼"_gbk, "A楼"_gbk, "B1楼"_gbk, "5楼"_gbk};
  const std::vector<std::string> sentences = {"Si è verificato un problema",
                                              "La password è bloccata", "O carro é novo"};
  struct Case {
    std::vector<std::string> texts;
    std::optional<TextEncoding> verdict;
    bool decisive;
  } cases[] = {
      {{}, std::nullopt, false},
      {{"abc", ""}, std::nullopt, false},
      // GBK words that are valid UTF-8 too: common characters against odd letters.
      {{thanks}, kGbk, false},      // D0BB D0BB: лл
      {{"知识"_gbk}, kGbk, false},  // D6AA CAB6: a Hebrew accent and a modifier letter
      {{"职业"_gbk}, kGbk, false},  // D6B0 D2B5
      {{"新闻"_gbk, thanks, "中国"_gbk}, kGbk, true},
      {words, kGbk, true},
      // One traditional word (D391 D593: ӑՓ) among common words.
      {with(words, "討論"_gbk), kGbk, true},
      {{thanks, "訊號"_gbk, "視訊"_gbk, "貨車"_gbk, "記號"_gbk, "談話"_gbk, "還原"_gbk, "負責"_gbk,
        "訂購"_gbk, "車站"_gbk, "邏輯"_gbk},
       kGbk,
       true},  // traditional words: each reads in UTF-8 as letters of mixed scripts
      // Latin letters within words, signs beside digits, Greek and Cyrillic words.
      {{"café", "José", "25°C", "©2024"}, kUtf8, true},
      {{"caf\xC3\xA9"}, kUtf8, false},
      {{"naïve"}, kUtf8, false},
      {{"Zoë"}, kUtf8, false},
      {{"Renée"}, kUtf8, false},
      {{"банка"}, kUtf8, false},
      {{"αβγ"}, kUtf8, false},
      {{"25°C"}, kUtf8, false},
      // A fraction in a sentence reads as one; alone before a word, ½ cup reads as 陆 cup as well
      // as the text the model learnt knows, and such a file is doubtful: its user is asked.
      {{"Add ½ cup of sugar", "2 ½ cups"}, kUtf8, false},
      {{"½ cup"}, kGbk, false},
      {{"¾ tsp", "x²"}, kUtf8, false},
      {{"\xD0\x96"}, kUtf8, false},         // Ж: beyond GB2312 as GBK
      {{"\xC2\x85\xD0\x96"}, kGbk, false},  // a C1 control in UTF-8
      // Three-byte sequences, and texts that are no UTF-8.
      {{"中文"}, kUtf8, false},
      {{thanks, "\xF0\x9F\x98\x80"}, kUtf8, false},
      {{chinese}, kGbk, false},
      {{"中文", chinese, "中文"}, kUtf8, false},  // mixed: the more numerous stand
      {{"中文", chinese, chinese}, kGbk, false},
      {{"中文", chinese}, kGbk, false},  // a tie leans to GBK
      {{"中文", "中文", "中文", "中文", "中文", "中文", "中文", "中文", "中文", "中文", chinese},
       kUtf8,
       true},                 // a stray GBK text in a UTF-8 file
      {halves, kGbk, false},  // ten clear texts each way: doubtful, however many
      // Floor numbers: 楼 is C2A5, which reads as ¥ after a digit or a letter.
      {{"3楼"_gbk}, kGbk, false},
      {{"12楼"_gbk}, kGbk, false},
      {{"A楼"_gbk}, kGbk, false},
      {{"B1楼"_gbk}, kGbk, false},
      {floors, kGbk, false},
      // Sentences whose only accented letter is a word of its own: è reads as 猫, é as 茅.
      {{"Si è verificato un problema"}, kUtf8, false},
      {{"La password è bloccata"}, kUtf8, false},
      {{"O carro é novo"}, kUtf8, false},
      {sentences, kUtf8, true},
  };
  for (const Case& c : cases) {
    TextEvidence evidence;
    for (const std::string& text : c.texts) evidence.see(text);
    const std::string what = c.texts.size() > 20 ? gbk_to_utf8(c.texts.back()) + " among many"
                                                 : ::testing::PrintToString(c.texts);
    EXPECT_EQ(name(evidence.verdict()), name(c.verdict)) << what;
    EXPECT_EQ(evidence.decisive(), c.decisive) << what;
  }
}

// A few clear texts are enough: the verdict is decisive once the votes lean further than any file
// of real texts was seen to lean the wrong way, with room to spare, and a file of texts in both
// encodings still leans too little.
TEST(TextEvidence, DecisiveOnFewClearTexts) {
  // Rule names of vorlan.sdb: none of them is UTF-8 at all.
  const std::vector<std::string> rule_names = {"新浪新闻"_gbk, "体育频道"_gbk, "科技资讯"_gbk};
  const std::vector<std::string> utf8_sentences = {"文件已成功保存到指定的位置。",
                                                   "无法连接到服务器，请稍后再试。",
                                                   "请输入新的密码以继续操作。"};
  const std::vector<std::string> gbk_sentences = {"正在下载更新，请不要关闭程序。"_gbk,
                                                  "这个文件夹里没有可以打开的文件。"_gbk,
                                                  "您确定要删除所选的项目吗？"_gbk};
  std::vector<std::string> both = utf8_sentences;
  both.insert(both.end(), gbk_sentences.begin(), gbk_sentences.end());
  struct Case {
    std::vector<std::string> texts;
    TextEncoding verdict;
    bool decisive;
  } cases[] = {
      {rule_names, TextEncoding::kGbk, true},
      {utf8_sentences, TextEncoding::kUtf8, true},
      {gbk_sentences, TextEncoding::kGbk, true},
      {both, TextEncoding::kGbk, false},
      {{utf8_sentences[0]}, TextEncoding::kUtf8, false},
  };
  for (const Case& c : cases) {
    TextEvidence evidence;
    for (const std::string& text : c.texts) evidence.see(text);
    EXPECT_EQ(name(evidence.verdict()), name(c.verdict)) << ::testing::PrintToString(c.texts);
    EXPECT_EQ(evidence.decisive(), c.decisive) << ::testing::PrintToString(c.texts);
  }
}
