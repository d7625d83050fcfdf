#include "platform/ui/design_look.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComplex>
#include <QTranslator>
#include <csignal>

namespace platform::ui {
namespace {

// Fusion with the small indicators, arrows and tab padding of the designs' system.
class CompactStyle : public QProxyStyle {
 public:
  CompactStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    switch (metric) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight:
        return 13;
      case PM_CheckBoxLabelSpacing:
      case PM_RadioButtonLabelSpacing:
        return 3;
      case PM_ButtonMargin:
        return 2;
      case PM_TabBarTabHSpace:
        return 6;
      case PM_TabBarTabVSpace:
        return 6;
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }

  // A combo box's arrow takes a narrow strip at the right, leaving its text the rest.
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override {
    if (control == CC_ComboBox && (sub == SC_ComboBoxArrow || sub == SC_ComboBoxEditField)) {
      const QRect r = option->rect;
      const QRect arrow(r.right() - kArrowWidth, r.top() + 1, kArrowWidth, r.height() - 2);
      if (sub == SC_ComboBoxArrow) return visualRect(option->direction, r, arrow);
      const QRect field(r.left() + 3, r.top() + 2, r.width() - kArrowWidth - 5, r.height() - 4);
      return visualRect(option->direction, r, field);
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
  }

 private:
  static constexpr int kArrowWidth = 16;
};

// Qt 6 asks for the file dialog's kinds of entry ("Folder", "Drive") under a context of their
// own, which its Chinese catalogue does not have: they are there under the file dialog's, as Qt 5
// asked for them.
class MovedContexts : public QTranslator {
 public:
  MovedContexts(const QTranslator* catalogue, QObject* parent)
      : QTranslator(parent), catalogue_(catalogue) {}
  QString translate(const char* context, const char* source, const char* disambiguation,
                    int n) const override {
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    return catalogue_->translate("QFileDialog", source, disambiguation, n);
  }
  bool isEmpty() const override { return false; }

 private:
  const QTranslator* catalogue_;
};

void load_translations() {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(qApp);
  if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_", folder)) {
    delete translator;
    return;
  }
  QCoreApplication::installTranslator(translator);
  QCoreApplication::installTranslator(new MovedContexts(translator, qApp));
}

}  // namespace

detail::ChineseSystemLocale::ChineseSystemLocale() {
  // Qt writes dates, sizes and numbers (its file dialog's among them) by the locale it takes for
  // the system's, which it reads from the environment once, at its first use. It reads zh_CN
  // here; the environment goes back as it was, for the C library and the programs started from
  // here.
  const bool was_set = qEnvironmentVariableIsSet("LC_ALL");
  const QByteArray was = qgetenv("LC_ALL");
  qputenv("LC_ALL", "zh_CN.UTF-8");
  QLocale::system();
  if (was_set)
    qputenv("LC_ALL", was);
  else
    qunsetenv("LC_ALL");
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // Past the file-size limit (ulimit -f) a write then fails with EFBIG, which its box names,
  // instead of the signal ending the program with a temporary file left beside the target.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication::setStyle(new CompactStyle);
  QFont font;
  font.setFamilies({"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans CJK"});
  font.setPixelSize(kDesignFontPixels);
  QApplication::setFont(font);
  load_translations();
}

}  // namespace platform::ui
