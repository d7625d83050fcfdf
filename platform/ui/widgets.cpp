#include "platform/ui/widgets.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/text.h"
#include "platform/threads.h"

namespace platform::ui {
namespace {

// Texts posted to a box and not yet in it, in parts: the first goes in at the next flush; each
// later one waits for the write posted before it, which replaces everything before it. A box
// is listed from its first such text until they are all in.
struct Pending {
  std::deque<std::string> parts{std::string()};
};
std::mutex pending_mutex;
std::map<const QPlainTextEdit*, Pending> pending_texts;

// How long posted texts wait for more: a run's texts come in bursts, and each edit costs a
// layout and a repaint of the box.
constexpr auto kJoinTime = std::chrono::milliseconds(30);

// Drops the box's entry once nothing waits in it. Called with pending_mutex held.
void forget_if_done(std::map<const QPlainTextEdit*, Pending>::iterator at) {
  if (at->second.parts.size() == 1 && at->second.parts.front().empty()) pending_texts.erase(at);
}

// The texts that go in before anything the user-interface thread writes now.
std::string take_pending(const QPlainTextEdit* box) {
  std::lock_guard lock(pending_mutex);
  auto at = pending_texts.find(box);
  if (at == pending_texts.end()) return {};
  std::string text = std::exchange(at->second.parts.front(), std::string());
  forget_if_done(at);
  return text;
}

std::string pending_of(const QPlainTextEdit* box) {
  std::lock_guard lock(pending_mutex);
  auto at = pending_texts.find(box);
  return at == pending_texts.end() ? std::string() : at->second.parts.front();
}

// Set on a box whose stored text has bare "\n" line breaks: its content is read back with them.
constexpr const char* kBareLineFeeds = "bare_line_feeds";

void replace_content(QPlainTextEdit& box, const QString& text, bool bare_line_feeds = false) {
  box.setProperty(kBareLineFeeds, bare_line_feeds);
  box.setPlainText(text);
  // New content shows from its start: a box lower than one line would otherwise keep an
  // earlier scroll position past its only line and look empty.
  box.verticalScrollBar()->setValue(0);
}

void replace_content(QPlainTextEdit& box, std::string_view gbk) {
  replace_content(box, to_qstring(crlf_to_lf(gbk)));
}

// Characters that are no line break but that a box, given them, turns into one of its own: a new
// paragraph starts at each (QTextCursor::insertText, as at a lone "\r"), and a line separator
// shows as a line break.
bool line_break_lookalike(QChar c) {
  return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar(0xFDD0) ||
         c == QChar(0xFDD1);
}

// A stored text as a box shows it (set_stored_text).
struct StoredText {
  QString text;
  bool bare_line_feeds;
  bool whole;
};

StoredText stored_text(const QString& text) {
  qsizetype feeds = 0, crlfs = 0;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] == u'\n') {
      ++feeds;
      if (i > 0 && text[i - 1] == u'\r') ++crlfs;
    }
  QString lines = text;
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  StoredText stored{std::move(lines), crlfs == 0 && feeds > 0, crlfs == 0 || crlfs == feeds};
  for (QChar& c : stored.text)
    if (c == u'\r' || line_break_lookalike(c)) {
      c = QChar::ReplacementCharacter;
      stored.whole = false;
    }
  return stored;
}

StoredText stored_text(std::string_view gbk) {
  // "\r" and "\n" are never part of a double-byte character. Bytes that are no character show
  // as U+FFFD already.
  StoredText stored = stored_text(to_qstring(gbk));
  stored.whole = stored.whole && from_qstring(stored.text) == crlf_to_lf(gbk);
  return stored;
}

bool show_stored_text(QPlainTextEdit& box, const StoredText& stored) {
  take_pending(&box);
  replace_content(box, stored.text, stored.bare_line_feeds);
  return stored.whole;
}

std::string content_of(const QPlainTextEdit& box) {
  QString text = shown_text(box);
  // Where the program's text has no no-break space, it goes as the space it looks like; where
  // it matters, the file's check has refused it before.
  if (text.contains(QChar::Nbsp) && first_unheld_character(QString(QChar::Nbsp)))
    text.replace(QChar::Nbsp, u' ');
  std::string gbk = from_qstring(text);
  return box.property(kBareLineFeeds).toBool() ? gbk : lf_to_crlf(gbk);
}

}  // namespace

QString shown_text(const QPlainTextEdit& box) {
  // toPlainText would also turn every no-break space into a space. The document holds
  // paragraph separators between its paragraphs, and Shift+Enter types a line separator.
  QString text = box.document()->toRawText();
  for (QChar& c : text)
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  return text;
}

bool set_stored_text(QPlainTextEdit& box, std::string_view gbk) {
  return show_stored_text(box, stored_text(gbk));
}

bool set_stored_text(QPlainTextEdit& box, const QString& text) {
  return show_stored_text(box, stored_text(text));
}

bool stored_text_shows_whole(std::string_view gbk) {
  return stored_text(gbk).whole;
}

bool stored_text_shows_whole(const QString& text) {
  return stored_text(text).whole;
}

std::optional<char32_t> first_line_break_lookalike(const QString& text) {
  for (const QChar c : text)
    if (line_break_lookalike(c)) return c.unicode();
  return std::nullopt;
}

std::string text_of(const QWidget& unit) {
  if (auto* e = qobject_cast<const QLineEdit*>(&unit)) return from_qstring(e->text());
  if (auto* e = qobject_cast<const QPlainTextEdit*>(&unit)) return content_of(*e) + pending_of(e);
  if (auto* l = qobject_cast<const QLabel*>(&unit)) return from_qstring(l->text());
  if (auto* b = qobject_cast<const QAbstractButton*>(&unit)) return from_qstring(b->text());
  if (auto* c = qobject_cast<const QComboBox*>(&unit)) return from_qstring(c->currentText());
  if (auto* g = qobject_cast<const QGroupBox*>(&unit)) return from_qstring(g->title());
  std::fprintf(stderr, "text_of: unit %s has no text\n", qPrintable(unit.objectName()));
  std::abort();
}

void set_text(QWidget& unit, std::string_view gbk) {
  if (auto* e = qobject_cast<QLineEdit*>(&unit)) {
    e->setText(to_qstring(gbk));
    e->setCursorPosition(0);  // a written field shows its start, not its end
  } else if (auto* e = qobject_cast<QPlainTextEdit*>(&unit)) {
    take_pending(e);  // appended before this write, so replaced by it
    replace_content(*e, gbk);
  } else if (auto* l = qobject_cast<QLabel*>(&unit)) {
    l->setText(to_qstring(gbk));
  } else if (auto* b = qobject_cast<QAbstractButton*>(&unit)) {
    b->setText(to_qstring(gbk));
  } else if (auto* c = qobject_cast<QComboBox*>(&unit)) {
    QSignalBlocker quiet(c);
    QString text = to_qstring(gbk);
    c->setCurrentIndex(c->findText(text, Qt::MatchExactly));
    if (c->isEditable()) {
      c->setEditText(text);
      c->lineEdit()->setCursorPosition(0);
    }
  } else if (auto* g = qobject_cast<QGroupBox*>(&unit)) {
    g->setTitle(to_qstring(gbk));
  } else {
    std::fprintf(stderr, "set_text: unit %s has no text\n", qPrintable(unit.objectName()));
    std::abort();
  }
}

namespace {

void insert_at_end(QPlainTextEdit& box, std::string_view gbk) {
  QTextCursor cursor(box.document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(to_qstring(crlf_to_lf(gbk)));
  // The view follows the end through the caret: the scroll range is laid out later, and a box
  // lower than one line scrolled to its maximum would show the empty space after the last line.
  box.setTextCursor(cursor);
  box.ensureCursorVisible();
  // A last line wrapped over more rows than the box shows is read from its start.
  QScrollBar& rows = *box.verticalScrollBar();
  const int start = box.document()->lastBlock().firstLineNumber();
  if (rows.value() > start) rows.setValue(start);
}

}  // namespace

void append_text(QPlainTextEdit& box, std::string_view gbk) {
  // Texts posted earlier go first.
  insert_at_end(box, take_pending(&box) + std::string(gbk));
}

namespace {

// Puts the first part into the box after the join time, unless a posted write still waits
// before it (that write's turn comes first, and it starts the wait again).
void flush_later(const QPointer<QPlainTextEdit>& box, const QPlainTextEdit* key) {
  QTimer::singleShot(kJoinTime, QCoreApplication::instance(), [box, key] {
    std::string text;
    {
      std::lock_guard lock(pending_mutex);
      auto at = pending_texts.find(key);
      if (at == pending_texts.end() || at->second.parts.size() > 1) return;
      // Taken also when the box is gone, so that the entry goes with it.
      text = std::move(at->second.parts.front());
      pending_texts.erase(at);
    }
    if (box && !text.empty()) insert_at_end(*box, text);
  });
}

}  // namespace

void post_append_text(const QPointer<QPlainTextEdit>& box, std::string gbk) {
  const QPlainTextEdit* key = box.data();
  if (!key) return;
  {
    std::lock_guard lock(pending_mutex);
    std::deque<std::string>& parts = pending_texts[key].parts;
    const bool starts_a_wait = parts.size() == 1 && parts.back().empty();
    parts.back() += gbk;
    if (!starts_a_wait) return;  // joins the texts already waiting
  }
  ui_post([box, key] { flush_later(box, key); });
}

void post_set_text(const QPointer<QPlainTextEdit>& box, std::string gbk) {
  const QPlainTextEdit* key = box.data();
  if (!key) return;
  {
    // Texts posted from now on wait for this write.
    std::lock_guard lock(pending_mutex);
    pending_texts[key].parts.emplace_back();
  }
  ui_post([box, key, gbk = std::move(gbk)] {
    bool more = false;
    {
      std::lock_guard lock(pending_mutex);
      auto at = pending_texts.find(key);
      std::deque<std::string>& parts = at->second.parts;
      parts.pop_front();  // posted before this write, so replaced by it
      more = parts.size() == 1 && !parts.front().empty();
      forget_if_done(at);
    }
    if (box) replace_content(*box, gbk);
    if (more) flush_later(box, key);
  });
}

namespace {

constexpr const char* kPictureBytes = "picture_bytes";
// A crafted header can claim a picture of any size; decoding stops at this many megabytes.
constexpr int kPictureAllocationLimitMb = 64;

}  // namespace

void set_picture(QLabel& box, std::string_view bytes) {
  QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
  box.setProperty(kPictureBytes, data);
  box.clear();
  if (data.isEmpty()) return;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(kPictureAllocationLimitMb);
  QImage image = reader.read();
  if (image.isNull()) return;
  const QSize room = box.contentsRect().size();
  if (room.isValid() && (image.width() > room.width() || image.height() > room.height()))
    image = image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  box.setAlignment(Qt::AlignCenter);
  box.setPixmap(QPixmap::fromImage(image));
}

std::string picture_of(const QLabel& box) {
  return box.property(kPictureBytes).toByteArray().toStdString();
}

void set_clipboard_text(std::string_view gbk) {
  QGuiApplication::clipboard()->setText(to_qstring(gbk));
}

std::string clipboard_text() {
  return from_qstring(QGuiApplication::clipboard()->text());
}

bool hide_keeping_focus(QWidget& unit, QWidget* heir) {
  QWidget* focus = unit.window()->focusWidget();
  const bool inside = focus && (focus == &unit || unit.isAncestorOf(focus));
  if (inside) {
    if (heir && heir->isVisible())
      heir->setFocus(Qt::OtherFocusReason);
    else
      focus->clearFocus();
  }
  unit.hide();
  return inside;
}

namespace {

class FocusHook : public QObject {
 public:
  FocusHook(QWidget& unit, std::function<void(bool)> handler)
      : QObject(&unit), handler_(std::move(handler)) {
    unit.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) handler_(true);
    if (event->type() == QEvent::FocusOut) handler_(false);
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(bool)> handler_;
};

}  // namespace

void on_focus_change(QWidget& unit, std::function<void(bool got)> handler) {
  new FocusHook(unit, std::move(handler));
}

}  // namespace platform::ui
