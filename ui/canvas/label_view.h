#pragma once
// The zoomable view on the label scene. The zoom is the view transform itself, a pure scale of
// px_per_mm screen pixels per millimetre; the canvas stays left to right inside the right-to-left
// interface so scene x and ruler x grow to the right.
#include <QGraphicsView>

namespace orvanta {

class LabelScene;

class LabelView : public QGraphicsView {
    Q_OBJECT
public:
    explicit LabelView(LabelScene* scene);

    // While true every resize refits the label; a hand zoom turns it off, fit() on again.
    bool auto_fit = true;

    LabelScene* label_scene() const;
    double px_per_mm() const;
    // Clamped to 1 to 80 px/mm; keeps the scene point under the mouse or at the centre in place.
    void set_zoom(double ppm, bool anchor_mouse = false);
    // Zooms so the scene's fit rectangle fills the viewport less 30 pixels on every side.
    void fit();

signals:
    void zoom_changed(double px_per_mm);
    void nudge(double dx_mm, double dy_mm);
    void delete_pressed();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void update_parent_rulers();
};

} // namespace orvanta
