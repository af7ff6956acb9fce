// The designer window: palette, bands, properties and fields around the canvas.
#include "platform/report/reportdesigner.h"

#include "platform/report/designcanvas.h"
#include "platform/report/pagesetupedit.h"
#include "platform/report/reportformat.h"
#include "platform/report/reportpreview.h"
#include "platform/report/reportrenderer.h"

#include <QAction>
#include <QScreen>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <zint.h>

namespace zelkor::report {

namespace {

using Row = ReportDesigner::PropertyRow;

// The field list drags the expression a field prints.
class FieldTree : public QTreeWidget
{
public:
    explicit FieldTree(QWidget *parent) : QTreeWidget(parent)
    {
        setObjectName(QStringLiteral("FieldList"));
        setHeaderLabel(QStringLiteral("数据字段"));
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    }

protected:
    QStringList mimeTypes() const override { return {QLatin1String(kFieldMimeType)}; }
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
    {
        // Top items are data sets and carry no expression. Returning null makes the view start no
        // drag for them.
        if (items.isEmpty() || !items.first()->parent())
            return nullptr;
        auto *data = new QMimeData;
        data->setData(QLatin1String(kFieldMimeType), items.first()->data(0, Qt::UserRole).toString().toUtf8());
        // The plain text copy lets an ordinary text field take the expression as well; the canvas
        // has its own mime type.
        data->setText(items.first()->data(0, Qt::UserRole).toString());
        return data;
    }
};

// The Qt flags are stored as plain ints, the same form objectValue returns for an unset alignment,
// so the combo box can find the entry by its data.
const QList<QPair<QString, QVariant>> kAlignments{
    {QStringLiteral("左对齐"), int(Qt::AlignLeft | Qt::AlignVCenter)},
    {QStringLiteral("居中"), int(Qt::AlignCenter)},
    {QStringLiteral("右对齐"), int(Qt::AlignRight | Qt::AlignVCenter)}};

// Starts with the name and geometry rows common to all objects and appends those of the kind. Each
// key is read through objectValue and written through setObjectValue; a key neither of them names
// lands in the object's props, so a new property needs just a row here unless it has a default to
// show.
QList<Row> objectRows(ObjectKind kind)
{
    QList<Row> rows{{QStringLiteral("name"), QStringLiteral("名称")},
                    {QStringLiteral("x"), QStringLiteral("左(mm)"), Row::Number},
                    {QStringLiteral("y"), QStringLiteral("上(mm)"), Row::Number},
                    {QStringLiteral("width"), QStringLiteral("宽(mm)"), Row::Number},
                    {QStringLiteral("height"), QStringLiteral("高(mm)"), Row::Number}};
    const Row text{QStringLiteral("text"), QStringLiteral("内容")};
    const QList<Row> font{{QStringLiteral("fontFamily"), QStringLiteral("字体")},
                          {QStringLiteral("fontSize"), QStringLiteral("字号"), Row::Number},
                          {QStringLiteral("bold"), QStringLiteral("粗体"), Row::Bool},
                          {QStringLiteral("italic"), QStringLiteral("斜体"), Row::Bool},
                          {QStringLiteral("align"), QStringLiteral("对齐"), Row::Choice, kAlignments},
                          {QStringLiteral("frame"), QStringLiteral("边框"), Row::Bool}};
    const Row line{QStringLiteral("lineWidth"), QStringLiteral("线宽(mm)"), Row::Number};
    switch (kind) {
    case ObjectKind::Text:
        rows << text << font
             << Row{QStringLiteral("format"), QStringLiteral("显示格式")}
             << Row{QStringLiteral("angle"), QStringLiteral("旋转角度"), Row::Number}
             << Row{QStringLiteral("wordWrap"), QStringLiteral("自动换行"), Row::Bool};
        break;
    case ObjectKind::MoneyText:
        rows << text << font;
        break;
    case ObjectKind::CheckBox:
        rows << text << line;
        break;
    case ObjectKind::Line:
    case ObjectKind::Rect:
    case ObjectKind::Diagonal:
        rows << line;
        break;
    case ObjectKind::Picture:
        rows << Row{QStringLiteral("field"), QStringLiteral("数据字段")};
        break;
    case ObjectKind::RichText:
        rows << Row{QStringLiteral("html"), QStringLiteral("内容(HTML)")}
             << Row{QStringLiteral("frame"), QStringLiteral("边框"), Row::Bool};
        break;
    case ObjectKind::Barcode:
        rows << text
             << Row{QStringLiteral("symbology"), QStringLiteral("码制"), Row::Choice,
                    {{QStringLiteral("Code 128"), BARCODE_CODE128}, {QStringLiteral("Code 39"), BARCODE_CODE39},
                     {QStringLiteral("EAN-13"), BARCODE_EANX}, {QStringLiteral("QR 码"), BARCODE_QRCODE}}}
             << Row{QStringLiteral("showText"), QStringLiteral("显示文字"), Row::Bool};
        break;
    case ObjectKind::Chart:
        rows << Row{QStringLiteral("dataSet"), QStringLiteral("数据集")}
             << Row{QStringLiteral("labelField"), QStringLiteral("标签字段")}
             << Row{QStringLiteral("valueField"), QStringLiteral("数值字段")}
             << Row{QStringLiteral("chartType"), QStringLiteral("图表类型"), Row::Choice,
                    {{QStringLiteral("柱形图"), 0}, {QStringLiteral("折线图"), 1}, {QStringLiteral("饼图"), 2}}};
        break;
    case ObjectKind::CrossTab:
        rows << Row{QStringLiteral("dataSet"), QStringLiteral("数据集")}
             << Row{QStringLiteral("rowField"), QStringLiteral("行字段")}
             << Row{QStringLiteral("columnField"), QStringLiteral("列字段")}
             << Row{QStringLiteral("valueField"), QStringLiteral("数值字段")};
        break;
    }
    return rows;
}

// Every key listed here must have its own branch in bandValue and setBandValue, except
// groupExpression: both take a key they do not recognise for that one.
QList<Row> bandRows(BandKind kind)
{
    QList<Row> rows{{QStringLiteral("name"), QStringLiteral("区域名称")},
                    {QStringLiteral("height"), QStringLiteral("高度(mm)"), Row::Number},
                    {QStringLiteral("visible"), QStringLiteral("可见"), Row::Bool}};
    if (isDataBand(kind))
        rows << Row{QStringLiteral("dataSet"), QStringLiteral("数据集")}
             << Row{QStringLiteral("autoAppendBlank"), QStringLiteral("空行填充"), Row::Bool};
    if (kind == BandKind::MasterData)
        rows << Row{QStringLiteral("keepTogether"), QStringLiteral("与明细保持在同一页"), Row::Bool};
    if (kind == BandKind::GroupHeader)
        rows << Row{QStringLiteral("groupExpression"), QStringLiteral("分组条件")};
    return rows;
}

QVariant objectValue(const ReportObject &object, const QString &key)
{
    if (key == QLatin1String("name")) return object.name;
    if (key == QLatin1String("x")) return object.rect.x();
    if (key == QLatin1String("y")) return object.rect.y();
    if (key == QLatin1String("width")) return object.rect.width();
    if (key == QLatin1String("height")) return object.rect.height();
    // Settings not made yet show what the engine uses for them.
    if (!object.props.contains(key)) {
        if (key == QLatin1String("fontFamily")) return reportFontFamily();
        if (key == QLatin1String("fontSize")) return 10.0;
        if (key == QLatin1String("align")) return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (key == QLatin1String("lineWidth")) return 0.2;
        if (key == QLatin1String("symbology")) return BARCODE_CODE128;
        if (key == QLatin1String("showText")) return true;
    }
    // A setting without a default comes back invalid when it was not made, and fillProperties then
    // shows it as 0, unchecked, blank or the first choice.
    return object.props.value(key);
}

void setObjectValue(ReportObject &object, const QString &key, const QVariant &value)
{
    // moveLeft and moveTop keep the size, where setLeft and setTop would stretch the object. A
    // width or height below zero becomes 0.
    if (key == QLatin1String("name")) object.name = value.toString();
    else if (key == QLatin1String("x")) object.rect.moveLeft(value.toDouble());
    else if (key == QLatin1String("y")) object.rect.moveTop(value.toDouble());
    else if (key == QLatin1String("width")) object.rect.setWidth(qMax(0.0, value.toDouble()));
    else if (key == QLatin1String("height")) object.rect.setHeight(qMax(0.0, value.toDouble()));
    else object.props.insert(key, value);
}

QVariant bandValue(const Band &band, const QString &key)
{
    if (key == QLatin1String("name")) return band.name;
    if (key == QLatin1String("height")) return band.height;
    if (key == QLatin1String("visible")) return band.visible;
    if (key == QLatin1String("dataSet")) return band.dataSet;
    if (key == QLatin1String("autoAppendBlank")) return band.autoAppendBlank;
    if (key == QLatin1String("keepTogether")) return band.keepTogether;
    // Last resort for any other key; bandRows offers groupExpression for group headers.
    return band.groupExpression;
}

void setBandValue(Band &band, const QString &key, const QVariant &value)
{
    // The height is held between 0 and 1000 mm, so 1500 is stored as 1000 and -5 as 0.
    if (key == QLatin1String("name")) band.name = value.toString().trimmed();
    else if (key == QLatin1String("height")) band.height = qBound(0.0, value.toDouble(), 1000.0);
    else if (key == QLatin1String("visible")) band.visible = value.toBool();
    else if (key == QLatin1String("dataSet")) band.dataSet = value.toString().trimmed();
    else if (key == QLatin1String("autoAppendBlank")) band.autoAppendBlank = value.toBool();
    else if (key == QLatin1String("keepTogether")) band.keepTogether = value.toBool();
    else band.groupExpression = value.toString();
}

QAction *addTool(QToolBar *bar, const QString &text, const char *icon, QObject *context, std::function<void()> handler)
{
    QAction *action = bar->addAction(QIcon::fromTheme(QLatin1String(icon)), text);
    // With the context as receiver the connection ends when the context is destroyed, so a handler
    // that captured it cannot run afterwards.
    QObject::connect(action, &QAction::triggered, context, std::move(handler));
    return action;
}

// The theme icon of each tool of the object palette.
const char *objectKindIcon(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text: return "draw-text";
    case ObjectKind::Line: return "draw-line";
    case ObjectKind::Rect: return "draw-rectangle";
    case ObjectKind::Diagonal: return "draw-path";
    case ObjectKind::Picture: return "insert-image";
    case ObjectKind::CheckBox: return "checkbox";
    case ObjectKind::MoneyText: return "format-currency";
    case ObjectKind::RichText: return "format-text-bold";
    case ObjectKind::Barcode: return "view-barcode";
    case ObjectKind::Chart: return "office-chart-bar";
    case ObjectKind::CrossTab: return "insert-table";
    }
    return "";
}

} // namespace

// Edits its own copy of the report; the caller gets the result only as the encoded template that
// save() hands to the save handler.
ReportDesigner::ReportDesigner(const Report &report, const ReportDataSets &sets, const QString &title, QWidget *parent)
    : QDialog(parent), m_report(report), m_sets(sets), m_title(title)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(title));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    if (m_report.bands.isEmpty()) {
        // A new template starts with the bands a list needs.
        m_report.bands = {newBand(QStringLiteral("PageHeader1"), BandKind::PageHeader, 0, 15),
                          newBand(QStringLiteral("MasterData1"), BandKind::MasterData, 20, 8),
                          newBand(QStringLiteral("PageFooter1"), BandKind::PageFooter, 40, 10)};
        // bands[1] is the master data band just made. It is bound to the first data set only when
        // that one has a table.
        if (!m_sets.isEmpty() && m_sets.first().table)
            m_report.bands[1].dataSet = m_sets.first().displayName();
    }
    buildUi();
    // Must follow buildUi, which creates the canvas. The starting bands thus do not count as a
    // change, and closing at once asks nothing.
    m_canvas->setModified(false);
}

ReportDesigner::~ReportDesigner() = default;

QAction *ReportDesigner::paletteAction(ObjectKind kind) const
{
    // m_palette is filled in the order of the kinds, so the distance from the first kind is the
    // position. The turned text and picture loading tools are not in that list and cannot be
    // reached here. A kind outside the range gives null.
    const int index = int(kind) - kFirstObjectKind;
    return index >= 0 && index < m_palette.size() ? m_palette.at(index) : nullptr;
}

bool ReportDesigner::isModified() const
{
    return m_canvas->isModified();
}

// Builds the tools first, then the canvas and the lists around it. The handlers read m_canvas,
// m_bands and the other members when they run, not when they are connected, so they may be
// connected before those exist. The three fill calls must stay at the end because they need the
// canvas and all three lists.
void ReportDesigner::buildUi()
{
    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("DesignerTools"));
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addTool(tools, QStringLiteral("保存"), "document-save", this, [this] { save(); })->setShortcut(QKeySequence::Save);
    addTool(tools, QStringLiteral("撤销"), "edit-undo", this, [this] {
        m_canvas->undo();
        // Undo can bring bands back or take them away, so the list is built again from the report.
        fillBands();
    })->setShortcut(QKeySequence::Undo);
    addTool(tools, QStringLiteral("删除"), "edit-delete", this, [this] { m_canvas->deleteSelection(); });
    tools->addSeparator();
    auto *alignMenu = new QMenu(this);
    const QList<QPair<QString, DesignCanvas::Align>> aligns{
        {QStringLiteral("左对齐"), DesignCanvas::Align::Left}, {QStringLiteral("右对齐"), DesignCanvas::Align::Right},
        {QStringLiteral("顶端对齐"), DesignCanvas::Align::Top}, {QStringLiteral("底端对齐"), DesignCanvas::Align::Bottom},
        {QStringLiteral("同宽"), DesignCanvas::Align::SameWidth}, {QStringLiteral("同高"), DesignCanvas::Align::SameHeight}};
    // The init capture gives each handler its own copy of the alignment; a reference to the loop
    // variable would dangle once the loop is over.
    for (const auto &[text, how] : aligns)
        connect(alignMenu->addAction(text), &QAction::triggered, this, [this, how = how] { m_canvas->alignSelection(how); });
    QAction *alignAction = tools->addAction(QIcon::fromTheme(QStringLiteral("format-justify-left")), QStringLiteral("对齐"));
    alignAction->setMenu(alignMenu);
    // The action has no handler of its own, so a click on the button opens the menu at once.
    if (auto *button = qobject_cast<QToolButton *>(tools->widgetForAction(alignAction)))
        button->setPopupMode(QToolButton::InstantPopup);
    addTool(tools, QStringLiteral("页面设置"), "document-properties", this, [this] { pageSetup(); });
    m_cutLastPage = addTool(tools, QStringLiteral("末页按内容截断"), "transform-crop", this, [this] {
        // remember() stores the report as it is at that moment, so it has to come before the
        // assignment; afterwards it would store the new state and Undo would change nothing.
        m_canvas->remember();
        m_report.cutLastPage = m_cutLastPage->isChecked();
        m_canvas->setModified(true);
    });
    // Checkable comes first, since setChecked has no effect on an action that is not. setChecked
    // does not emit triggered, so the handler above, which needs the canvas, does not run here.
    m_cutLastPage->setCheckable(true);
    m_cutLastPage->setChecked(m_report.cutLastPage);
    addTool(tools, QStringLiteral("预览"), "document-print-preview", this, [this] { preview(); });
    addTool(tools, QStringLiteral("关闭"), "window-close", this, [this] { reject(); });

    auto *palette = new QToolBar(this);
    palette->setObjectName(QStringLiteral("Palette"));
    palette->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    palette->setIconSize(QSize(16, 16));
    for (int kind = kFirstObjectKind; kind <= kLastObjectKind; ++kind) {
        QAction *action = palette->addAction(QIcon::fromTheme(QLatin1String(objectKindIcon(ObjectKind(kind)))),
                                             objectKindCaption(ObjectKind(kind)));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, kind](bool on) {
            // Exclusive by hand so that a click on the checked tool can release it: then on is
            // false, no tool is set and the canvas selects and moves again.
            for (QAction *other : m_palette)
                if (other != m_palette.at(kind - kFirstObjectKind))
                    other->setChecked(false);
            m_canvas->setTool(on ? std::optional<ObjectKind>(ObjectKind(kind)) : std::nullopt);
        });
        m_palette.append(action);
    }
    // A turned text is a text with an angle; the palette offers it as its own tool.
    QAction *turned = palette->addAction(QIcon::fromTheme(QStringLiteral("object-rotate-right")), QStringLiteral("旋转文本"));
    connect(turned, &QAction::triggered, this, [this] {
        // Without a current band the topmost one is used; value() yields -1 when the report has no
        // bands.
        const int band = m_canvas->currentBand() >= 0 ? m_canvas->currentBand() : m_canvas->bandOrder().value(0, -1);
        if (band < 0)
            return;
        // The margin is in millimetres and is scaled to pixels; the extra 2 pixels keep the point
        // inside the band's body.
        if (m_canvas->placeObject(ObjectKind::Text, m_canvas->bandBody(band).topLeft().toPoint() + QPoint(int(m_report.page.left * m_canvas->scale()) + 2, 2),
                                  QStringLiteral("文本"))) {
            // Relies on placeObject leaving the new object as the first of the selection.
            ReportObject *object = m_canvas->object(m_canvas->selection().first());
            object->props.insert(QStringLiteral("angle"), 90);
            object->rect.setSize(QSizeF(8, 30));
            // The box is now 30 mm high, so a band of 8 mm has to grow to hold it. The properties
            // are filled again because angle and size were set after the object was placed.
            m_canvas->growBands();
            m_canvas->relayout();
            fillProperties();
        }
    });
    QAction *loadPicture = palette->addAction(QIcon::fromTheme(QStringLiteral("document-open")), QStringLiteral("载入图片…"));
    connect(loadPicture, &QAction::triggered, this, [this] {
        // Works on exactly one selected picture; with none, several or another kind selected it
        // does nothing.
        if (m_canvas->selection().size() != 1)
            return;
        ReportObject *object = m_canvas->object(m_canvas->selection().first());
        if (object->kind != ObjectKind::Picture)
            return;
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("载入图片"), QString(),
                                                          QStringLiteral("图片文件(*.png *.jpg *.jpeg *.bmp)"));
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return;
        // Remembered only after the file is open, so a cancelled dialog or an unreadable file
        // leaves no undo step.
        m_canvas->remember();
        // The file's bytes go into the template themselves, not its path, so the file is not
        // needed afterwards.
        object->props.insert(QStringLiteral("image"), file.readAll());
        m_canvas->setModified(true);
        m_canvas->update();
    });
    connect(palette, &QToolBar::destroyed, this, [] {});

    // The canvas works on this very report through the pointer. Code that changes m_report
    // directly must therefore tell the canvas, with relayout() or update(), and mark it modified.
    m_canvas = new DesignCanvas(&m_report, this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_canvas);
    connect(m_canvas, &DesignCanvas::toolUsed, this, [this] {
        // setChecked does not emit triggered, so releasing the buttons does not call the palette's
        // handler again.
        for (QAction *action : m_palette)
            action->setChecked(false);
    });
    connect(m_canvas, &DesignCanvas::selectionChanged, this, [this] {
        fillProperties();
        const int row = m_canvas->bandOrder().indexOf(m_canvas->currentBand());
        // Set only after fillProperties, which clears the flag when it ends. Without it,
        // setCurrentRow would reach the band list's handler below, and that would empty the
        // selection just made.
        m_filling = true;
        m_bands->setCurrentRow(row);
        m_filling = false;
    });
    connect(m_canvas, &DesignCanvas::changed, this, [this] { fillBands(); });

    m_bands = new QListWidget(this);
    m_bands->setObjectName(QStringLiteral("BandList"));
    connect(m_bands, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_filling)
            return;
        // Rows follow bandOrder(), not the positions in m_report.bands, so the row is translated.
        // Row -1, nothing chosen, gives band -1.
        m_canvas->setCurrentBand(m_canvas->bandOrder().value(row, -1));
        // fillProperties shows a band's rows only while no object is selected.
        m_canvas->setSelection({});
    });
    auto *addBandButton = new QPushButton(QStringLiteral("添加区域"), this);
    addBandButton->setObjectName(QStringLiteral("btnAddBand"));
    auto *bandMenu = new QMenu(addBandButton);
    for (int kind = kFirstBandKind; kind <= kLastBandKind; ++kind)
        connect(bandMenu->addAction(bandKindCaption(BandKind(kind))), &QAction::triggered, this,
                [this, kind] { addBand(BandKind(kind)); });
    addBandButton->setMenu(bandMenu);
    auto *removeBand = new QPushButton(QStringLiteral("删除区域"), this);
    connect(removeBand, &QPushButton::clicked, this, [this] { removeCurrentBand(); });
    auto *up = new QPushButton(QStringLiteral("上移"), this);
    connect(up, &QPushButton::clicked, this, [this] { moveCurrentBand(-1); });
    auto *down = new QPushButton(QStringLiteral("下移"), this);
    connect(down, &QPushButton::clicked, this, [this] { moveCurrentBand(1); });
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("报表区域"), left));
    leftLayout->addWidget(m_bands);
    auto *bandButtons = new QHBoxLayout;
    bandButtons->addWidget(addBandButton);
    bandButtons->addWidget(removeBand);
    leftLayout->addLayout(bandButtons);
    auto *moveButtons = new QHBoxLayout;
    moveButtons->addWidget(up);
    moveButtons->addWidget(down);
    leftLayout->addLayout(moveButtons);

    m_properties = new QTableWidget(0, 2, this);
    m_properties->setObjectName(QStringLiteral("PropertyEditor"));
    m_properties->setHorizontalHeaderLabels({QStringLiteral("属性"), QStringLiteral("值")});
    m_properties->horizontalHeader()->setStretchLastSection(true);
    m_properties->verticalHeader()->hide();
    // Also fires for each item fillProperties puts in; propertyEdited ignores those through
    // m_filling. Choice rows report through their combo box instead.
    connect(m_properties, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (column == 1)
            propertyEdited(row);
    });
    m_fields = new FieldTree(this);
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // A data set's own item holds no expression to place.
        if (!item->parent())
            return;
        int band = m_canvas->currentBand();
        if (band < 0)
            band = m_canvas->bandOrder().value(0, -1);
        if (band < 0)
            return;
        // Objects are placed relative to the left margin, so margin and free position are added in
        // millimetres before scaling to canvas pixels.
        const QPointF at = m_canvas->bandBody(band).topLeft() +
                           QPointF((m_report.page.left + nextFreeLeft(band)) * m_canvas->scale() + 2, 2);
        m_canvas->placeObject(ObjectKind::Text, at.toPoint(), item->data(0, Qt::UserRole).toString());
    });
    auto *right = new QSplitter(Qt::Vertical, this);
    right->addWidget(m_fields);
    right->addWidget(m_properties);

    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(scroll);
    split->addWidget(right);
    // Extra width goes to the canvas in the middle; the side columns keep theirs.
    split->setStretchFactor(1, 1);
    split->setSizes({180, 700, 260});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(tools);
    layout->addWidget(palette);
    layout->addWidget(split);
    // Set before the window gets its size, so the resize that follows can already choose the
    // palette's style. Until then resizeEvent leaves the bar alone.
    m_paletteBar = palette;
    fitReportWindow(this, QSize(1200, 800));
    fillFields();
    fillBands();
    fillProperties();
}

// Fields added one after another go side by side along the band, not on top
// of each other; a band whose line is full starts again at the left margin.
double ReportDesigner::nextFreeLeft(int band) const
{
    // One millimetre right of the rightmost edge, whatever the objects' heights: edges at 30 and
    // 55 give 56. If a text were 40 mm wide and 190 mm printable, 56 would fit, but 160 would end
    // at 200, so the result would be 0.
    double left = 0;
    for (const ReportObject &object : m_report.bands.at(band).objects)
        left = std::max(left, object.rect.right() + 1);
    const double printable = pageSizeMm(m_report.page).width() - m_report.page.left - m_report.page.right;
    return left + defaultObjectSize(ObjectKind::Text).width() > printable ? 0 : left;
}

// On a narrow screen the palette shows its icons alone (the captions become
// tips), so every tool stays on the bar instead of behind its overflow arrow.
void ReportDesigner::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (!m_paletteBar)
        return;
    // Captions are switched on before measuring, so sizeHint() is the width they need. Measured
    // with icons alone it would be too small, and the captions could not return properly when the
    // window grows.
    m_paletteBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (m_paletteBar->sizeHint().width() > event->size().width())
        m_paletteBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void ReportDesigner::fillFields()
{
    m_fields->clear();
    for (const ReportDataSet &set : m_sets) {
        // A data set the caller bound nothing to offers no field.
        const QList<ReportField> fields = set.fields();
        if (fields.isEmpty())
            continue;
        auto *top = new QTreeWidgetItem(m_fields, {set.displayName()});
        for (const ReportField &field : fields) {
            auto *item = new QTreeWidgetItem(top, {field.caption});
            // The field list drags and places this expression, such as "[Orders.Customer]". The
            // two-argument arg() fills both places at once, so a "%2" inside a data set's name
            // stays as it is.
            item->setData(0, Qt::UserRole, QStringLiteral("[%1.%2]").arg(set.displayName(), field.caption));
        }
    }
    m_fields->expandAll();
}

void ReportDesigner::fillBands()
{
    // clear() and setCurrentRow() change the current row; the flag keeps the list's handler from
    // taking that for the user's choice and emptying the selection.
    m_filling = true;
    m_bands->clear();
    const QList<int> order = m_canvas->bandOrder();
    for (int band : order)
        m_bands->addItem(QStringLiteral("%1（%2）").arg(m_report.bands.at(band).name, bandKindCaption(m_report.bands.at(band).kind)));
    // Without a current band indexOf gives -1, which leaves no row chosen.
    m_bands->setCurrentRow(order.indexOf(m_canvas->currentBand()));
    m_filling = false;
}

void ReportDesigner::fillProperties()
{
    // Held until the table is complete, because each setItem emits cellChanged and would otherwise
    // write the shown values back as edits.
    m_filling = true;
    m_properties->setRowCount(0);
    m_rows.clear();
    const auto &selection = m_canvas->selection();
    const int band = m_canvas->currentBand();
    QVariantList values;
    // One object shows its own rows, no object those of the current band, and several objects an
    // empty table. The range check covers a band index that is out of date, as while
    // removeCurrentBand runs.
    if (selection.size() == 1) {
        const ReportObject *object = m_canvas->object(selection.first());
        m_rows = objectRows(object->kind);
        for (const Row &row : m_rows)
            values.append(objectValue(*object, row.key));
    } else if (selection.isEmpty() && band >= 0 && band < m_report.bands.size()) {
        m_rows = bandRows(m_report.bands.at(band).kind);
        for (const Row &row : m_rows)
            values.append(bandValue(m_report.bands.at(band), row.key));
    }
    m_properties->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows.at(i);
        auto *caption = new QTableWidgetItem(row.caption);
        // Enabled without editable: the caption can be read but not typed over. The check box
        // cells below leave out editable too, so only their tick changes.
        caption->setFlags(Qt::ItemIsEnabled);
        m_properties->setItem(i, 0, caption);
        auto *value = new QTableWidgetItem;
        if (row.type == Row::Bool) {
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            value->setCheckState(values.at(i).toBool() ? Qt::Checked : Qt::Unchecked);
        } else if (row.type == Row::Choice) {
            auto *box = new QComboBox(m_properties);
            for (const auto &[text, data] : row.choices)
                box->addItem(text, data);
            // A value that is among no choices gives -1 and is shown as the first one. The index
            // is set before connecting, so this is not reported as an edit.
            box->setCurrentIndex(qMax(0, box->findData(values.at(i))));
            connect(box, &QComboBox::currentIndexChanged, this, [this, i] { propertyEdited(i); });
            m_properties->setCellWidget(i, 1, box);
        } else {
            // Eight significant digits hide floating point noise: 12.5 shows as 12.5 and a third
            // of ten as 3.3333333.
            value->setText(row.type == Row::Number ? QString::number(values.at(i).toDouble(), 'g', 8) : values.at(i).toString());
        }
        m_properties->setItem(i, 1, value);
    }
    m_filling = false;
}

// Takes the edited cell back into the report: reads the value by the row's type, remembers the old
// state, writes to the object or band the table shows, then lays the canvas out again. Calls that
// come while the table is being filled are ignored.
void ReportDesigner::propertyEdited(int index)
{
    if (m_filling || index < 0 || index >= m_rows.size())
        return;
    const Row &row = m_rows.at(index);
    QVariant value;
    if (row.type == Row::Bool) {
        value = m_properties->item(index, 1)->checkState() == Qt::Checked;
    } else if (row.type == Row::Choice) {
        value = qobject_cast<QComboBox *>(m_properties->cellWidget(index, 1))->currentData();
    } else if (row.type == Row::Number) {
        bool ok = false;
        value = m_properties->item(index, 1)->text().trimmed().toDouble(&ok);
        // Text that is no number is dropped and the stored value shown again. This happens before
        // remember(), so it leaves no undo step.
        if (!ok) {
            fillProperties();
            return;
        }
    } else {
        value = m_properties->item(index, 1)->text();
    }
    m_canvas->remember();
    const auto &selection = m_canvas->selection();
    // The same choice as in fillProperties, so the value goes where it came from. With several
    // objects selected m_rows is empty and the index check above has already returned.
    if (selection.size() == 1) {
        setObjectValue(*m_canvas->object(selection.first()), row.key, value);
        // A moved or enlarged object may reach below its band, so the bands grow first and are
        // restacked after that.
        m_canvas->growBands();
    } else if (m_canvas->currentBand() >= 0)
        setBandValue(m_report.bands[m_canvas->currentBand()], row.key, value);
    m_canvas->restackBands();
    m_canvas->setModified(true);
    m_canvas->relayout();
    // The list shows the band's name, which may be what was edited.
    fillBands();
}

void ReportDesigner::addBand(BandKind kind)
{
    m_canvas->remember();
    Band band = newBand(m_report.uniqueBandName(kind), kind, 0, kind == BandKind::MasterData || kind == BandKind::DetailData ? 8 : 15);
    // Placed after the current band, or at the end.
    const QList<int> order = m_canvas->bandOrder();
    const int after = m_canvas->currentBand();
    // The top serves only to order the band until restackBands sets the real one. After a current
    // band at 20 the new one gets 20.5 and so sorts between it and the next.
    band.top = after >= 0 ? m_report.bands.at(after).top + 0.5 : (order.isEmpty() ? 0 : m_report.bands.at(order.last()).top + 1);
    m_report.bands.append(band);
    m_canvas->restackBands();
    m_canvas->setModified(true);
    // The band was appended, so its index is the last one, wherever it stands on the page.
    m_canvas->setCurrentBand(int(m_report.bands.size()) - 1);
    m_canvas->relayout();
    fillBands();
    fillProperties();
}

void ReportDesigner::removeCurrentBand()
{
    const int band = m_canvas->currentBand();
    if (band < 0 || band >= m_report.bands.size())
        return;
    m_canvas->remember();
    m_report.bands.removeAt(band);
    // The selection holds band indexes, which removeAt has shifted, so it is emptied and the
    // current band reset before anything uses them again.
    m_canvas->setSelection({});
    m_canvas->setCurrentBand(-1);
    m_canvas->restackBands();
    m_canvas->setModified(true);
    m_canvas->relayout();
    fillBands();
    fillProperties();
}

void ReportDesigner::moveCurrentBand(int step)
{
    const QList<int> order = m_canvas->bandOrder();
    const int at = order.indexOf(m_canvas->currentBand());
    const int to = at + step;
    // Both ends are checked: without a current band at is -1, and a step of 1 would make to a
    // valid 0.
    if (at < 0 || to < 0 || to >= order.size())
        return;
    m_canvas->remember();
    // Only the tops change places. The bands keep their indexes, so the current band and the
    // selection still mean the same ones.
    std::swap(m_report.bands[order.at(at)].top, m_report.bands[order.at(to)].top);
    // Swapped tops do not fit unequal heights: bands of 15 mm at 0 and 8 mm at 15 become 8 mm at 0
    // and 15 mm at 15, a gap of 7 mm until they are restacked.
    m_canvas->restackBands();
    m_canvas->setModified(true);
    m_canvas->relayout();
    fillBands();
}

// True also when there was nothing to save. Without a save handler, or when it refuses, the result
// is false and the report stays modified, so confirmClose keeps the window open.
bool ReportDesigner::save()
{
    if (!m_canvas->isModified())
        return true;
    if (!m_save || !m_save(encodeTemplate(m_report)))
        return false;
    m_canvas->setModified(false);
    return true;
}

void ReportDesigner::preview()
{
    // Shows the report as it stands on the canvas, saved or not.
    ReportPreview preview(m_report, m_sets, m_title, this);
    preview.exec();
}

void ReportDesigner::pageSetup()
{
    // The dialog writes into m_report.page, but remember() has to store the report from before. So
    // the old report is put back, remembered, and then replaced by the changed one. On false the
    // page was not touched and there is nothing to undo.
    Report before = m_report;
    if (!editPageSetup(m_report.page, this))
        return;
    const Report changed = m_report;
    m_report = before;
    m_canvas->remember();
    m_report = changed;
    m_canvas->setModified(true);
    m_canvas->relayout();
}

bool ReportDesigner::confirmClose()
{
    if (!m_canvas->isModified())
        return true;
    const auto answer = QMessageBox::question(this, QStringLiteral("报表设计"), QStringLiteral("模板已修改，是否保存？"),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return false;
    // No closes without saving; Yes closes only if the save succeeds, so a failed one does not
    // lose the changes.
    return answer == QMessageBox::No || save();
}

void ReportDesigner::closeEvent(QCloseEvent *event)
{
    // QDialog's own closeEvent is not called, because it goes through reject() and would ask a
    // second time.
    if (confirmClose())
        event->accept();
    else
        event->ignore();
}

// The Escape key and the close tool end here, so they ask the same question as the window's close
// button.
void ReportDesigner::reject()
{
    if (confirmClose())
        QDialog::reject();
}

} // namespace zelkor::report
