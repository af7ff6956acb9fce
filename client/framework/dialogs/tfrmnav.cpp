// The navigation page and its picture, painted rather than shipped so that it
// follows the modules' names and the CJK font of the machine.
#include "client/framework/dialogs/tfrmnav.h"

#include "common/uilook.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelkor::client {

// Draws a map of the program's modules and shows it in a scrollable form. The layout comes first:
// each module's box height follows from its number of functions, and the boxes are stacked into
// columns and centred on one another. Painting then goes from back to front: background, title,
// stage tags, links, and the module boxes over the link ends. The form's constructor builds the
// label and then fills it once with the finished picture. The global pointer is cleared by the
// destructor of the form it points at.
TFrmNav *FrmNav = nullptr;

namespace {

// The modules are initialised by position, so the order of the members matters. The box stays
// empty until the layout fills it, and the drawing helpers read it, so layout must come before
// painting. The column count is a divisor and must be at least 1.
struct NavModule {
    QString name;
    QColor colour;
    QStringList functions;
    int columns;  // of function chips inside the box
    QRectF box;   // placed by the layout below
};

constexpr int kDiagramWidth = 1000;
// Fixed, not derived from the boxes: the work column ends at 670 and the hint line starts at 730 -
// 34 = 696. One more chip row there adds 34 and would run into the hint, so this must grow with
// it.
constexpr int kDiagramHeight = 730;
constexpr qreal kHeaderHeight = 34;
constexpr qreal kPadding = 12;
constexpr qreal kChipHeight = 26;
constexpr qreal kChipGap = 8;

qreal boxHeight(const NavModule &m)
{
    // Rounds up, so that a partly filled last row still gets its space: 7 functions in 2 columns
    // give (7 + 1) / 2 = 4 rows.
    const int rows = int((m.functions.size() + m.columns - 1) / m.columns);
    // Each row counts a gap below it, and the last one is taken off again: 4 rows give 34 + 12 + 4
    // * 34 + 12 - 8 = 186.
    return kHeaderHeight + kPadding + rows * (kChipHeight + kChipGap) + kPadding - kChipGap;
}

// Stacks the boxes of one column from top, gap apart.
void stack(std::vector<NavModule *> column, qreal left, qreal width, qreal top, qreal gap)
{
    // The boxes are written through the pointers into the caller's modules; the order of the list
    // is the order from top to bottom.
    for (NavModule *m : column) {
        m->box = QRectF(left, top, width, boxHeight(*m));
        top += m->box.height() + gap;
    }
}

void drawArrowHead(QPainter &p, QPointF tip, QPointF direction)
{
    // The direction may have any length except zero, since it is divided by it to get a unit
    // vector.
    const qreal len = std::hypot(direction.x(), direction.y());
    const QPointF d = direction / len;
    // The normal to the direction; the head is 11 long and spreads 5.5 to either side of the
    // shaft.
    const QPointF n(-d.y(), d.x());
    const QPointF base = tip - d * 11;
    QPolygonF head;
    head << tip << base + n * 5.5 << base - n * 5.5;
    // The head is filled in the pen's colour; save and restore keep the caller's own brush for
    // what is drawn next.
    p.save();
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    p.restore();
}

void drawArrow(QPainter &p, QPointF from, QPointF to)
{
    // The shaft stops 8 short of the tip, so its blunt end stays inside the 11 long head. The two
    // points must therefore lie further apart than that.
    p.drawLine(from, to - (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y()) * 8);
    drawArrowHead(p, to, to - from);
}

// Joins the right edges of the sources to the left edges of the targets
// through one vertical bus, so that many-to-many links stay readable.
void drawBus(QPainter &p, const std::vector<const NavModule *> &sources, const std::vector<const NavModule *> &targets,
             qreal busX)
{
    // Start values beyond any box, so that the first centre replaces both. The bus then spans all
    // sources and targets: for the first one, from the customers' centre at 208 to the tasks' at
    // 594.
    qreal top = 1e9, bottom = -1e9;
    for (const NavModule *s : sources) {
        const qreal y = s->box.center().y();
        p.drawLine(QPointF(s->box.right(), y), QPointF(busX, y));
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    for (const NavModule *t : targets) {
        const qreal y = t->box.center().y();
        drawArrow(p, QPointF(busX, y), QPointF(t->box.left() - 1, y));
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    p.drawLine(QPointF(busX, top), QPointF(busX, bottom));
    // Dots mark where a source joins the bus. They are filled with the caller's brush, which has
    // to be set to the link colour beforehand.
    for (const NavModule *s : sources)
        p.drawEllipse(QPointF(busX, s->box.center().y()), 3, 3);
}

// Pen, brush and font are left changed afterwards, so whatever is drawn next must set its own.
void drawModule(QPainter &p, const NavModule &m)
{
    const QRectF box = m.box;
    // Shadow, body, header band.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawRoundedRect(box.translated(3, 4), 10, 10);
    QColor body = m.colour;
    body.setAlpha(30);
    // An opaque white body goes under the faint tint, otherwise the shadow and the link ends would
    // show through.
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 10, 10);
    p.setBrush(body);
    p.setPen(QPen(m.colour, 1.5));
    p.drawRoundedRect(box, 10, 10);

    QPainterPath header;
    header.addRoundedRect(box, 10, 10);
    QPainterPath band;
    band.addRect(QRectF(box.left(), box.top(), box.width(), kHeaderHeight));
    p.setPen(Qt::NoPen);
    p.setBrush(m.colour);
    // Cutting the band out of the rounded outline rounds the header's upper corners and keeps its
    // lower edge straight.
    p.drawPath(header.intersected(band));
    p.setPen(Qt::white);
    p.setFont(HeiFont(17, true));
    p.drawText(QRectF(box.left(), box.top(), box.width(), kHeaderHeight), Qt::AlignCenter, m.name);

    // What is left after the padding and the gaps is shared evenly: a 250 wide box with 2 columns
    // gives (250 - 24 - 8) / 2 = 109.
    const qreal chipWidth = (box.width() - 2 * kPadding - (m.columns - 1) * kChipGap) / m.columns;
    p.setFont(SongFont(14));
    for (int i = 0; i < m.functions.size(); ++i) {
        // Fills row by row: with 2 columns, index 5 lands in row 2, column 1, both counted from 0.
        const int row = i / m.columns;
        const int col = i % m.columns;
        const QRectF chip(box.left() + kPadding + col * (chipWidth + kChipGap),
                          box.top() + kHeaderHeight + kPadding + row * (kChipHeight + kChipGap), chipWidth,
                          kChipHeight);
        p.setPen(QPen(m.colour.lighter(130), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(chip, 5, 5);
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawText(chip, Qt::AlignCenter, m.functions.at(i));
    }
}

void drawStage(QPainter &p, const QString &text, qreal centreX, qreal y, const QColor &colour)
{
    // The font is set before measuring, because the tag's width comes from the painter's current
    // font metrics.
    p.setFont(HeiFont(15, true));
    const qreal width = p.fontMetrics().horizontalAdvance(text) + 32;
    const QRectF tag(centreX - width / 2, y, width, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(tag, 13, 13);
    p.setPen(Qt::white);
    p.drawText(tag, Qt::AlignCenter, text);
}

} // namespace

QImage TFrmNav::NavigationDiagram()
{
    NavModule system{QStringLiteral("系统管理"), QColor(0x4A, 0x5F, 0x8C),
                     {QStringLiteral("系统配置"), QStringLiteral("权限管理"), QStringLiteral("角色信息"),
                      QStringLiteral("操作日志"), QStringLiteral("系统公告"), QStringLiteral("审核设置"),
                      QStringLiteral("修改密码")},
                     2, {}};
    NavModule base{QStringLiteral("基本信息"), QColor(0x2E, 0x86, 0xC1),
                   {QStringLiteral("部门信息"), QStringLiteral("人员信息"), QStringLiteral("数据资料"),
                    QStringLiteral("分类信息"), QStringLiteral("地区编码"), QStringLiteral("客户分类"),
                    QStringLiteral("行业分类"), QStringLiteral("客户来源")},
                   2, {}};
    NavModule customers{QStringLiteral("客户管理"), QColor(0xD9, 0x82, 0x0B),
                        {QStringLiteral("客户信息管理"), QStringLiteral("客户联系人"), QStringLiteral("联系记录"),
                         QStringLiteral("客户公海"), QStringLiteral("归海延期审批"), QStringLiteral("生日提醒")},
                        2, {}};
    NavModule employees{QStringLiteral("员工中心"), QColor(0x1E, 0x9A, 0x5A),
                        {QStringLiteral("办公日志"), QStringLiteral("工作计划"), QStringLiteral("工作总结"),
                         QStringLiteral("文档管理"), QStringLiteral("消息沟通"), QStringLiteral("知识宝库"),
                         QStringLiteral("建议汇总"), QStringLiteral("BUG管理")},
                        2, {}};
    NavModule tasks{QStringLiteral("任务管理"), QColor(0x8E, 0x44, 0xAD),
                    {QStringLiteral("备选任务"), QStringLiteral("所有任务列表"), QStringLiteral("个人任务列表"),
                     QStringLiteral("任务进度信息"), QStringLiteral("任务提醒")},
                    2, {}};
    NavModule queries{QStringLiteral("查询中心"), QColor(0xC0, 0x39, 0x2B),
                      {QStringLiteral("客户信息查询"), QStringLiteral("联系记录查询"), QStringLiteral("客户联系人查询"),
                       QStringLiteral("客户分类情况分析"), QStringLiteral("客户状态情况分析"),
                       QStringLiteral("客户联系情况分析")},
                      1, {}};

    const qreal top = 132;
    // System 132 to 318, base 374 to 560; the column is moved down below, once the height of the
    // work column is known.
    stack({&system, &base}, 40, 250, top, 56);
    stack({&customers, &employees, &tasks}, 380, 290, top, 24);
    const qreal columnBottom = tasks.box.bottom();
    queries.box = QRectF(760, 0, 200, boxHeight(queries));
    // Centred on the work column: 132 + (538 - 254) / 2 = 274.
    queries.box.moveTop(top + (columnBottom - top - queries.box.height()) / 2);
    // The setup column is centred on the work column too.
    const qreal setupHeight = base.box.bottom() - system.box.top();
    // Both boxes move by the same amount, (538 - 428) / 2 = 55, which keeps the gap between them.
    // This has to happen before the stage tags and links read their positions.
    const qreal shift = (columnBottom - top - setupHeight) / 2;
    system.box.translate(0, shift);
    base.box.translate(0, shift);

    QImage image(kDiagramWidth, kDiagramHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient background(0, 0, 0, kDiagramHeight);
    background.setColorAt(0, QColor(0xF7, 0xFA, 0xFD));
    background.setColorAt(1, QColor(0xE6, 0xEE, 0xF7));
    // A new QImage holds uninitialised pixels, so this fill must cover all of it before anything
    // else is painted.
    p.fillRect(image.rect(), background);

    p.setPen(QColor(0x1F, 0x3A, 0x5F));
    p.setFont(HeiFont(28, true));
    p.drawText(QRectF(0, 22, kDiagramWidth, 40), Qt::AlignCenter, QStringLiteral("Zelkor客户关系管理软件 系统功能导航图"));
    p.setPen(QPen(QColor(0x1F, 0x3A, 0x5F, 90), 1));
    p.drawLine(QPointF(300, 70), QPointF(kDiagramWidth - 300, 70));

    const QColor stageColour(0x5D, 0x6D, 0x7E);
    drawStage(p, QStringLiteral("基础设置"), system.box.center().x(), 88, stageColour);
    drawStage(p, QStringLiteral("日常业务"), customers.box.center().x(), 88, stageColour);
    drawStage(p, QStringLiteral("查询分析"), queries.box.center().x(), 88, stageColour);

    // Links first, so that the boxes lie on top of their ends.
    QPen link(QColor(0x5D, 0x6D, 0x7E), 2);
    p.setPen(link);
    p.setBrush(link.color());
    drawArrow(p, QPointF(system.box.center().x(), system.box.bottom() + 2),
              QPointF(base.box.center().x(), base.box.top() - 1));
    // Each bus runs midway between its columns: 335 between the edges 290 and 380, 715 between 670
    // and 760.
    drawBus(p, {&system, &base}, {&customers, &employees, &tasks}, 335);
    drawBus(p, {&customers, &employees, &tasks}, {&queries}, 715);

    for (const NavModule *m : {&system, &base, &customers, &employees, &tasks, &queries})
        drawModule(p, *m);

    p.setPen(QColor(0x6B, 0x7B, 0x8C));
    p.setFont(SongFont(13));
    p.drawText(QRectF(0, kDiagramHeight - 34, kDiagramWidth, 20), Qt::AlignCenter,
               QStringLiteral("提示：各功能可从主菜单或工具栏打开；灰色箭头表示业务数据的流向"));
    // The painter lets go of the image before it is returned; otherwise it would still be active
    // on it at that point.
    p.end();
    return image;
}

TFrmNav::TFrmNav(QWidget *parent)
    : TZKRForm(parent)
{
    // Closing the form deletes it, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("系统功能导航图"));

    auto *area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    // The label fills a larger viewport, where its alignment centres the picture; a viewport
    // smaller than the picture gets scroll bars.
    area->setWidgetResizable(true);
    area->setAlignment(Qt::AlignCenter);
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    // The scroll area takes ownership of the label, which is why it was created without a parent.
    area->setWidget(Image1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);

    // Comes last because it needs the label to exist.
    FormCreate();
}

TFrmNav::~TFrmNav()
{
    // Only a pointer to this very form is cleared, so that deleting one form does not lose another
    // that has taken its place.
    if (FrmNav == this)
        FrmNav = nullptr;
}

void TFrmNav::FormCreate()
{
    // Widgets paint into a back buffer already; the picture is made once here.
    Image1->setPixmap(QPixmap::fromImage(NavigationDiagram()));
}

} // namespace zelkor::client
