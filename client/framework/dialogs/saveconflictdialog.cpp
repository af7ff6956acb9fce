// The conflict dialog: the lines, each value whole in its cell, the dialog as
// wide and tall as its values need and the screen allows.
#include "client/framework/dialogs/saveconflictdialog.h"
#include "client/framework/controls/buttonrow.h"


#include <QBoxLayout>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace zelkor::client {

namespace {

// A value wrapped in its cell shows this many lines at most; a longer one scrolls there.
constexpr int kValueLines = 10;
// The margins of a cell around its choice and value, and the grid's line beside it.
constexpr int kCellMargin = 4;
constexpr int kGridLine = 1;
// A value column is never narrower than this.
constexpr int kNarrowestColumn = 80;

// One value of the dialog in its cell: in one line (a choice's own text, or
// a caption below a row's choice or without a choice), or wrapped in a box
// as tall as its text when a line of the cell cannot hold it.
struct ValueCell {
    QWidget *cell = nullptr;
    QVBoxLayout *layout = nullptr;
    QRadioButton *radio = nullptr;
    QLabel *label = nullptr;
    QTextEdit *box = nullptr;
    QString text;
    bool valueInRadio = false;
    int oneLine = 0;  // the cell's width with the value in one line

    bool wrapped() const { return box != nullptr; }
    bool needsWrapping(int width) const { return !wrapped() && oneLine > width; }

    void wrap()
    {
        if (valueInRadio) {
            radio->setText(QStringLiteral("采用此值"));
            radio->setToolTip(text);
            valueInRadio = false;
        }
        delete label;
        label = nullptr;
        box = new QTextEdit(cell);
        box->setReadOnly(true);
        box->setAcceptRichText(false);
        box->setPlainText(text);
        box->setLineWrapMode(QTextEdit::WidgetWidth);
        box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(box);
    }

    // The width the value needs without wrapping (its longest line).
    int naturalWidth() const
    {
        if (!wrapped())
            return oneLine;
        int longest = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            longest = std::max(longest, box->fontMetrics().horizontalAdvance(line));
        const int chrome = 2 * box->frameWidth() + int(std::ceil(2 * box->document()->documentMargin()));
        return 2 * kCellMargin + kGridLine + chrome + longest + 2;
    }

    // Sets the box as tall as its text at the cell's width, up to kValueLines lines.
    void fitBox(int cellWidth)
    {
        if (!box)
            return;
        const int frame = 2 * box->frameWidth();
        std::unique_ptr<QTextDocument> document(box->document()->clone());
        document->setTextWidth(std::max(1, cellWidth - 2 * kCellMargin - kGridLine - frame));
        const int margin = int(std::ceil(2 * document->documentMargin()));
        const int most = kValueLines * box->fontMetrics().lineSpacing() + margin;
        box->setFixedHeight(std::min(int(std::ceil(document->size().height())), most) + frame);
    }

    int height()
    {
        layout->invalidate();
        return layout->sizeHint().height();
    }
};

// choice: the caption of the choice itself (a row as a whole), the text then shown below it.
ValueCell conflictCell(QWidget *parent, const QString &text, QRadioButton **radio, const QString &name, bool ticked,
                       const QString &choice = QString())
{
    ValueCell value;
    value.text = text;
    value.cell = new QWidget(parent);
    value.layout = new QVBoxLayout(value.cell);
    value.layout->setContentsMargins(kCellMargin, 2, kCellMargin, 2);
    value.layout->setSpacing(2);
    value.layout->setAlignment(Qt::AlignTop);
    int oneLine = 0;
    if (radio) {
        value.valueInRadio = choice.isEmpty();
        *radio = value.radio = new QRadioButton(value.valueInRadio ? text : choice, value.cell);
        value.radio->setObjectName(name);
        // As wide as its mark and text: all of it takes a click.
        value.radio->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        value.radio->setChecked(ticked);
        value.layout->addWidget(value.radio);
        oneLine = value.radio->sizeHint().width();
    }
    if (!radio || (!choice.isEmpty() && !text.isEmpty())) {
        value.label = new QLabel(text, value.cell);
        value.label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value.label->setContentsMargins(20, 4, 0, 0);  // in line with the texts of the choices
        value.layout->addWidget(value.label);
        oneLine = std::max(oneLine, value.label->sizeHint().width());
    }
    value.oneLine = oneLine + 2 * kCellMargin + kGridLine;
    if (text.contains(QLatin1Char('\n')))
        value.wrap();  // several lines are never one
    return value;
}

// The frame the window manager puts around a window: as around the window
// the dialog opens over, else a title bar and borders reserved.
QMargins windowFrame(const QWidget *parent, const QWidget *dialog)
{
    if (const QWidget *window = parent ? parent->window() : nullptr; window && window->isVisible()) {
        const QRect inner = window->geometry(), outer = window->frameGeometry();
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
        if (!frame.isNull())
            return frame;
    }
    const int titleBar = dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog);
    return QMargins(8, titleBar + 8, 8, 8);
}

// The value columns share the grid's width (the fields' captions keep
// theirs); each row is as tall as its values at their widths. Fitted again
// whenever the grid's view changes its size.
class ConflictRows : public QObject
{
public:
    ConflictRows(QTableWidget *grid, QList<std::array<ValueCell, 3>> cells)
        : QObject(grid), m_grid(grid), m_cells(std::move(cells))
    {
        m_grid->viewport()->installEventFilter(this);
    }

    // The widths of the value columns in a view of a width.
    std::array<int, 3> columns(int view) const
    {
        const int share = std::max(kNarrowestColumn, (view - m_grid->columnWidth(0)) / 3);
        return {share, share, std::max(kNarrowestColumn, view - m_grid->columnWidth(0) - 2 * share)};
    }

    // Wraps the values a line of their column cannot hold.
    void wrapFor(const std::array<int, 3> &widths)
    {
        for (std::array<ValueCell, 3> &row : m_cells) {
            for (int c = 0; c < 3; ++c) {
                if (row[c].needsWrapping(widths[c]))
                    row[c].wrap();
            }
        }
    }

    // Sets the columns and rows for the widths; the rows' height.
    int fit(const std::array<int, 3> &widths)
    {
        int total = 0;
        for (int c = 0; c < 3; ++c)
            m_grid->setColumnWidth(c + 1, widths[c]);
        for (int r = 0; r < m_cells.size(); ++r) {
            int height = m_grid->verticalHeader()->defaultSectionSize();
            for (int c = 0; c < 3; ++c) {
                m_cells[r][c].fitBox(widths[c]);
                height = std::max(height, m_cells[r][c].height());
            }
            m_grid->setRowHeight(r, height);
            total += height;
        }
        return total;
    }

    // The widest a value column needs to show its values in one line, and
    // what the values shown in one line need at least.
    int natural() const
    {
        int widest = 0;
        for (const std::array<ValueCell, 3> &row : m_cells)
            for (const ValueCell &value : row)
                widest = std::max(widest, value.naturalWidth());
        return widest;
    }
    int leastInOneLine() const
    {
        int least = kNarrowestColumn;
        for (const std::array<ValueCell, 3> &row : m_cells)
            for (const ValueCell &value : row)
                if (!value.wrapped())
                    least = std::max(least, value.oneLine);
        return least;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A view that changes its width while it is being shown hears of it only as it shows.
        if (watched == m_grid->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            && m_grid->viewport()->width() != m_fittedView) {
            m_fittedView = m_grid->viewport()->width();
            fit(columns(m_fittedView));
        }
        return false;
    }

private:
    QTableWidget *m_grid;
    QList<std::array<ValueCell, 3>> m_cells;
    int m_fittedView = -1;
};

} // namespace

TFrmSaveConflict::TFrmSaveConflict(QWidget *parent, const QString &noun, const QList<ConflictField> &fields)
    : TZKRForm(parent), m_fields(fields)
{
    setObjectName(QStringLiteral("FrmSaveConflict"));
    setWindowTitle(QStringLiteral("保存冲突"));
    setBorderStyle(BorderStyle::Dialog);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        QStringLiteral("您修改的以下内容在您打开%1之后已被其他操作员修改并保存。请逐项选择要保存的值"
                       "（默认采用您的输入），然后按“保存”；按“取消”则不保存，您的输入保留在窗口中。\n"
                       "其他操作员修改、而您未修改的内容已自动合并。")
            .arg(noun.isEmpty() ? QStringLiteral("记录") : noun),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    gridConflict = new QTableWidget(int(fields.size()), 4, this);
    gridConflict->setObjectName(QStringLiteral("gridConflict"));
    gridConflict->setHorizontalHeaderLabels(
        {QStringLiteral("字段"), QStringLiteral("您的输入"), QStringLiteral("当前存储值"), QStringLiteral("原值")});
    gridConflict->verticalHeader()->hide();
    gridConflict->setSelectionMode(QAbstractItemView::NoSelection);
    gridConflict->setFocusPolicy(Qt::NoFocus);
    gridConflict->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridConflict->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    gridConflict->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridConflict->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QList<std::array<ValueCell, 3>> cells;
    for (int r = 0; r < fields.size(); ++r) {
        const ConflictField &f = fields[r];
        auto *caption = new QTableWidgetItem(f.caption);
        caption->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        caption->setFlags(Qt::ItemIsEnabled);
        gridConflict->setItem(r, 0, caption);
        auto *group = new QButtonGroup(this);
        QRadioButton *yours = nullptr, *stored = nullptr;
        std::array<ValueCell, 3> row{
            conflictCell(gridConflict, f.yours, &yours, QStringLiteral("yours_") + f.objectKey(), true, f.yoursChoice),
            conflictCell(gridConflict, f.stored, &stored, QStringLiteral("stored_") + f.objectKey(), false,
                         f.storedChoice),
            conflictCell(gridConflict, f.original, nullptr, QString(), false)};
        for (int c = 0; c < 3; ++c)
            gridConflict->setCellWidget(r, c + 1, row[c].cell);
        cells.append(row);
        group->addButton(yours);
        group->addButton(stored);
        m_storedChoices.append(stored);
    }
    gridConflict->resizeColumnToContents(0);
    auto *rows = new ConflictRows(gridConflict, std::move(cells));
    layout->addWidget(gridConflict, 1);

    const QList<QPushButton *> buttons = AddButtonRow(
        layout, this, {{"btnSave", QStringLiteral("保存(&S)")}, {"btnCancel", QStringLiteral("取消(&E)")}});
    connect(buttons[0], &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    buttons[0]->setDefault(true);

    // As wide as the values need in one line, as the screen allows; as tall
    // as the rows, as the screen allows: the rows beyond it scroll.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QMargins frame = windowFrame(parent, this);
    const QSize room = screen->availableGeometry().size().shrunkBy(frame);
    const QMargins margins = layout->contentsMargins();
    const int gridFrame = 2 * gridConflict->frameWidth();
    const int beside = margins.left() + margins.right() + gridFrame + gridConflict->columnWidth(0);
    const int width = std::clamp(beside + 3 * rows->natural(), std::min(880, room.width()), room.width());
    int view = width - margins.left() - margins.right() - gridFrame;
    rows->wrapFor(rows->columns(view));
    int rowsHeight = rows->fit(rows->columns(view));
    layout->invalidate();
    // Everything but the rows: the words above, the buttons below, the grid's frame and captions.
    const int gridHint = layout->itemAt(layout->indexOf(gridConflict))->sizeHint().height();
    const int outside = layout->totalHeightForWidth(width) - gridHint + gridFrame
                        + gridConflict->horizontalHeader()->sizeHint().height();
    if (outside + rowsHeight > room.height()) {
        // The rows scroll: their view loses the scroll bar's width.
        view -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, gridConflict->verticalScrollBar());
        rows->wrapFor(rows->columns(view));
        rowsHeight = rows->fit(rows->columns(view));
    }
    // Narrower, a value shown in one line would be cut.
    setMinimumWidth(std::min(width, beside + 3 * rows->leastInOneLine()
                                        + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, gridConflict)));
    resize(width, std::min(room.height(), outside + rowsHeight));
}

QList<bool> TFrmSaveConflict::StoredChosen() const
{
    QList<bool> chosen;
    for (const QPointer<QRadioButton> &stored : m_storedChoices)
        chosen.append(stored && stored->isChecked());
    return chosen;
}

std::optional<QList<bool>> AskConflicts(QWidget *window, const QString &noun, const QList<ConflictField> &lines)
{
    const QPointer<TFrmSaveConflict> dialog = new TFrmSaveConflict(window, noun, lines);
    const bool saved = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return std::nullopt;
    const QList<bool> chosen = dialog->StoredChosen();
    delete dialog.data();
    return saved ? std::optional<QList<bool>>(chosen) : std::nullopt;
}

} // namespace zelkor::client
