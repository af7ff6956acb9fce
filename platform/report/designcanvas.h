#pragma once
// The designer's page: the bands one below the other, each under a caption
// strip, with their objects. The mouse selects (Ctrl adds), moves and
// resizes (the handle at an object's lower right corner) objects and places
// a new object of the chosen palette kind; a field dropped from the field
// list becomes a text object showing it. Arrow keys move the selection by a
// millimetre (with Shift they resize), Delete removes it. Every change is
// remembered first, so Undo returns to the state before it.

#include "platform/report/reportmodel.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QWidget>

#include <optional>

namespace zelkor::report {

// The mime type of a field dragged from the designer's field list; its
// data is the expression the field prints ("[DataSet.Field]") in UTF-8.
inline constexpr char kFieldMimeType[] = "application/x-zelkor-report-field";

// The size (mm) an object of this kind gets when it is placed.
QSizeF defaultObjectSize(ObjectKind kind);

class DesignCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit DesignCanvas(Report *report, QWidget *parent = nullptr);

    // Bands in the order they are shown (by their tops).
    QList<int> bandOrder() const;
    int currentBand() const { return m_band; }
    void setCurrentBand(int band);
    // Selected objects as (band, object) indexes.
    using ObjectRef = QPair<int, int>;
    const QList<ObjectRef> &selection() const { return m_selection; }
    void setSelection(const QList<ObjectRef> &selection);
    ReportObject *object(const ObjectRef &ref);

    // The palette kind the next click places; nullopt: select and move.
    void setTool(std::optional<ObjectKind> kind) { m_tool = kind; }
    std::optional<ObjectKind> tool() const { return m_tool; }

    // Places an object of the kind (or a text showing the expression) at a
    // point of the canvas; false when the point is on no band.
    bool placeObject(ObjectKind kind, const QPoint &at, const QString &text = {});
    void deleteSelection();
    enum class Align { Left, Right, Top, Bottom, SameWidth, SameHeight };
    void alignSelection(Align how);
    // Bands are restacked after every change of their heights or order.
    void restackBands();

    // Undo: the template as it was before each change.
    void remember();
    bool undo();
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    // Canvas geometry: pixels per mm, a band's body rectangle, an object's rectangle.
    double scale() const { return m_scale; }
    QRectF bandBody(int band) const;
    QRectF objectRect(const ObjectRef &ref) const;
    QPointF toMm(const QPointF &canvasPoint, int band) const;
    // A band is made tall enough for its objects, so none reaches into the next band.
    void growBands();
    void relayout();

signals:
    void selectionChanged();
    void changed();
    void toolUsed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int bandAt(const QPointF &point) const;
    std::optional<ObjectRef> objectAt(const QPointF &point) const;
    bool onHandle(const QPointF &point) const;
    void moveSelection(double dx, double dy, bool resize);
    void touched();
    void paintBand(QPainter &painter, int band) const;
    void paintObject(QPainter &painter, const ObjectRef &ref) const;

    Report *m_report;
    double m_scale;
    int m_band = -1;
    QList<ObjectRef> m_selection;
    std::optional<ObjectKind> m_tool;
    QList<QByteArray> m_undo;
    bool m_modified = false;
    enum class Drag { None, Move, Resize } m_drag = Drag::None;
    QPointF m_dragFrom;
    QList<QRectF> m_dragStart;
    bool m_dragRemembered = false;
};

} // namespace zelkor::report
