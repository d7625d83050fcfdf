#include "platform/ui/wait_box.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/text.h"

namespace platform::ui {
namespace {

// A wait shorter than this shows nothing and lets no event in.
constexpr qint64 kShowAfterMs = 300;
// Events are let in this often while the box is up: often enough to feel immediate.
constexpr qint64 kEventsEveryMs = 20;

}  // namespace

WaitBox::WaitBox() = default;

WaitBox::~WaitBox() {
  end();
}

void WaitBox::begin(QWidget* parent, const std::string& text) {
  if (text != text_) {
    text_ = text;
    if (label_ && !stopped_) label_->setText(to_qstring(text_));
  }
  if (running_) return;
  parent_ = parent;
  ++wait_number_;
  running_ = true;
  stopped_ = false;
  last_events_ = 0;
  clock_.start();
}

void WaitBox::end() {
  running_ = false;
  stopped_ = false;
  label_ = nullptr;
  box_.reset();
}

void WaitBox::end_when_idle() {
  // A posted call runs in the next pass of whichever loop processes events: inside
  // keep_going() it is passed on, in the program's own loop the wait is over.
  QTimer::singleShot(0, qApp, [self = std::weak_ptr<WaitBox*>(self_)] {
    if (auto box = self.lock()) (*box)->end_if_idle();
  });
}

void WaitBox::end_if_idle() {
  if (in_events_)
    end_when_idle();
  else
    end();
}

bool WaitBox::keep_going() {
  if (!running_) return true;
  const qint64 now = clock_.elapsed();
  if (!box_ && now >= kShowAfterMs) show_box();
  // Once stopped the box is gone and no longer holds the other windows: no events then.
  if (box_ && !stopped_ && now - last_events_ >= kEventsEveryMs) {
    last_events_ = now;
    in_events_ = true;
    QCoreApplication::processEvents();
    in_events_ = false;
  }
  return !stopped_;
}

void WaitBox::resume() {
  if (!running_ || !stopped_) return;
  stopped_ = false;
  if (!box_) return;
  label_->setText(to_qstring(text_));
  box_->show();
}

void WaitBox::show_box() {
  box_ = std::make_unique<QDialog>(parent_);
  QDialog& box = *box_;
  box.setObjectName("wait_box");
  box.setWindowTitle(to_qstring("请稍候"_gbk));
  box.setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(&box);
  label_ = new QLabel(to_qstring(text_), &box);
  label_->setWordWrap(true);
  layout->addWidget(label_);
  layout->addWidget(new QLabel(to_qstring("按 Esc 或点击“停止”可以中止。"_gbk), &box));
  auto* stop = new QPushButton(to_qstring("停止"_gbk), &box);
  stop->setObjectName("stop");
  stop->setDefault(true);
  layout->addWidget(stop, 0, Qt::AlignRight);
  QObject::connect(stop, &QPushButton::clicked, &box, &QDialog::reject);
  // Esc and the title bar's close button reject the box too.
  QObject::connect(&box, &QDialog::rejected, &box, [this] {
    stopped_ = true;
    if (label_) label_->setText(to_qstring("正在停止……"_gbk));
  });
  box.show();
}

}  // namespace platform::ui
