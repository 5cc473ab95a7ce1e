#pragma once

#include "bedview/markup/MarkupDocument.h"
#include "bedview/markup/MarkupLayout.h"

#include <QImage>
#include <QString>

class TPictureContainer;

namespace markup_test {

// The station's default templates, as the configuration ships them.
extern const QString kAlarmText;
extern const QString kBedRefreshText;
extern const QString kPumpTile;
extern const QString kMessageErrorText;
// A take-charge button as sites configure ALARM_ROW_BUTTON_TIC.
extern const QString kButtonTic;

struct AlarmSample {
  QString rowBg = QStringLiteral("#151515");
  QString severityImg = QStringLiteral("ALARM_HIGH");
  QString chargeImg = QStringLiteral("EMPTY");
  QString description = QStringLiteral("ASYSTOLE");
  QString param = QStringLiteral("HR 0");
  QString paramColor = QStringLiteral("clRed");
  QString time = QStringLiteral("10.41.07");
  QString guid = QStringLiteral("7f3c2a10-0b1d-4c55-9e61-0d2f0a9b8c31");
  int colAlarm = 100;
  int colParam = 200;
  int colDate = 0;
  int colButtonTic = 300;
};

// ALARM_TEXT filled the way the tile fills it for a wide tile.
QString filledAlarmRow(const AlarmSample& sample);

struct Rendered {
  MarkupDocument doc;
  MarkupLayout layout;
  QImage image;
};

// Parses, lays out and paints a text into an image of `width` (and of the
// text's own height unless `height` is given) on a magenta canvas, so that
// any pixel the markup does not paint stands out.
Rendered render(const QString& html, int width, const TPictureContainer* pictures, int height = -1);

QFont testFont();

// Fragments of a kind, in layout order.
std::vector<MarkupFragment> fragments(const MarkupLayout& layout, MarkupFragment::Kind kind);
const MarkupFragment* textFragment(const MarkupLayout& layout, const QString& startsWith);

// Counts pixels of `color` (within a small tolerance) inside `rect`.
int countColor(const QImage& image, const QRect& rect, QColor color, int tolerance = 40);

}  // namespace markup_test
