#pragma once

#include <QWidget>

namespace designer {

class DesignCanvas;

/// A ruler in millimetres from the paper's edge along one side of the
/// canvas, following its zoom and scrolling.
class Ruler : public QWidget
{
public:
    Ruler(Qt::Orientation orientation, DesignCanvas* canvas);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
    DesignCanvas* m_canvas;
};

} // namespace designer
