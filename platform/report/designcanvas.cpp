// The designer's page and its mouse and keyboard handling.
#include "platform/report/designcanvas.h"

#include "platform/report/reportformat.h"
#include "platform/report/reportrenderer.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zelkor::report {

namespace {

constexpr int kLeft = 20;          // the desk left of the page
constexpr int kTop = 10;
constexpr int kCaption = 18;       // a band's caption strip
constexpr int kHandle = 7;         // the resize handle
// Snapshots kept for undo; remember drops the oldest beyond this number.
constexpr int kMaxUndo = 100;

// Text for an object's box on the page. Kinds with a text of their own show it, but an empty one
// falls back to the caption of its kind, so that the object does not look blank.
QString objectLabel(const ReportObject &object)
{
    switch (object.kind) {
    case ObjectKind::Text:
    case ObjectKind::MoneyText:
    case ObjectKind::Barcode:
    case ObjectKind::CheckBox:
        return object.text().isEmpty() ? objectKindCaption(object.kind) : object.text();
    default:
        return objectKindCaption(object.kind);
    }
}

} // namespace

// Sizes in millimetres. A line starts with height 0, which paintObject draws as horizontal because
// its width is not less than its height.
QSizeF defaultObjectSize(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Line: return {40, 0};
    case ObjectKind::CheckBox: return {5, 5};
    case ObjectKind::Picture:
    case ObjectKind::Barcode: return {40, 15};
    case ObjectKind::Chart:
    case ObjectKind::CrossTab:
    case ObjectKind::RichText: return {80, 40};
    default: return {40, 7};
    }
}

// The canvas edits the caller's report in place through the pointer, so the report must outlive
// it. The scale is pixels per millimetre, about 3.78 at 96 dpi, and has to be set before relayout
// uses it.
DesignCanvas::DesignCanvas(Report *report, QWidget *parent) : QWidget(parent), m_report(report)
{
    setObjectName(QStringLiteral("DesignCanvas"));
    m_scale = logicalDpiX() / 25.4;
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and the cursor could not
    // change over objects and the handle.
    setMouseTracking(true);
    restackBands();
    relayout();
}

// Band indexes from top to bottom of the page. The list in the report is not reordered, because
// selections and the current band refer to bands by index. Tops of 0, 30 and 10 give the order 0,
// 2, 1; equal tops keep their list order.
QList<int> DesignCanvas::bandOrder() const
{
    QList<int> order;
    for (int i = 0; i < m_report->bands.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return m_report->bands.at(a).top < m_report->bands.at(b).top; });
    return order;
}

// Gives the bands new tops in their present order with a gap of 2 mm: heights 20, 10 and 30 get
// tops 0, 22 and 34. The order is computed once before the loop, so changing tops inside it is
// harmless.
void DesignCanvas::restackBands()
{
    double top = 0;
    for (int band : bandOrder()) {
        m_report->bands[band].top = top;
        top += m_report->bands.at(band).height + 2;
    }
}

// Fits the widget to the page width and the stacked bands, captions included. It must run after a
// band's height changes, or the lower bands may fall outside the widget.
void DesignCanvas::relayout()
{
    const QSizeF page = pageSizeMm(m_report->page);
    double height = kTop;
    for (const Band &band : m_report->bands)
        height += kCaption + band.height * m_scale;
    setMinimumSize(int(kLeft * 2 + page.width() * m_scale), int(height + 40));
    // The minimum size alone would let the widget grow but not shrink again, for instance when an
    // undo makes a band lower.
    resize(minimumSize());
    update();
}

// The white area of a band in widget pixels, below its caption. A band's top decides only the
// order here; the position comes from adding up captions and heights. At 4 pixels per mm, two
// bands of 10 mm lie at 28 to 68 and 86 to 126. An unknown index gives an empty rectangle.
QRectF DesignCanvas::bandBody(int band) const
{
    const QSizeF page = pageSizeMm(m_report->page);
    double y = kTop;
    for (int i : bandOrder()) {
        y += kCaption;
        const double h = m_report->bands.at(i).height * m_scale;
        if (i == band)
            return QRectF(kLeft, y, page.width() * m_scale, h);
        y += h;
    }
    return QRectF();
}

// An object's rectangle is stored in millimetres from the left margin and the top of its band.
// Each side is at least 2 pixels here, so that a line of height 0 still has an area to hit and
// draw. The reference must be valid.
QRectF DesignCanvas::objectRect(const ObjectRef &ref) const
{
    const QRectF body = bandBody(ref.first);
    const QRectF &mm = m_report->bands.at(ref.first).objects.at(ref.second).rect;
    const double left = body.left() + m_report->page.left * m_scale;
    return QRectF(left + mm.x() * m_scale, body.top() + mm.y() * m_scale, qMax(2.0, mm.width() * m_scale),
                  qMax(2.0, mm.height() * m_scale));
}

// The reverse of the mapping in objectRect. The result is negative for points in the left margin
// or on the band's caption.
QPointF DesignCanvas::toMm(const QPointF &point, int band) const
{
    const QRectF body = bandBody(band);
    return QPointF((point.x() - body.left()) / m_scale - m_report->page.left, (point.y() - body.top()) / m_scale);
}

// Points into the report's own lists, so the pointer must not be kept across adding or removing
// objects or an undo. Null for a reference out of range; code that walks the selection does not
// test for it and relies on the selection being cleared when objects go.
ReportObject *DesignCanvas::object(const ObjectRef &ref)
{
    if (ref.first < 0 || ref.first >= m_report->bands.size())
        return nullptr;
    Band &band = m_report->bands[ref.first];
    return ref.second >= 0 && ref.second < band.objects.size() ? &band.objects[ref.second] : nullptr;
}

void DesignCanvas::setCurrentBand(int band)
{
    m_band = band;
    update();
}

void DesignCanvas::setSelection(const QList<ObjectRef> &selection)
{
    m_selection = selection;
    // The first selected object decides the current band. An empty selection leaves the band
    // alone, so a click on bare paper can choose the band itself.
    if (!selection.isEmpty())
        m_band = selection.first().first;
    update();
    emit selectionChanged();
}

// The caption counts as part of its band, and just the height of the point matters, so the desk
// beside the page belongs to the band too. Gives -1 above the first band and below the last.
int DesignCanvas::bandAt(const QPointF &point) const
{
    for (int band : bandOrder()) {
        const QRectF body = bandBody(band);
        if (point.y() >= body.top() - kCaption && point.y() < body.bottom())
            return band;
    }
    return -1;
}

std::optional<DesignCanvas::ObjectRef> DesignCanvas::objectAt(const QPointF &point) const
{
    for (int band : bandOrder()) {
        const auto &objects = m_report->bands.at(band).objects;
        // Searched from the end because later objects are painted over earlier ones, so the
        // topmost is found first. The 2 pixels around it make thin lines easier to hit.
        for (int i = int(objects.size()) - 1; i >= 0; --i)
            if (objectRect({band, i}).adjusted(-2, -2, 2, 2).contains(point))
                return ObjectRef{band, i};
    }
    return std::nullopt;
}

// True within 7 pixels of the lower right corner, inside or outside the object. With several
// objects selected there is no handle.
bool DesignCanvas::onHandle(const QPointF &point) const
{
    if (m_selection.size() != 1)
        return false;
    const QPointF corner = objectRect(m_selection.first()).bottomRight();
    return std::fabs(point.x() - corner.x()) <= kHandle && std::fabs(point.y() - corner.y()) <= kHandle;
}

// ---------------------------------------------------------------- changes

void DesignCanvas::remember()
{
    // Stores the whole template as it is now, so it has to be called before a change, not after
    // it.
    m_undo.append(encodeTemplate(*m_report));
    if (m_undo.size() > kMaxUndo)
        m_undo.removeFirst();
}

bool DesignCanvas::undo()
{
    if (m_undo.isEmpty())
        return false;
    *m_report = decodeTemplate(m_undo.takeLast());
    // References into the replaced report may no longer fit, so the selection goes, and the
    // current band too if its index is past the end, before touched tells listeners.
    m_selection.clear();
    if (m_band >= m_report->bands.size())
        m_band = -1;
    touched();
    emit selectionChanged();
    return true;
}

void DesignCanvas::setModified(bool modified)
{
    m_modified = modified;
}

// Bands only grow: one of 20 mm holding an object at 18 mm that is 7 mm high becomes 25 mm. Moving
// the object back up does not shrink it.
void DesignCanvas::growBands()
{
    for (Band &band : m_report->bands)
        for (const ReportObject &object : band.objects)
            band.height = std::max(band.height, object.rect.bottom());
}

// Closes an edit. The bands grow before relayout because the widget's size depends on their
// heights, and the signal goes out last, when both are settled.
void DesignCanvas::touched()
{
    m_modified = true;
    growBands();
    relayout();
    emit changed();
}

bool DesignCanvas::placeObject(ObjectKind kind, const QPoint &at, const QString &text)
{
    // Checked before remember, so that a click outside the bands leaves no undo step.
    const int band = bandAt(at);
    if (band < 0)
        return false;
    remember();
    ReportObject object;
    object.kind = kind;
    object.name = m_report->uniqueObjectName(kind);
    QPointF mm = toMm(at, band);
    // A click on the caption lies above the band's body; the object then starts at the band's top
    // edge.
    mm.setY(qMax(0.0, mm.y()));
    // Rounded to half millimetres: 12.3 doubles to 24.6, rounds to 25 and becomes 12.5.
    object.rect = QRectF(std::round(mm.x() * 2) / 2, std::round(mm.y() * 2) / 2, defaultObjectSize(kind).width(),
                         defaultObjectSize(kind).height());
    if (!text.isEmpty())
        object.props.insert(QStringLiteral("text"), text);
    if (kind == ObjectKind::RichText)
        object.props.insert(QStringLiteral("html"), QStringLiteral("<p>富文本</p>"));
    m_report->bands[band].objects.append(object);
    touched();
    // The new object is the last of its band, so its index is known only after the append.
    setSelection({{band, int(m_report->bands.at(band).objects.size()) - 1}});
    return true;
}

void DesignCanvas::deleteSelection()
{
    if (m_selection.isEmpty())
        return;
    remember();
    QList<ObjectRef> doomed = m_selection;
    // Highest index first within a band. With objects 1 and 3 selected, removing 1 first would
    // turn 3 into 2, and the wrong object would go.
    std::sort(doomed.begin(), doomed.end(), [](const ObjectRef &a, const ObjectRef &b) { return a > b; });
    for (const ObjectRef &ref : doomed)
        m_report->bands[ref.first].objects.removeAt(ref.second);
    m_selection.clear();
    touched();
    emit selectionChanged();
}

// The object selected first is the model and keeps its place and size. Positions are relative to
// each object's own band, so aligning tops across bands gives the same offset in each, not the
// same height on the page. Fewer than two objects change nothing and leave no undo step.
void DesignCanvas::alignSelection(Align how)
{
    if (m_selection.size() < 2)
        return;
    remember();
    const QRectF first = object(m_selection.first())->rect;
    for (const ObjectRef &ref : m_selection) {
        QRectF &rect = object(ref)->rect;
        switch (how) {
        case Align::Left: rect.moveLeft(first.left()); break;
        case Align::Right: rect.moveRight(first.right()); break;
        case Align::Top: rect.moveTop(first.top()); break;
        case Align::Bottom: rect.moveBottom(first.bottom()); break;
        case Align::SameWidth: rect.setWidth(first.width()); break;
        case Align::SameHeight: rect.setHeight(first.height()); break;
        }
    }
    touched();
}

// Changes the rectangles only: the caller takes the undo snapshot before and calls touched after,
// as keyPressEvent does. Sizes stop at 0.
void DesignCanvas::moveSelection(double dx, double dy, bool resize)
{
    for (const ObjectRef &ref : m_selection) {
        QRectF &rect = object(ref)->rect;
        if (resize) {
            rect.setWidth(qMax(0.0, rect.width() + dx));
            rect.setHeight(qMax(0.0, rect.height() + dy));
        } else {
            rect.translate(dx, dy);
        }
    }
}

// ---------------------------------------------------------------- mouse and keys

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    const QPointF at = event->position();
    if (event->button() != Qt::LeftButton)
        return;
    // An armed tool takes the click before any selecting. It stays armed when the click misses the
    // bands, so the next click can still place the object.
    if (m_tool) {
        const ObjectKind kind = *m_tool;
        if (placeObject(kind, at.toPoint())) {
            m_tool.reset();
            emit toolUsed();
        }
        return;
    }
    // The handle is tested before the objects because it overlaps the corner of the selected one,
    // and the press would otherwise start a move.
    if (onHandle(at)) {
        m_drag = Drag::Resize;
    } else if (const auto hit = objectAt(at)) {
        if (event->modifiers() & Qt::ControlModifier) {
            QList<ObjectRef> selection = m_selection;
            // Ctrl toggles: removeOne fails when the object was not selected, and then it is
            // added. No drag starts.
            if (!selection.removeOne(*hit))
                selection.append(*hit);
            setSelection(selection);
            return;
        }
        // Pressing on an object that is already selected keeps the whole selection, so that a
        // group can be dragged together.
        if (!m_selection.contains(*hit))
            setSelection({*hit});
        m_drag = Drag::Move;
    } else {
        // Set before the selection is cleared, because setSelection leaves the band as it is when
        // given nothing.
        m_band = bandAt(at);
        setSelection({});
        return;
    }
    m_dragFrom = at;
    // The undo snapshot waits for the first real movement, so a plain click adds no undo step. The
    // starting rectangles are kept in the order of the selection, and mouseMoveEvent pairs them by
    // index.
    m_dragRemembered = false;
    m_dragStart.clear();
    for (const ObjectRef &ref : m_selection)
        m_dragStart.append(object(ref)->rect);
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (m_drag == Drag::None) {
        setCursor(onHandle(at) ? Qt::SizeFDiagCursor : (objectAt(at) ? Qt::SizeAllCursor : Qt::ArrowCursor));
        return;
    }
    // Half-millimetre steps keep objects on a grid that lines up.
    const double dx = std::round((at.x() - m_dragFrom.x()) / m_scale * 2) / 2;
    const double dy = std::round((at.y() - m_dragFrom.y()) / m_scale * 2) / 2;
    if (dx == 0 && dy == 0)
        return;
    if (!m_dragRemembered) {
        // The template as it was before the drag.
        QList<QRectF> now;
        // remember stores the report as it stands, so the starting rectangles are put in place for
        // the call and the current ones put back after it. The flag makes a whole drag one undo
        // step.
        for (int i = 0; i < m_selection.size(); ++i) {
            now.append(object(m_selection.at(i))->rect);
            object(m_selection.at(i))->rect = m_dragStart.at(i);
        }
        remember();
        for (int i = 0; i < m_selection.size(); ++i)
            object(m_selection.at(i))->rect = now.at(i);
        m_dragRemembered = true;
    }
    // The offset counts from the press and is applied to the starting rectangles, so rounding does
    // not add up from one move to the next. Bands do not grow until the button is released.
    for (int i = 0; i < m_selection.size(); ++i) {
        QRectF rect = m_dragStart.at(i);
        if (m_drag == Drag::Resize) {
            rect.setWidth(qMax(0.0, rect.width() + dx));
            rect.setHeight(qMax(0.0, rect.height() + dy));
        } else {
            rect.translate(dx, dy);
        }
        object(m_selection.at(i))->rect = rect;
    }
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *)
{
    // Only a drag that took its snapshot counts as a change; a click that just selects does not
    // mark the report modified.
    const bool moved = m_drag != Drag::None && m_dragRemembered;
    m_drag = Drag::None;
    if (moved) {
        touched();
        emit selectionChanged();
    }
}

// Arrows move the selection by 1 mm; with Shift they change its size instead, so Shift+Right
// widens and Shift+Up lowers the height. Each key event that gets through is an undo step of its
// own.
void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Delete:
        deleteSelection();
        return;
    default:
        // Keys not handled here go on to the base class, so that parent widgets can still get
        // them.
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_selection.isEmpty())
        return;
    remember();
    moveSelection(dx, dy, event->modifiers() & Qt::ShiftModifier);
    touched();
    emit selectionChanged();
}

void DesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends the later move and drop events only if the enter event is accepted, so fields are
    // taken here, wherever they enter.
    if (event->mimeData()->hasFormat(QLatin1String(kFieldMimeType)))
        event->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(kFieldMimeType)) && bandAt(event->position()) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignCanvas::dropEvent(QDropEvent *event)
{
    const QString expression = QString::fromUtf8(event->mimeData()->data(QLatin1String(kFieldMimeType)));
    // The dropped field's expression becomes the text of a new text object. An empty one is
    // refused before anything is placed or remembered.
    if (!expression.isEmpty() && placeObject(ObjectKind::Text, event->position().toPoint(), expression))
        event->acceptProposedAction();
}

// ---------------------------------------------------------------- painting

void DesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(160, 160, 160));
    for (int band : bandOrder())
        paintBand(painter, band);
    // Selection frames are drawn after all the bands, so that no band's white body covers them.
    painter.setPen(QPen(Qt::blue, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    for (const ObjectRef &ref : m_selection) {
        const QRectF r = objectRect(ref);
        painter.drawRect(r.adjusted(-1, -1, 1, 1));
    }
    // The square marks the corner that onHandle tests, and like it appears for a single selected
    // object only.
    if (m_selection.size() == 1) {
        const QPointF corner = objectRect(m_selection.first()).bottomRight();
        painter.fillRect(QRectF(corner.x() - 3, corner.y() - 3, 6, 6), Qt::blue);
    }
}

void DesignCanvas::paintBand(QPainter &painter, int index) const
{
    const Band &band = m_report->bands.at(index);
    const QRectF body = bandBody(index);
    const QRectF caption(body.left(), body.top() - kCaption, body.width(), kCaption);
    painter.fillRect(caption, index == m_band ? QColor(255, 236, 170) : QColor(225, 225, 225));
    painter.setPen(Qt::black);
    painter.setFont(QFont(reportFontFamily(), 9));
    QString title = QStringLiteral("%1：%2").arg(band.name, bandKindCaption(band.kind));
    if (!band.dataSet.isEmpty())
        title += QStringLiteral("  [%1]").arg(band.dataSet);
    if (!band.visible)
        title += QStringLiteral("  (隐藏)");
    painter.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
    painter.fillRect(body, Qt::white);
    painter.setPen(QPen(QColor(200, 200, 255), 1, Qt::DotLine));
    // The same left edge from which objectRect measures, so an object at x = 0 touches this guide.
    const double left = body.left() + m_report->page.left * m_scale;
    const double right = body.right() - m_report->page.right * m_scale;
    painter.drawLine(QPointF(left, body.top()), QPointF(left, body.bottom()));
    painter.drawLine(QPointF(right, body.top()), QPointF(right, body.bottom()));
    painter.save();
    // Keeps an object that reaches beyond its band, as can happen during a drag, from painting
    // over its neighbours. The restore below lifts the clip before the next caption is drawn.
    painter.setClipRect(body);
    for (int i = 0; i < band.objects.size(); ++i)
        paintObject(painter, {index, i});
    painter.restore();
}

void DesignCanvas::paintObject(QPainter &painter, const ObjectRef &ref) const
{
    const ReportObject &object = m_report->bands.at(ref.first).objects.at(ref.second);
    const QRectF r = objectRect(ref);
    switch (object.kind) {
    case ObjectKind::Line:
        painter.setPen(QPen(Qt::black, 1));
        // Compares the stored millimetres, since the pixel rectangle has been widened to at least
        // 2: a line of 40 by 0 runs across, one of 0 by 40 runs down.
        if (object.rect.width() >= object.rect.height())
            painter.drawLine(r.topLeft(), r.topRight());
        else
            painter.drawLine(r.topLeft(), r.bottomLeft());
        return;
    case ObjectKind::Diagonal:
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(r.topLeft(), r.bottomRight());
        return;
    default:
        break;
    }
    // A grey outline shows the extent of an object that has no frame of its own.
    painter.setPen(QPen(object.prop(QStringLiteral("frame")).toBool() || object.kind == ObjectKind::Rect
                            ? Qt::black : QColor(190, 190, 190), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    QFont font(reportFontFamily());
    // Three quarters of the stored size in points: the default of 10 is drawn at 7.5.
    font.setPointSizeF(object.prop(QStringLiteral("fontSize"), 10.0).toDouble() * 0.75);
    font.setBold(object.prop(QStringLiteral("bold")).toBool());
    painter.setFont(font);
    painter.setPen(object.kind == ObjectKind::Text || object.kind == ObjectKind::MoneyText ? Qt::black : Qt::darkBlue);
    painter.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, objectLabel(object));
}

} // namespace zelkor::report
