// How often TextEvidence tells a file's encoding right, on files of real texts: Chinese in GBK
// and in UTF-8, Japanese and Korean, European names and words, Cyrillic, Greek, and signs
// beside numbers, and sentences of each, in files of 1 to 30 texts. Beside it, what uchardet and
// chardet say of the same files (texts joined by newlines; any answer but GBK or UTF-8 counts as
// wrong). Then how many files were called decisive and how many of those wrong, the highest odds
// of a wrong verdict, and what see() costs a text.
//
// The files come from bench/text_corpus.py, which needs python3-jieba, python3-fake-factory,
// python3-chardet and uchardet; PYTHON names another interpreter than /usr/bin/python3.
//
//   text_evidence_corpus_bench [--seed N] [--files N]
#include <QByteArray>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "platform/text_evidence.h"

namespace {

// Shares of files to be decided right, by class and file size.
double goal(std::string cls, int texts) {
  if (cls.ends_with(" sentences")) cls.resize(cls.size() - std::strlen(" sentences"));
  if (cls == "signs") return texts == 1 ? 0.80 : texts == 2 ? 0.95 : texts == 3 ? 0.98 : 1.0;
  if (texts >= 5) return 1.0;
  if (texts >= 2) return 0.995;
  return cls == "Cyrillic" || cls == "Greek" ? 0.95 : 0.97;
}

struct Tally {
  int files = 0, evidence = 0, uchardet = 0, chardet = 0;
  std::vector<std::string> missed;  // a few files TextEvidence decided wrong
};

}  // namespace

int main(int argc, char** argv) {
  std::string seed = "1", files = "1000";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seed") == 0) seed = argv[i + 1];
    if (std::strcmp(argv[i], "--files") == 0) files = argv[i + 1];
  }
  const char* python = std::getenv("PYTHON");
  const std::string command = std::string(python ? python : "/usr/bin/python3") + " " +
                              TEXT_CORPUS_SCRIPT + " --seed " + seed + " --files " + files;
  FILE* corpus = popen(command.c_str(), "r");
  if (!corpus) return 1;
  std::vector<std::string> order;
  std::map<std::pair<std::string, int>, Tally> tallies;
  std::string line;
  int malformed = 0, decisive = 0, decisive_wrong = 0;
  double wrong_odds = 0;  // the highest odds of a wrong verdict, in bits
  // Files and wrong verdicts by the odds of the verdict: at least 2^(24 k) for k = 0..7.
  std::vector<int> at_odds(8), wrong_at_odds(8);
  long texts_seen = 0;
  std::chrono::steady_clock::duration seeing{};
  for (int c; (c = std::fgetc(corpus)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    const std::vector<std::string> f = platform::split_text(line, "\t");
    line.clear();
    if (f.size() != 6) {
      ++malformed;
      continue;
    }
    platform::TextEvidence evidence;
    std::vector<std::string> texts;
    for (const std::string& hex : platform::split_text(f[5], ","))
      texts.push_back(QByteArray::fromHex(QByteArray::fromStdString(hex)).toStdString());
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& text : texts) evidence.see(text);
    seeing += std::chrono::steady_clock::now() - start;
    texts_seen += static_cast<long>(texts.size());
    const auto verdict = evidence.verdict();
    const std::string said = verdict ? platform::text_encoding_name(*verdict) : "none";
    const double bits = std::log2(evidence.odds());
    if (said != f[2]) wrong_odds = std::max(wrong_odds, bits);
    for (size_t k = 0; k < at_odds.size() && bits >= 24.0 * static_cast<double>(k); ++k) {
      ++at_odds[k];
      wrong_at_odds[k] += said != f[2];
    }
    if (evidence.decisive()) {
      ++decisive;
      decisive_wrong += said != f[2];
    }
    if (tallies.count({f[0], std::stoi(f[1])}) == 0) order.push_back(f[0] + "\t" + f[1]);
    Tally& t = tallies[{f[0], std::stoi(f[1])}];
    ++t.files;
    t.evidence += said == f[2];
    t.uchardet += f[3] == f[2];
    t.chardet += f[4] == f[2];
    if (said != f[2] && t.missed.size() < 8) {
      std::string shown;
      for (const std::string& text : texts)
        shown +=
            (shown.empty() ? "" : " | ") + (f[2] == "GBK" ? platform::gbk_to_utf8(text) : text);
      t.missed.push_back(shown);
    }
  }
  if (pclose(corpus) != 0 || malformed > 0 || order.empty()) {
    std::fprintf(stderr, "%s failed, or gave %d lines of another form and %zu classes\n",
                 command.c_str(), malformed, order.size());
    return 1;
  }
  std::printf("%-26s %5s %6s %8s %7s %9s %8s\n", "class", "texts", "files", "evidence", "goal",
              "uchardet", "chardet");
  bool met = true;
  for (const std::string& key : order) {
    const std::vector<std::string> k = platform::split_text(key, "\t");
    const int size = std::stoi(k[1]);
    const Tally& t = tallies[{k[0], size}];
    const auto share = [&](int n) { return 100.0 * n / t.files; };
    const double g = goal(k[0], size);
    const bool ok = t.evidence >= g * t.files - 1e-9;
    met &= ok;
    std::printf("%-26s %5d %6d %7.1f%% %6.1f%% %8.1f%% %7.1f%%%s\n", k[0].c_str(), size, t.files,
                share(t.evidence), 100 * g, share(t.uchardet), share(t.chardet),
                ok ? "" : "  below the goal");
  }
  std::printf("decisive: %d files, %d of them wrong; highest odds of a wrong verdict 2^%.1f\n",
              decisive, decisive_wrong, wrong_odds);
  for (size_t k = 0; k < at_odds.size(); ++k)
    std::printf("odds of at least 2^%zu: %d files, %d wrong\n", 24 * k, at_odds[k],
                wrong_at_odds[k]);
  std::printf("see(): %.0f ns a text\n",
              std::chrono::duration<double, std::nano>(seeing).count() / texts_seen);
  if (std::getenv("MISSED")) {
    for (const std::string& key : order) {
      const std::vector<std::string> k = platform::split_text(key, "\t");
      for (const std::string& m : tallies[{k[0], std::stoi(k[1])}].missed)
        std::printf("missed %s/%s: %s\n", k[0].c_str(), k[1].c_str(), m.c_str());
    }
  }
  return met ? 0 : 2;
}
