// How often TextEvidence tells a file's encoding right, on files of real texts: Chinese in GBK
// and in UTF-8, Japanese and Korean, European names and words, Cyrillic, Greek, and signs
// beside numbers, and sentences of each, in files of 1 to 30 texts. Beside it, what uchardet and
// chardet say of the same files (texts joined by newlines; any answer but GBK or UTF-8 counts as
// wrong). Then how many files were called decisive and how many of those wrong, by class and
// size and in all, how far a wrong verdict leaned on each seed, and what see() costs a text.
// The right share that meets the goal is that of the worst seed.
//
// The files come from bench/text_corpus.py, which needs python3-jieba, python3-fake-factory,
// python3-chardet and uchardet; PYTHON names another interpreter than /usr/bin/python3. The
// margin and the cap are chosen on the split "tune"; "report" (seeds 1 to 8) tells how they do.
//
//   text_evidence_corpus_bench [--split tune|report] [--seeds N|N-M] [--files N]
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
  int files = 0, evidence = 0, uchardet = 0, chardet = 0, decisive = 0, decisive_wrong = 0;
  std::map<int, std::pair<int, int>> by_seed;  // files and right verdicts, for the worst seed
  std::vector<std::string> missed;             // a few files TextEvidence decided wrong
};

// "4" or "1-8".
std::vector<int> seeds_of(const std::string& range) {
  const size_t dash = range.find('-');
  const int first = std::stoi(range.substr(0, dash));
  const int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
  std::vector<int> seeds;
  for (int seed = first; seed <= last; ++seed) seeds.push_back(seed);
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  std::string seeds = "1-8", files = "1000", split = "report";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--seeds") == 0) seeds = argv[i + 1];
    if (std::strcmp(argv[i], "--files") == 0) files = argv[i + 1];
    if (std::strcmp(argv[i], "--split") == 0) split = argv[i + 1];
  }
  const char* python = std::getenv("PYTHON");
  std::vector<std::string> order;
  std::map<std::pair<std::string, int>, Tally> tallies;
  int decisive = 0, decisive_wrong = 0;
  // The furthest a wrong verdict leaned, in bits, on each seed: a decisive margin must pass all.
  std::map<int, double> wrong_lean;
  // Files and wrong verdicts by the odds of the verdict: at least 2^(24 k) for k = 0..7.
  std::vector<int> at_odds(8), wrong_at_odds(8);
  long texts_seen = 0;
  std::chrono::steady_clock::duration seeing{};
  for (const int seed : seeds_of(seeds)) {
    const std::string command = std::string(python ? python : "/usr/bin/python3") + " " +
                                TEXT_CORPUS_SCRIPT + " --split " + split + " --seed " +
                                std::to_string(seed) + " --files " + files;
    FILE* corpus = popen(command.c_str(), "r");
    if (!corpus) return 1;
    std::string line;
    int malformed = 0, lines = 0;
    wrong_lean[seed] = 0;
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
      ++lines;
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
      const bool right = said == f[2];
      const double bits = std::log2(evidence.odds());
      if (!right) wrong_lean[seed] = std::max(wrong_lean[seed], bits);
      for (size_t k = 0; k < at_odds.size() && bits >= 24.0 * static_cast<double>(k); ++k) {
        ++at_odds[k];
        wrong_at_odds[k] += !right;
      }
      if (tallies.count({f[0], std::stoi(f[1])}) == 0) order.push_back(f[0] + "\t" + f[1]);
      Tally& t = tallies[{f[0], std::stoi(f[1])}];
      ++t.files;
      t.evidence += right;
      t.uchardet += f[3] == f[2];
      t.chardet += f[4] == f[2];
      ++t.by_seed[seed].first;
      t.by_seed[seed].second += right;
      if (evidence.decisive()) {
        ++decisive;
        decisive_wrong += !right;
        ++t.decisive;
        t.decisive_wrong += !right;
      }
      if (!right && t.missed.size() < 8) {
        std::string shown;
        for (const std::string& text : texts)
          shown +=
              (shown.empty() ? "" : " | ") + (f[2] == "GBK" ? platform::gbk_to_utf8(text) : text);
        t.missed.push_back("seed " + std::to_string(seed) + ": " + shown);
      }
    }
    if (pclose(corpus) != 0 || malformed > 0 || lines == 0) {
      std::fprintf(stderr, "%s failed, or gave %d lines of another form and %d files\n",
                   command.c_str(), malformed, lines);
      return 1;
    }
  }
  std::printf("split %s, seeds %s\n\n", split.c_str(), seeds.c_str());
  std::printf(
      "| class | texts | files | right | worst seed | goal | decisive | decisive wrong "
      "| uchardet | chardet |\n|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
  bool met = true;
  for (const std::string& key : order) {
    const std::vector<std::string> k = platform::split_text(key, "\t");
    const int size = std::stoi(k[1]);
    const Tally& t = tallies[{k[0], size}];
    const auto share = [&](int n) { return 100.0 * n / t.files; };
    double worst = 100;
    for (const auto& [seed, counts] : t.by_seed)
      worst = std::min(worst, 100.0 * counts.second / counts.first);
    const double g = goal(k[0], size);
    const bool ok = worst >= 100 * g - 1e-9;
    met &= ok;
    std::printf("| %s | %d | %d | %.1f%% | %.1f%%%s | %.1f%% | %.1f%% | %d | %.1f%% | %.1f%% |\n",
                k[0].c_str(), size, t.files, share(t.evidence), worst, ok ? "" : " (below)",
                100 * g, share(t.decisive), t.decisive_wrong, share(t.uchardet), share(t.chardet));
  }
  double furthest = 0;
  std::string leans;
  for (const auto& [seed, bits] : wrong_lean) {
    furthest = std::max(furthest, bits);
    leans += " " + std::to_string(seed) + ":" + std::to_string(static_cast<int>(bits));
  }
  std::printf(
      "\ndecisive: %d files, %d of them wrong; furthest a wrong verdict leaned 2^%.1f "
      "(by seed, in bits:%s)\n",
      decisive, decisive_wrong, furthest, leans.c_str());
  for (size_t k = 0; k < at_odds.size(); ++k)
    std::printf("odds of at least 2^%zu: %d files, %d wrong\n", 24 * k, at_odds[k],
                wrong_at_odds[k]);
  std::printf("see(): %.0f ns a text\n",
              std::chrono::duration<double, std::nano>(seeing).count() / texts_seen);
  if (std::getenv("MISSED")) {
    for (const std::string& key : order) {
      const std::vector<std::string> k = platform::split_text(key, "\t");
      for (const std::string& m : tallies[{k[0], std::stoi(k[1])}].missed)
        std::printf("missed %s/%s, %s\n", k[0].c_str(), k[1].c_str(), m.c_str());
    }
  }
  return met && decisive_wrong == 0 ? 0 : 2;
}
