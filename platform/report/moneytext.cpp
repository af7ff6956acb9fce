// Chinese capital amounts: four-digit sections of 仟佰拾, joined by 万 and 亿,
// with one 零 for each run of zeros between digits, then 角 and 分.
#include "platform/report/moneytext.h"

#include <QStringList>

#include <cmath>

namespace zelkor::report {

namespace {

// Spells an amount in two layers: it is rounded to whole cents, the yuan part is cut into
// four-digit sections from the right, and each section is spelled digit by digit. A flag in each
// of the two loops holds back a 零 until a later nonzero digit or section needs it, so trailing
// zeros are not spelled.
const QString kMoneyDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString kDigitUnits[4] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
const QString kSectionUnits[4] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万亿")};

// One section of up to four digits; a run of zeros between digits reads as one 零.
QString sectionText(int part)
{
    QString text;
    bool zero = false;
    for (int unit = 3, scale = 1000; unit >= 0; --unit, scale /= 10) {
        const int digit = part / scale % 10;
        if (digit == 0) {
            // Leading zeros raise no flag; integerText fills the gap in front of a section below
            // 1000.
            zero = zero || !text.isEmpty();
            continue;
        }
        if (zero)
            text += kMoneyDigits.at(0);
        zero = false;
        text += kMoneyDigits.at(digit) + kDigitUnits[unit];
    }
    return text;
}

QString integerText(qint64 value)
{
    if (value == 0)
        return kMoneyDigits.at(0);
    QList<int> parts;
    for (; value > 0; value /= 10000)
        parts.prepend(int(value % 10000));
    QString text;
    bool zero = false;
    for (int i = 0; i < parts.size(); ++i) {
        const int part = parts.at(i);
        if (part == 0) {
            zero = zero || !text.isEmpty();
            continue;
        }
        // 10203 splits into 1 and 203; 203 is below 1000, so it reads 壹万零贰佰零叁. In 100000005 the
        // empty middle section raises the flag and one 零 follows 亿.
        if (!text.isEmpty() && (zero || part < 1000))
            text += kMoneyDigits.at(0);
        zero = false;
        text += sectionText(part) + kSectionUnits[qMin(int(parts.size()) - 1 - i, 3)];
    }
    return text;
}

} // namespace

QString chineseMoneyText(double amount)
{
    if (!std::isfinite(amount))
        return QString();
    const bool negative = amount < 0;
    // Rounding once, before the split, lets a carry reach the yuan: 0.999 becomes 100 cents and
    // reads 壹元整.
    const qint64 cents = qint64(std::llround(std::fabs(amount) * 100));
    const qint64 yuan = cents / 100;
    const int jiao = int(cents / 10 % 10);
    const int fen = int(cents % 10);
    QString text = negative ? QStringLiteral("负") : QString();
    if (yuan > 0 || (jiao == 0 && fen == 0))
        text += integerText(yuan) + QStringLiteral("元");
    if (jiao == 0 && fen == 0)
        return text + QStringLiteral("整");
    // A zero jiao is spelled only between yuan and fen: 1.05 reads 壹元零伍分, 0.05 just 伍分.
    if (jiao > 0)
        text += kMoneyDigits.at(jiao) + QStringLiteral("角");
    else if (yuan > 0)
        text += kMoneyDigits.at(0);
    if (fen > 0)
        text += kMoneyDigits.at(fen) + QStringLiteral("分");
    else
        text += QStringLiteral("整");
    return text;
}

} // namespace zelkor::report
