#include "gui/frame_pictures.h"

#include <algorithm>
#include <functional>

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

namespace burs::qt {

namespace {

// Draws a picture given in a 32 x 32 grid at the usual icon sizes.
QIcon drawn_icon(const std::function<void(QPainter&)>& draw) {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    draw(p);
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

void draw_folder(QPainter& p, const QRectF& r) {
  const qreal tab_w = r.width() * 0.42, tab_h = r.height() * 0.22;
  QPainterPath back;
  back.moveTo(r.left(), r.top() + tab_h);
  back.lineTo(r.left(), r.top() + 1);
  back.quadTo(r.left(), r.top(), r.left() + 1, r.top());
  back.lineTo(r.left() + tab_w, r.top());
  back.lineTo(r.left() + tab_w + tab_h, r.top() + tab_h);
  back.closeSubpath();
  p.setPen(QPen(QColor(0x9a, 0x6a, 0x10), 0.8));
  p.setBrush(QColor(0xe0, 0xa8, 0x30));
  p.drawPath(back);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, QColor(0xff, 0xd8, 0x6a));
  g.setColorAt(1, QColor(0xf0, 0xb0, 0x30));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(r.left(), r.top() + tab_h, r.width(), r.height() - tab_h), 1.2, 1.2);
}

}  // namespace

QIcon program_icon() {
  return drawn_icon([](QPainter& p) {
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, QColor(0x2a, 0x5a, 0xa8));
    g.setColorAt(1, QColor(0x12, 0x2c, 0x5c));
    p.setPen(QPen(QColor(0x0c, 0x1e, 0x40), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    // A mortarboard: the board, the cap and the tassel.
    QPainterPath board;
    board.moveTo(16, 7);
    board.lineTo(29, 13);
    board.lineTo(16, 19);
    board.lineTo(3, 13);
    board.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf4, 0xf4, 0xf4));
    p.drawPath(board);
    QPainterPath cap;
    cap.moveTo(9, 16.5);
    cap.lineTo(9, 22);
    cap.quadTo(16, 26.5, 23, 22);
    cap.lineTo(23, 16.5);
    cap.lineTo(16, 19.8);
    cap.closeSubpath();
    p.setBrush(QColor(0xd8, 0xdc, 0xe4));
    p.drawPath(cap);
    p.setPen(QPen(QColor(0xf2, 0xc2, 0x3a), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 13), QPointF(26, 15.5));
    p.drawLine(QPointF(26, 15.5), QPointF(26, 23));
    p.setBrush(QColor(0xf2, 0xc2, 0x3a));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(26, 24), 1.6, 1.6);
  });
}

QIcon directory_tree_icon() {
  return drawn_icon([](QPainter& p) {
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(6, 11), QPointF(6, 26));
    p.drawLine(QPointF(6, 17), QPointF(13, 17));
    p.drawLine(QPointF(6, 26), QPointF(13, 26));
    draw_folder(p, QRectF(1, 2, 14, 10));
    draw_folder(p, QRectF(13, 12, 16, 10));
    draw_folder(p, QRectF(13, 21, 16, 10));
  });
}

QIcon search_icon() {
  const QIcon drawn = drawn_icon([](QPainter& p) {
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 4.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19.5, 19.5), QPointF(28, 28));
    QRadialGradient lens(QPointF(10, 10), 11);
    lens.setColorAt(0, QColor(0xff, 0xff, 0xff));
    lens.setColorAt(1, QColor(0xa8, 0xcc, 0xf0));
    p.setPen(QPen(QColor(0x50, 0x50, 0x58), 2.6));
    p.setBrush(lens);
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(8, 8, 10, 10), 100 * 16, 70 * 16);
  });
  return QIcon::fromTheme("system-search", drawn);
}

QIcon exit_icon() {
  const QIcon drawn = drawn_icon([](QPainter& p) {
    // Door frame and open door.
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x1c), 1.2));
    p.setBrush(QColor(0xec, 0xe4, 0xd8));
    p.drawRect(QRectF(4, 3, 15, 26));
    QPainterPath door;
    door.moveTo(4, 3);
    door.lineTo(13, 6);
    door.lineTo(13, 31);
    door.lineTo(4, 29);
    door.closeSubpath();
    QLinearGradient wood(4, 0, 13, 0);
    wood.setColorAt(0, QColor(0xa8, 0x6c, 0x30));
    wood.setColorAt(1, QColor(0x7c, 0x4a, 0x1c));
    p.setBrush(wood);
    p.drawPath(door);
    p.setBrush(QColor(0xf0, 0xd0, 0x60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(11, 18), 1.1, 1.1);
    // Arrow out of the door.
    QPainterPath arrow;
    arrow.moveTo(15, 14.5);
    arrow.lineTo(23, 14.5);
    arrow.lineTo(23, 10);
    arrow.lineTo(31, 17);
    arrow.lineTo(23, 24);
    arrow.lineTo(23, 19.5);
    arrow.lineTo(15, 19.5);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0x8a, 0x10, 0x10), 1));
    p.setBrush(QColor(0xd8, 0x2a, 0x2a));
    p.drawPath(arrow);
  });
  return QIcon::fromTheme("application-exit", drawn);
}

void paint_background(QPainter& p, const QRect& area) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  QLinearGradient sky(area.topLeft(), area.bottomLeft());
  sky.setColorAt(0, QColor(0x10, 0x24, 0x4c));
  sky.setColorAt(0.55, QColor(0x23, 0x4e, 0x8c));
  sky.setColorAt(1, QColor(0x5c, 0x8c, 0xc4));
  p.fillRect(area, sky);

  // Soft light from the upper middle and a few wide rings behind the titles.
  const QPointF centre(area.center().x(), area.top() + area.height() * 0.42);
  const qreal radius = std::max(area.width(), area.height()) * 0.65;
  QRadialGradient glow(centre, radius);
  glow.setColorAt(0, QColor(255, 255, 255, 46));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillRect(area, glow);
  p.setBrush(Qt::NoBrush);
  for (int i = 1; i <= 4; ++i) {
    p.setPen(QPen(QColor(255, 255, 255, 22), 1.5));
    const qreal r = radius * 0.22 * i;
    p.drawEllipse(centre, r, r);
  }

  // The two title lines, each as large as the width allows.
  const QString first = QString::fromUtf8("T.C. BELVADİ ÜNİVERSİTESİ");
  const QString second = QString::fromUtf8("ÖĞRENCİ SOSYAL DURUM BELİRLEME DEĞERLENDİRME SONUÇLARI");
  auto fitted = [&](const QString& text, qreal share, int max_px) {
    QFont f("DejaVu Sans");
    f.setBold(true);
    int px = max_px;
    for (; px > 8; --px) {
      f.setPixelSize(px);
      if (QFontMetrics(f).horizontalAdvance(text) <= area.width() * share) break;
    }
    f.setPixelSize(px);
    return f;
  };
  const QFont f1 = fitted(first, 0.8, std::max(12, area.height() / 9));
  const QFont f2 = fitted(second, 0.86, std::max(10, area.height() / 18));
  const QFontMetrics m1(f1), m2(f2);
  const int gap = m2.height();
  const int block = m1.height() + gap + m2.height();
  int y = static_cast<int>(centre.y()) - block / 2;

  auto draw_line = [&](const QString& text, const QFont& f, int top, const QColor& colour) {
    p.setFont(f);
    const QRect line(area.left(), top, area.width(), QFontMetrics(f).height());
    p.setPen(QColor(0, 0, 0, 110));
    p.drawText(line.translated(2, 2), Qt::AlignHCenter | Qt::AlignVCenter, text);
    p.setPen(colour);
    p.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, text);
  };
  draw_line(first, f1, y, QColor(0xff, 0xff, 0xff));
  y += m1.height();

  // A gold rule between the lines.
  const qreal rule_w = std::min<qreal>(area.width() * 0.5, m1.horizontalAdvance(first));
  QLinearGradient gold(centre.x() - rule_w / 2, 0, centre.x() + rule_w / 2, 0);
  gold.setColorAt(0, QColor(0xe8, 0xc0, 0x50, 0));
  gold.setColorAt(0.5, QColor(0xe8, 0xc0, 0x50, 230));
  gold.setColorAt(1, QColor(0xe8, 0xc0, 0x50, 0));
  p.fillRect(QRectF(centre.x() - rule_w / 2, y + gap / 2.0 - 1, rule_w, 2.5), gold);
  y += gap;

  draw_line(second, f2, y, QColor(0xf0, 0xe2, 0xb0));
  p.restore();
}

}  // namespace burs::qt
