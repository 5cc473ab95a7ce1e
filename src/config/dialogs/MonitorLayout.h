#pragma once
// Geometry of the monitor chooser: one square button per monitor, four to a
// row, the window growing by a row of 190 pixels for every four beyond four.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace monitor_layout {

inline constexpr int ButtonSize = 170;
inline constexpr int Pitch = 190;
inline constexpr QSize BaseSize{800, 300};

inline int Growth(int monitors)
{
    return monitors < 5 ? 0 : ((monitors - 5) / 4) * Pitch + Pitch;
}

// Button of monitor k (1-based).
inline QRect ButtonRect(int k)
{
    return QRect(20 + ((k - 1) % 4) * Pitch, 70 + ((k - 1) / 4) * Pitch, ButtonSize, ButtonSize);
}

// Where the chooser stands on monitor k: centred across, and down from the
// top of the desktop by half the monitor's height less the task bar.
inline QPoint ChooserPosition(const QRect &monitor, const QSize &chooser)
{
    return QPoint(monitor.left() + monitor.width() / 2 - chooser.width() / 2,
                  (monitor.height() - 30) / 2 - chooser.height() / 2);
}

} // namespace monitor_layout

#include <QList>

namespace monitor_layout {

// 1-based number of the monitor holding the point, else of the one whose
// edge is nearest; 0 without monitors.
inline int NearestMonitor(const QList<QRect> &monitors, const QPoint &point)
{
    int best = 0;
    long long bestDistance = -1;
    for (int i = 0; i < monitors.size(); ++i) {
        const QRect &m = monitors[i];
        const long long dx = point.x() < m.left()    ? m.left() - point.x()
                             : point.x() > m.right() ? point.x() - m.right()
                                                     : 0;
        const long long dy = point.y() < m.top()      ? m.top() - point.y()
                             : point.y() > m.bottom() ? point.y() - m.bottom()
                                                      : 0;
        const long long distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i + 1;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace monitor_layout
