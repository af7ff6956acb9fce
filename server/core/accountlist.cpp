// AccountSet.xml: reading and writing the account list's data packet.
#include "server/core/accountlist.h"

#include "server/core/safefile.h"
#include "server/core/serverlog.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace zelkor::server {

namespace {
// Keeps the account list in an XML data packet: a METADATA block describing the columns, then one
// ROW element per account with its values as attributes. Saving runs from the rows through toXml
// to SafeFile, and loading runs back through fromXml, which hands over the rows it reached even
// when the text is broken. The load step relies on this to set a damaged file aside and continue
// with the recovered accounts. The lookups work on the rows in memory and never touch the file.
struct Column {
    const char *name;
    const char *type;
    int width;
    bool required;
};

// This table feeds only the METADATA block. writeRow and readRow spell the attribute names
// themselves, so a new column has to be added in all three places. A width of 0 means that no
// WIDTH attribute is written, and required is only declared, not enforced on the rows.
const Column kColumns[] = {
    {"ACCOUNT_TYPE", "string", 40, true},   {"ACCOUNT_NAME", "string", 200, true},
    {"ACCOUNT_DESC", "string", 400, false}, {"ACCOUNT_FILENAME", "string", 1200, true},
    {"ACCOUNT_VER", "string", 40, false},   {"CREATE_DATE", "dateTime", 0, false},
    {"AUTO_BACKUP", "i2", 0, false},        {"BACKUP_DATE", "dateTime", 0, false},
    {"ISUSE", "i2", 0, false},              {"STATUS", "string", 100, false},
    {"CONN_NAME", "string", 200, false},
};

// "yyyymmddThh:mm:sssss": seconds times 1000 plus milliseconds in five digits.
QString packetDate(const QDateTime &t)
{
    // 5 March 2024, 14:07:09.250 becomes "20240305T14:07:09250": the last five digits are 9 * 1000
    // + 250. The zero padding keeps the text at the 20 characters that parsePacketDate insists on.
    const QDate d = t.date();
    const QTime tm = t.time();
    return QString::asprintf("%04d%02d%02dT%02d:%02d:%05d", d.year(), d.month(), d.day(), tm.hour(), tm.minute(),
                             tm.second() * 1000 + tm.msec());
}

QDateTime parsePacketDate(const QString &text)
{
    // A missing attribute arrives as empty text and gives an invalid date here, which writeRow
    // leaves out again when saving.
    if (text.size() != 20 || text.at(8) != QLatin1Char('T'))
        return {};
    const QDate d(text.mid(0, 4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
    // The tail holds seconds and milliseconds together: "09250" is 9250, which splits into 9
    // seconds and 250 milliseconds.
    const int ms = text.mid(15, 5).toInt();
    const QTime tm(text.mid(9, 2).toInt(), text.mid(12, 2).toInt(), ms / 1000, ms % 1000);
    return QDateTime(d, tm);
}

void writeRow(QXmlStreamWriter &w, const AccountRow &r)
{
    w.writeStartElement(QStringLiteral("ROW"));
    auto text = [&w](const char *name, const QString &v) {
        // Empty values are left out, and readRow gets an empty string for an absent attribute, so
        // the round trip loses nothing.
        if (!v.isEmpty())
            w.writeAttribute(QLatin1String(name), v);
    };
    text("ACCOUNT_TYPE", r.accountType);
    text("ACCOUNT_NAME", r.accountName);
    text("ACCOUNT_DESC", r.accountDesc);
    text("ACCOUNT_FILENAME", r.accountFileName);
    text("ACCOUNT_VER", r.accountVer);
    if (r.createDate.isValid())
        text("CREATE_DATE", packetDate(r.createDate));
    text("AUTO_BACKUP", QString::number(r.autoBackup));
    if (r.backupDate.isValid())
        text("BACKUP_DATE", packetDate(r.backupDate));
    text("ISUSE", QString::number(r.isUse));
    text("STATUS", r.status);
    text("CONN_NAME", r.connName);
    w.writeEndElement();
}

AccountRow readRow(const QXmlStreamAttributes &a)
{
    AccountRow r;
    r.accountType = a.value(QStringLiteral("ACCOUNT_TYPE")).toString();
    r.accountName = a.value(QStringLiteral("ACCOUNT_NAME")).toString();
    r.accountDesc = a.value(QStringLiteral("ACCOUNT_DESC")).toString();
    r.accountFileName = a.value(QStringLiteral("ACCOUNT_FILENAME")).toString();
    r.accountVer = a.value(QStringLiteral("ACCOUNT_VER")).toString();
    r.createDate = parsePacketDate(a.value(QStringLiteral("CREATE_DATE")).toString());
    // toInt yields 0 for absent or non-numeric text, so a damaged flag reads as 0 instead of
    // failing the row.
    r.autoBackup = a.value(QStringLiteral("AUTO_BACKUP")).toInt();
    r.backupDate = parsePacketDate(a.value(QStringLiteral("BACKUP_DATE")).toString());
    r.isUse = a.hasAttribute(QStringLiteral("ISUSE")) ? a.value(QStringLiteral("ISUSE")).toInt() : 0;
    r.status = a.value(QStringLiteral("STATUS")).toString();
    r.connName = a.value(QStringLiteral("CONN_NAME")).toString();
    return r;
}
} // namespace

QByteArray AccountList::toXml(const std::vector<AccountRow> &rows)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (const Column &c : kColumns) {
        w.writeStartElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), QLatin1String(c.name));
        w.writeAttribute(QStringLiteral("fieldtype"), QLatin1String(c.type));
        if (c.required)
            w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        if (c.width > 0)
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(c.width));
        w.writeEndElement();
    }
    // Closes FIELDS, and the next call closes METADATA; ROWDATA must be its sibling inside
    // DATAPACKET, not its child.
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (const AccountRow &r : rows)
        writeRow(w, r);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

std::vector<AccountRow> AccountList::fromXml(const QByteArray &xml, QString *error)
{
    std::vector<AccountRow> rows;
    QXmlStreamReader r(xml);
    bool sawPacket = false;
    while (!r.atEnd()) {
        // The scan is flat: nesting is not checked beyond DATAPACKET having started earlier. Whole
        // names are compared, so ROWDATA is not taken for a ROW.
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QStringLiteral("DATAPACKET"))
            sawPacket = true;
        else if (r.name() == QStringLiteral("ROW") && sawPacket)
            rows.push_back(readRow(r.attributes()));
    }
    // A parse error takes precedence over a missing packet. On success *error is left untouched,
    // so the caller must pass in an empty string to tell the outcomes apart.
    if (r.hasError()) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(r.lineNumber()).arg(r.errorString());
    } else if (!sawPacket && error) {
        *error = QStringLiteral("no DATAPACKET element");
    }
    return rows;
}

AccountList AccountList::load(const QString &path, QString *problem)
{
    AccountList list;
    if (!QFileInfo::exists(path)) {
        // On a first start the empty list is written at once, so the file exists from then on.
        list.save(path);
        return list;
    }
    QFile file(path);
    QString error;
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
    } else {
        // The rows are assigned even when error gets set, so accounts read before the damage
        // survive into the recovery below.
        list.rows = fromXml(file.readAll(), &error);
        file.close();
    }
    if (error.isEmpty())
        return list;
    // Keep the damaged file for the administrator and carry on with what was readable.
    const QString aside = SafeFile::setAside(path);
    const QString text = QStringLiteral("%1 cannot be read (%2); kept as %3, %4 account(s) recovered")
                             .arg(path, error, aside.isEmpty() ? QStringLiteral("(rename failed)") : aside)
                             .arg(list.rows.size());
    ServerLog::write(text);
    if (problem)
        *problem = text;
    // The recovered rows are written only if the damaged file was moved away. After a failed
    // rename, saving would overwrite the sole copy of the original.
    if (!aside.isEmpty())
        list.save(path);
    return list;
}

bool AccountList::save(const QString &path, QString *error) const
{
    // The whole list is serialised on every save, so the file always reflects all rows, disabled
    // ones included.
    return SafeFile::write(path, toXml(rows), error);
}

int AccountList::indexOfName(const QString &name) const
{
    // The first match wins, so of two names differing only in case, such as "Main" and "MAIN", the
    // later row is never returned. An index stays valid only until rows are inserted or removed
    // before it.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].accountName.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

std::vector<const AccountRow *> AccountList::visibleRows(bool hideDisabled) const
{
    // The result points into rows, in list order, and copies nothing. Adding or removing rows can
    // leave these pointers dangling, so fetch them again after any change.
    std::vector<const AccountRow *> out;
    for (const AccountRow &r : rows) {
        if (!hideDisabled || r.isEnabled())
            out.push_back(&r);
    }
    return out;
}

} // namespace zelkor::server
