// The PDF painter of the score receipt, built as a module of its own (see
// printouts/receipt_painter.h): the university's two title lines, the date,
// the student's heading and the criteria on A4 pages.

#include <clocale>
#include <cstdio>
#include <memory>
#include <optional>
#include <type_traits>

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include "printouts/receipt_painter.h"

namespace burs::printouts {

namespace {

constexpr const char* kTitle1 = "T.C. BELVADİ ÜNİVERSİTESİ";
constexpr const char* kTitle2 = "ÖĞRENCİ SOSYAL DURUM BELİRLEME DEĞERLENDİRME SONUÇLARI";
constexpr const char* kCaption = "PUAN AYRINTISI";
constexpr int kDpi = 300;

QString q(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Qt draws text only inside a QGuiApplication. A process without one (the
// batch tool) gets one on the offscreen platform while it writes, so that
// no display is needed. Qt's messages meanwhile are not shown (the tool's
// standard error is for its own), and the locale that Qt sets for the
// process is put back afterwards.
class PaintingApplication {
 public:
  PaintingApplication() {
    if (QCoreApplication::instance()) return;
    if (const char* l = std::setlocale(LC_ALL, nullptr)) locale_ = l;
    previous_handler_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  ~PaintingApplication() {
    if (!app_) return;
    app_.reset();
    qInstallMessageHandler(previous_handler_);
    if (locale_) std::setlocale(LC_ALL, locale_->c_str());
  }
  PaintingApplication(const PaintingApplication&) = delete;
  PaintingApplication& operator=(const PaintingApplication&) = delete;

  // False in a process whose Qt application cannot draw (one without Gui).
  bool can_paint() const { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

 private:
  // Qt takes the options it knows out of argv: each application gets its own.
  char name_[11] = "burs-batch";
  char option_[10] = "-platform";
  char platform_[10] = "offscreen";
  char* argv_[4] = {name_, option_, platform_, nullptr};
  int argc_ = 3;
  std::optional<std::string> locale_;
  QtMessageHandler previous_handler_ = nullptr;
  std::unique_ptr<QGuiApplication> app_;
};

// One printed page after the other, in millimetres from the page's top left
// corner inside the margins.
class Page {
 public:
  explicit Page(QPdfWriter& writer) : writer_(writer) {}

  bool begin() { return painter_.begin(&writer_); }
  bool end() { return painter_.end(); }
  QPainter& painter() { return painter_; }

  double px(double mm) const { return mm * kDpi / 25.4; }
  double width() const { return writer_.pageLayout().paintRect(QPageLayout::Millimeter).width(); }
  double height() const { return writer_.pageLayout().paintRect(QPageLayout::Millimeter).height(); }

  void set_font(double points, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(points);
    f.setBold(bold);
    painter_.setFont(f);
  }
  // Height of a line of the current font, in millimetres.
  double line_height() const { return QFontMetricsF(painter_.font()).height() * 25.4 / kDpi; }

  // Text in the box from x to x + w at the line starting at y; cut with an
  // ellipsis where it does not fit.
  void text(double x, double y, double w, const QString& s, Qt::Alignment align = Qt::AlignLeft) {
    const QFontMetricsF fm(painter_.font());
    const QString shown = fm.elidedText(s, Qt::ElideRight, px(w));
    painter_.drawText(QRectF(px(x), px(y), px(w), px(line_height())), static_cast<int>(align | Qt::AlignVCenter),
                      shown);
  }
  // Text wrapped at word breaks into the width; returns the height used.
  double wrapped(double x, double y, double w, const QString& s) {
    const QRectF box(px(x), px(y), px(w), px(height() - y));
    QRectF used;
    painter_.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, s, &used);
    return used.height() * 25.4 / kDpi;
  }
  void rule(double y) { painter_.drawLine(QPointF(0, px(y)), QPointF(px(width()), px(y))); }
  bool new_page() { return writer_.newPage(); }

 private:
  QPdfWriter& writer_;
  QPainter painter_;
};

struct Column {
  double width;  // millimetres
  Qt::Alignment align;
};

// No, criterion, answer, its words, points, running total: 180 mm.
constexpr Column kColumns[] = {{10, Qt::AlignRight}, {60, Qt::AlignLeft},  {32, Qt::AlignLeft},
                               {46, Qt::AlignLeft},  {15, Qt::AlignRight}, {17, Qt::AlignRight}};
constexpr double kGap = 2;  // between columns

void table_row(Page& page, double y, const QString (&cells)[6]) {
  double x = 0;
  for (std::size_t c = 0; c < 6; ++c) {
    const Column& col = kColumns[c];
    page.text(x, y, col.width - kGap, cells[c], col.align);
    x += col.width;
  }
}

double table_heading(Page& page, double y) {
  page.set_font(9, true);
  QString cells[6];
  for (std::size_t c = 0; c < 6; ++c) cells[c] = q(evaluation::kReceiptColumns[c]);
  table_row(page, y, cells);
  y += page.line_height() + 0.8;
  page.rule(y);
  page.set_font(9, false);
  return y + 0.8;
}

QString date_text(const LocalTime& t) {
  char s[16];
  std::snprintf(s, sizeof s, "%02d.%02d.%04d", t.day, t.month, t.year);
  return QString::fromLatin1(s);
}

void draw(Page& page, const evaluation::Receipt& r, const LocalTime& printed) {
  const double w = page.width();
  double y = 0;
  page.set_font(13, true);
  page.text(0, y, w, q(kTitle1), Qt::AlignHCenter);
  y += page.line_height() + 1;
  page.set_font(11, true);
  page.text(0, y, w, q(kTitle2), Qt::AlignHCenter);
  y += page.line_height() + 5;

  page.set_font(11, true);
  page.text(0, y, w / 2, q(kCaption));
  page.set_font(10, false);
  page.text(w / 2, y, w / 2, QStringLiteral("Tarih: ") + date_text(printed), Qt::AlignRight);
  y += page.line_height() + 3;

  for (const evaluation::HeadingLine& h : evaluation::receipt_heading(r)) {
    page.set_font(10, true);
    page.text(0, y, 45, q(h.caption) + QStringLiteral(" :"));
    page.set_font(10, false);
    page.text(46, y, w - 46, q(h.value));
    y += page.line_height() + 0.6;
  }
  if (const std::string words = evaluation::total_difference_text(r); !words.empty()) {
    page.set_font(10, false);
    y += 1 + page.wrapped(0, y + 1, w, q(words));
  }
  y += 5;

  y = table_heading(page, y);
  const double row = page.line_height() + 1.2;
  auto room_for_a_row = [&] {
    if (y + row <= page.height()) return;
    page.new_page();
    y = table_heading(page, 0);
  };
  for (const evaluation::ReceiptLine& l : r.lines) {
    room_for_a_row();
    const QString cells[6] = {QString::number(l.number), q(l.name), q(l.answer), q(l.text), QString::number(l.points),
                              QString::number(l.total)};
    table_row(page, y, cells);
    y += row;
  }
  room_for_a_row();
  page.rule(y);
  y += 0.8;
  page.set_font(9, true);
  const QString total[6] = {{}, QStringLiteral("TOPLAM"), {}, {}, {}, QString::number(r.total)};
  table_row(page, y, total);
  if (r.history.empty()) return;
  // The result's history, oldest first, one wrapped paragraph an entry.
  y += row + 5;
  if (y + 2 * row > page.height()) {
    page.new_page();
    y = 0;
  }
  page.set_font(10, true);
  page.text(0, y, w, q(evaluation::kHistoryCaption));
  y += page.line_height() + 1;
  page.set_font(9, false);
  for (const evaluation::HistoryLine& h : r.history) {
    std::string line = h.time + "  " + h.kind + "  " + h.who + "  " + h.content;
    if (!h.reason.empty()) line += "  Gerekçe: " + h.reason;
    if (y + 2 * row > page.height()) {
      page.new_page();
      y = 0;
    }
    y += page.wrapped(0, y, w, q(line)) + 0.8;
  }
}

Status pdf_error(const std::string& shown, const QString& why) {
  std::string text = "PDF dosyası yazılamadı";
  if (!why.isEmpty()) text += ": " + why.toStdString();
  return Status::error(Code::Io, text, shown);
}

// Paints the receipt into `pdf` (in memory: the page is small, and the
// file is written by the loader); `shown` names the file in errors.
Status paint(const evaluation::Receipt& r, const LocalTime& printed, std::string& pdf, const std::string& shown) {
  PaintingApplication app;
  if (!app.can_paint()) return pdf_error(shown, QStringLiteral("Qt Gui yok"));
  QBuffer file;
  if (!file.open(QIODevice::WriteOnly)) return pdf_error(shown, file.errorString());
  {
    QPdfWriter writer(&file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setResolution(kDpi);
    writer.setTitle(q(kCaption) + QLatin1Char(' ') + q(r.number));
    writer.setCreator(QStringLiteral("DORVA BURS PROGRAMI"));
    Page page(writer);
    if (!page.begin()) return pdf_error(shown, QStringLiteral("sayfa başlatılamadı"));
    draw(page, r, printed);
    if (!page.end()) return pdf_error(shown, QStringLiteral("sayfa bitirilemedi"));
  }
  file.close();
  pdf.assign(file.data().constData(), static_cast<std::size_t>(file.data().size()));
  return Status::ok();
}

}  // namespace

}  // namespace burs::printouts

// The module's entry, the one name it exports.
extern "C" __attribute__((visibility("default"))) void burs_paint_receipt_pdf(const burs::evaluation::Receipt& r,
                                                                              const burs::LocalTime& printed,
                                                                              std::string& pdf,
                                                                              const std::string& shown,
                                                                              burs::Status& result) {
  result = burs::printouts::paint(r, printed, pdf, shown);
}
static_assert(std::is_same_v<decltype(&burs_paint_receipt_pdf), burs::printouts::PaintReceipt>);
