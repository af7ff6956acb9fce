// The template format, expressions and page preparation.
#include "reportfixtures.h"

#include "platform/report/moneytext.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportformat.h"

#include <gtest/gtest.h>

namespace reportengine_test {

using namespace zelkor::report;
using namespace zelkor::report::testing;

// Tests the binary template format, the bracketed field expressions, the Chinese capital money
// text and the splitting of a report into pages. The fixtures' listTable and listReport supply
// data and a list layout; everyKindReport extends that layout with a summary band holding one
// object per object kind, as input for the format tests. The engine tests pass a report and its
// data sets to prepareReport, then reduce the resulting pages with pageTexts to texts or with
// rowsOn to row counts. Data sets take plain pointers from the owning tables, so a table has to
// stay alive while its sets are in use.
Report everyKindReport()
{
    Report report = listReport(QStringLiteral("客户"));
    report.page.landscape = true;
    report.page.left = 15;
    report.cutLastPage = true;
    // The reference points into report.bands, so no further band may be added while summary is in
    // use.
    Band &summary = report.bands.emplace_back(newBand(QStringLiteral("Summary1"), BandKind::Summary, 80, 30));
    for (int kind = kFirstObjectKind; kind <= kLastObjectKind; ++kind) {
        ReportObject object;
        object.kind = ObjectKind(kind);
        object.name = report.uniqueObjectName(object.kind);
        object.rect = QRectF(kind * 5, 1, 20, 10);
        object.props.insert(QStringLiteral("text"), QStringLiteral("[客户.AMOUNT]"));
        object.props.insert(QStringLiteral("fontSize"), 12.5);
        object.props.insert(QStringLiteral("bold"), true);
        object.props.insert(QStringLiteral("align"), int(Qt::AlignCenter));
        // The length is given because the data contains a zero byte: without the 6 the array would
        // end after the first four bytes.
        object.props.insert(QStringLiteral("image"), QByteArray("\x89PNG\0\1", 6));
        object.props.insert(QStringLiteral("none"), QVariant());
        summary.objects.append(object);
    }
    return report;
}

TEST(ReportFormat, EveryBandAndObjectKindSurvivesTheRoundTrip)
{
    const Report report = everyKindReport();
    const QByteArray stream = encodeTemplate(report);
    const Report back = decodeTemplate(stream);
    // Encoding the decoded report again compares whatever the encoder writes without needing an
    // equality operator. A field the encoder left out would go unnoticed here, so the checks below
    // look at the decoded values directly.
    EXPECT_EQ(encodeTemplate(back), stream);
    ASSERT_EQ(back.bands.size(), report.bands.size());
    EXPECT_TRUE(back.page.landscape);
    EXPECT_TRUE(back.cutLastPage);
    // One object per kind from kFirstObjectKind to kLastObjectKind gives this count only while the
    // first kind is 1.
    EXPECT_EQ(back.bands.last().objects.size(), kLastObjectKind);
    EXPECT_EQ(back.bands.last().objects.at(1).props.value(QStringLiteral("image")).toByteArray(), QByteArray("\x89PNG\0\1", 6));
    // The lower-case name has to find MasterData1, so the lookup must ignore case.
    EXPECT_EQ(back.findBand(QStringLiteral("masterdata1"))->dataSet, QStringLiteral("客户"));
}

TEST(ReportFormat, AnEmptyStreamIsAnEmptyReport)
{
    // Zero bytes are valid input and give an empty report, which is why the loop over cut streams
    // further down starts at size 1.
    EXPECT_TRUE(decodeTemplate(QByteArray()).isEmpty());
    EXPECT_TRUE(decodeTemplate(encodeTemplate(Report())).isEmpty());
}

TEST(ReportFormat, BadStreamsAreRefusedWithAChineseReason)
{
    const QByteArray good = encodeTemplate(everyKindReport());
    // Shows that the unmodified stream decodes, so the refusals of its altered copies come from
    // the bytes changed.
    ASSERT_NO_THROW(decodeTemplate(good));
    QByteArray newer = good;
    // The version is the byte at index 4, behind the first four bytes of the stream.
    newer[4] = char(kTemplateVersion + 1);
    QByteArray badKind = encodeTemplate(listReport(QStringLiteral("T")));
    // The first band's kind byte follows its name.
    const qsizetype nameAt = badKind.indexOf("PageHeader1");
    // PageHeader1 has 11 characters, so nameAt + 11 is the byte right after the name.
    badKind[nameAt + 11] = char(99);
    QByteArray nan = good;
    // Eight bytes of 0xff read as a double are a NaN. The stream keeps its length and structure,
    // so the decoder has to look at the value itself to refuse it.
    std::fill(nan.begin() + 10, nan.begin() + 18, char(0xff));
    // The stream over the cap consists of Z bytes and so is no template either; expecting the size
    // message for it means the length is tested before the format.
    const struct {
        const char *name;
        QByteArray stream;
        QString says;
    } cases[] = {
        {"another format", QByteArray("PK\3\4 a zip file"), QStringLiteral("不是本系统的打印模板")},
        {"newer version", newer, QStringLiteral("不受本程序支持")},
        {"over the cap", QByteArray(kMaxTemplateBytes + 1, 'Z'), QStringLiteral("超过")},
        {"trailing bytes", good + "x", QStringLiteral("已损坏")},
        {"unknown band kind", badKind, QStringLiteral("已损坏")},
        {"not a number", nan, QStringLiteral("已损坏")},
    };
    for (const auto &c : cases) {
        try {
            decodeTemplate(c.stream);
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const TemplateError &error) {
            EXPECT_TRUE(error.message().contains(c.says)) << c.name << ": " << error.message().toStdString();
        }
    }
    // Every cut of a good stream is refused, never read past its end.
    for (qsizetype size = 1; size < good.size(); ++size)
        EXPECT_THROW(decodeTemplate(good.left(size)), TemplateError) << "cut at " << size;
}

TEST(ReportExpressions, FieldsByAliasAndCaptionAndUnknownNamesPrintEmpty)
{
    auto table = listTable(3);
    ReportDataSet set(QStringLiteral("RMDBDataSet1"), table.get());
    set.aliasName = QStringLiteral("客户");
    // An entry pairs a field name with a caption, and expressions accept both. The empty caption
    // hides CITY even under its own name: the row used here has the city 宁波, yet [客户.CITY] has to
    // print nothing.
    set.fieldAliases = {QStringLiteral("CODE=编号"), QStringLiteral("NAME=名称"), QStringLiteral("AMOUNT=金额"),
                        QStringLiteral("CITY=")};
    const ReportDataSets sets{set};
    ExpressionContext context;
    context.sets = &sets;
    // Rows count from 0, so 1 selects 客户2. The key is the address of the element inside sets,
    // which is a copy of set; &set would be a different key.
    context.rows[&sets.first()] = 1;
    const struct {
        QString text, format, expected;
    } cases[] = {
        {QStringLiteral("[客户.名称]"), {}, QStringLiteral("客户2")},
        {QStringLiteral("[RMDBDataSet1.CODE]/[客户.\"编号\"]"), {}, QStringLiteral("C00002/C00002")},
        {QStringLiteral("[客户.金额]"), QStringLiteral("#,##0.00"), QStringLiteral("21.00")},
        {QStringLiteral("[客户.城市]|[客户.CITY]"), {}, QStringLiteral("|")},
        {QStringLiteral("[无此数据集.名称]"), {}, QString()},
        {QStringLiteral("[客户.无此字段]x"), {}, QStringLiteral("x")},
        {QStringLiteral("未闭合[客户.名称"), {}, QStringLiteral("未闭合[客户.名称")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(evaluateText(c.text, context, c.format), c.expected) << c.text.toStdString();
    EXPECT_EQ(formatValue(1234567.891, QStringLiteral("#,##0.00")), QStringLiteral("1,234,567.89"));
    EXPECT_EQ(formatValue(QDate(2026, 3, 4), QStringLiteral("yyyy年M月d日")), QStringLiteral("2026年3月4日"));
}

TEST(ReportMoney, AmountsInChineseCapitals)
{
    // The cases cover the rules for 零 and 整. In 1001.01 one 零 stands for the empty hundreds and
    // tens and another for the empty 角; 100020003 splits into 1, 0002 and 0003, giving 零 after 亿
    // and after 万. 整 closes an amount without 分, and 0.07 drops the 元 part.
    const struct {
        double amount;
        QString text;
    } cases[] = {
        {0, QStringLiteral("零元整")},
        {1234.5, QStringLiteral("壹仟贰佰叁拾肆元伍角整")},
        {1001.01, QStringLiteral("壹仟零壹元零壹分")},
        {100000, QStringLiteral("壹拾万元整")},
        {105000.3, QStringLiteral("壹拾万伍仟元叁角整")},
        {100020003, QStringLiteral("壹亿零贰万零叁元整")},
        {0.07, QStringLiteral("柒分")},
        {-12, QStringLiteral("负壹拾贰元整")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chineseMoneyText(c.amount), c.text) << c.amount;
}

// The texts of one page, top to bottom.
QStringList pageTexts(const PreparedPage &page)
{
    // Items are taken in stored order without sorting, so tests that compare whole lists or the
    // first text also check the order in which the engine emits them.
    QStringList texts;
    for (const PreparedItem &item : page.items)
        if (!item.text.isEmpty())
            texts.append(item.text);
    return texts;
}

// Recognises a data cell by its exact size of 45 by 8 mm and divides by the four columns of a row.
// Filled cells without text are not counted, while blank cells count whatever their text. A change
// to the cell size or column count in the fixture has to be repeated here.
int rowsOn(const PreparedPage &page, bool blank)
{
    int cells = 0;
    for (const PreparedItem &item : page.items)
        cells += item.blank == blank && item.rect.width() == 45 && item.rect.height() == 8
                 && !(blank == false && item.text.isEmpty());
    return cells / 4;
}

TEST(ReportEngine, AListBreaksIntoPagesNumberedAgainstTheirTotal)
{
    auto table = listTable(100);
    const ReportDataSets sets{ReportDataSet(QStringLiteral("T"), table.get())};
    const PreparedReport prepared = prepareReport(listReport(QStringLiteral("T")), sets);
    // 297 - 10 - 10 margins - 10 footer - 12 header - 8 column header: 257 mm for rows of 8 mm.
    const int perPage = int((297 - 20 - 10 - 12 - 8) / 8);
    // Rounds up: 30 rows fit on a page, so (100 + 29) / 30 gives 4 pages, holding 30, 30, 30 and
    // 10 rows.
    const int pages = (100 + perPage - 1) / perPage;
    ASSERT_EQ(prepared.pages.size(), pages);
    int rows = 0;
    for (int i = 0; i < pages; ++i) {
        const QStringList texts = pageTexts(prepared.pages.at(i));
        // The total is known only once the last page is laid out, yet the first page has to show
        // it too.
        EXPECT_TRUE(texts.contains(QStringLiteral("第 %1 页 共 %2 页").arg(i + 1).arg(pages))) << i;
        EXPECT_EQ(texts.first(), QStringLiteral("客户清单"));
        const int here = rowsOn(prepared.pages.at(i), false);
        EXPECT_EQ(here, i + 1 < pages ? perPage : 100 - perPage * (pages - 1));
        rows += here;
    }
    EXPECT_EQ(rows, 100);
    EXPECT_TRUE(pageTexts(prepared.pages.last()).contains(QStringLiteral("客户100")));
    EXPECT_EQ(prepareReport(listReport(QStringLiteral("T")), sets, {1}).pages.size(), 1);
}

TEST(ReportEngine, BlankRowsFillEveryPageExactly)
{
    // The counts stand for no data, a partly filled page, one row more than the 30 that fit, and a
    // second page with 10 rows.
    for (int rows : {0, 5, 31, 40}) {
        auto table = listTable(rows);
        const ReportDataSets sets{ReportDataSet(QStringLiteral("T"), table.get())};
        Report report = listReport(QStringLiteral("T"));
        report.findBand(QStringLiteral("MasterData1"))->autoAppendBlank = true;
        const PreparedReport prepared = prepareReport(report, sets);
        const int perPage = int((297 - 20 - 10 - 12 - 8) / 8);
        // Without rows there is still one page, made up of 30 blank rows; 31 rows give a second
        // page with 1 filled and 29 blank rows.
        ASSERT_EQ(prepared.pages.size(), qMax(1, (rows + perPage - 1) / perPage)) << rows;
        for (const PreparedPage &page : prepared.pages)
            EXPECT_EQ(rowsOn(page, false) + rowsOn(page, true), perPage) << rows;
    }
}

TEST(ReportEngine, TheContinuousModeEndsWithAPageOfContentHeightAndNoFooter)
{
    auto table = listTable(40);
    const ReportDataSets sets{ReportDataSet(QStringLiteral("T"), table.get())};
    Report report = listReport(QStringLiteral("T"));
    report.cutLastPage = true;
    // A footer of no height gives its 10 mm back to the rows, and its text must not be printed.
    // The object's own height is set to 0 as well as the band's.
    Band *footer = report.findBand(QStringLiteral("PageFooter1"));
    footer->top = 0;
    footer->height = 0;
    footer->objects.first().rect.setHeight(0);
    const PreparedReport prepared = prepareReport(report, sets);
    ASSERT_EQ(prepared.pages.size(), 2);
    // 257 / 8 gives 32 rows on the first page and leaves 8 for the last, whose height is then 10 +
    // 12 + 8 + 64 + 10 = 104 mm instead of 297.
    const int perPage = int((297 - 20 - 12 - 8) / 8);
    const int lastRows = 40 - perPage;
    EXPECT_EQ(rowsOn(prepared.pages.at(0), false), perPage);
    EXPECT_DOUBLE_EQ(prepared.pages.last().size.height(), 10 + 12 + 8 + lastRows * 8 + 10);
    for (const PreparedPage &page : prepared.pages)
        for (const QString &text : pageTexts(page))
            EXPECT_FALSE(text.startsWith(QStringLiteral("第 "))) << text.toStdString();
}

TEST(ReportEngine, MasterRowsCarryTheirDetailRowsAndGroupsBreakOnChange)
{
    auto masters = listTable(4);
    // A group ends when its expression changes from one row to the next, so equal cities have to
    // be adjacent. Unsorted, the cities alternate and the four masters would form four groups.
    masters->setSort({{QStringLiteral("CITY"), true}, {QStringLiteral("CODE"), true}});
    auto details = listTable(8);
    ReportDataSet master(QStringLiteral("M"), masters.get());
    ReportDataSet detail(QStringLiteral("D"), details.get());
    // Each detail row belongs to the master of its city.
    detail.masterName = QStringLiteral("M");
    // The link is by city and not by a unique key, so 客户2 and 客户4 both carry the same four
    // details. LINE# starts again at 1 under each master.
    detail.masterFields = {QStringLiteral("CITY")};
    detail.detailFields = {QStringLiteral("CITY")};
    const ReportDataSets sets{master, detail};
    Report report;
    Band group = newBand(QStringLiteral("GroupHeader1"), BandKind::GroupHeader, 0, 6);
    group.groupExpression = QStringLiteral("[M.CITY]");
    group.objects.append(textObject(QStringLiteral("城市：[M.CITY]"), QRectF(0, 0, 50, 6)));
    Band m = newBand(QStringLiteral("MasterData1"), BandKind::MasterData, 10, 6);
    m.dataSet = QStringLiteral("M");
    m.objects.append(textObject(QStringLiteral("主[M.NAME]"), QRectF(0, 0, 50, 6)));
    Band d = newBand(QStringLiteral("DetailData1"), BandKind::DetailData, 20, 6);
    d.dataSet = QStringLiteral("D");
    d.objects.append(textObject(QStringLiteral("明[LINE#][D.NAME]"), QRectF(10, 0, 50, 6)));
    Band groupFooter = newBand(QStringLiteral("GroupFooter1"), BandKind::GroupFooter, 30, 6);
    groupFooter.objects.append(textObject(QStringLiteral("小计[M.CITY]"), QRectF(0, 0, 50, 6)));
    // The bands are added out of order on purpose: the output has to follow their roles and
    // positions, not their place in this list.
    report.bands = {d, groupFooter, m, group};
    const PreparedReport prepared = prepareReport(report, sets);
    ASSERT_EQ(prepared.pages.size(), 1);
    const QStringList texts = pageTexts(prepared.pages.first());
    const QStringList expected{
        QStringLiteral("城市：宁波"), QStringLiteral("主客户2"), QStringLiteral("明1客户2"), QStringLiteral("明2客户4"),
        QStringLiteral("明3客户6"), QStringLiteral("明4客户8"), QStringLiteral("主客户4"), QStringLiteral("明1客户2"),
        QStringLiteral("明2客户4"), QStringLiteral("明3客户6"), QStringLiteral("明4客户8"), QStringLiteral("小计宁波"),
        QStringLiteral("城市：杭州"), QStringLiteral("主客户1"), QStringLiteral("明1客户1"), QStringLiteral("明2客户3"),
        QStringLiteral("明3客户5"), QStringLiteral("明4客户7"), QStringLiteral("主客户3"), QStringLiteral("明1客户1"),
        QStringLiteral("明2客户3"), QStringLiteral("明3客户5"), QStringLiteral("明4客户7"), QStringLiteral("小计杭州")};
    EXPECT_EQ(texts, expected);
}

TEST(ReportEngine, KeepTogetherMovesAMasterWithItsDetailsToTheNextPage)
{
    auto masters = listTable(2);
    auto details = listTable(30);
    // No masterName is set, so the details are not filtered and both masters carry the full 30
    // rows.
    ReportDataSet detail(QStringLiteral("D"), details.get());
    const ReportDataSets sets{ReportDataSet(QStringLiteral("M"), masters.get()), detail};
    Report report;
    report.page.paperSize = -1;
    report.page.width = 100;
    report.page.height = 200;
    Band m = newBand(QStringLiteral("MasterData1"), BandKind::MasterData, 0, 10);
    m.dataSet = QStringLiteral("M");
    m.objects.append(textObject(QStringLiteral("[M.NAME]"), QRectF(0, 0, 50, 10)));
    Band d = newBand(QStringLiteral("DetailData1"), BandKind::DetailData, 20, 5);
    d.dataSet = QStringLiteral("D");
    d.objects.append(textObject(QStringLiteral("[D.NAME]"), QRectF(0, 0, 50, 5)));
    for (bool together : {false, true}) {
        m.keepTogether = together;
        // The list holds copies of the bands, so keepTogether has to be set on m before this line.
        report.bands = {m, d};
        // Without the page footer 180 mm hold the first master and 30 details
        // (160 mm); the second master's 160 mm do not fit the 20 mm left.
        const PreparedReport prepared = prepareReport(report, sets);
        // When not kept together, the 20 mm left on the first page take the second master and two
        // details, so the next page starts with detail 客户3. That keeps the detail named 客户2 from
        // being mistaken for the master of the same name.
        const QStringList second = pageTexts(prepared.pages.at(1));
        EXPECT_EQ(second.first() == QStringLiteral("客户2"), together) << together;
    }
}

} // namespace reportengine_test
