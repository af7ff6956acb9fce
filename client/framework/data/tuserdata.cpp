// One employee record.
#include "client/framework/data/tuserdata.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"

namespace zelkor::client {

namespace {
// Reads one employee from the database into the fields of TUserData. Three tables, one per member
// type, pair a column name with a pointer to the member that takes it, and LoadUser walks them
// over the row its query found. The record is cleared before the query, so a load never mixes two
// employees. The row arrives in DM->dtTemp, which TZKRParams fills as well, so the values are
// taken out before LoadUser returns.
struct TextField {
    const char *column;
    QString TUserData::*member;
};
struct IntField {
    const char *column;
    int TUserData::*member;
};
struct DoubleField {
    const char *column;
    double TUserData::*member;
};

// A new text column of UserInfo needs a member and an entry here, while the query already selects
// all columns of that table. A member without an entry keeps its cleared value after a load.
// DEPTNAME is the entry the query takes from DeptInfo.
const TextField kTexts[] = {
    {"USERNO", &TUserData::USERNO}, {"USERNAME", &TUserData::USERNAME}, {"USERPYM", &TUserData::USERPYM},
    {"USERSEX", &TUserData::USERSEX}, {"DEPTNAME", &TUserData::DEPTNAME}, {"USERDUTY", &TUserData::USERDUTY},
    {"USERNATION", &TUserData::USERNATION}, {"GRADUATESCHOOL", &TUserData::GRADUATESCHOOL},
    {"PROFESSION", &TUserData::PROFESSION}, {"USERDEGREE", &TUserData::USERDEGREE},
    {"TECHNICALTITLE", &TUserData::TECHNICALTITLE}, {"USERPOST", &TUserData::USERPOST},
    {"BIRTHDATE", &TUserData::BIRTHDATE}, {"BIRTHDAY", &TUserData::BIRTHDAY},
    {"CONTACTPHONE", &TUserData::CONTACTPHONE}, {"HOMEPHONE", &TUserData::HOMEPHONE},
    {"USERIDNO", &TUserData::USERIDNO}, {"USERQQ", &TUserData::USERQQ}, {"USEREMAIL", &TUserData::USEREMAIL},
    {"HOMEADDRESS", &TUserData::HOMEADDRESS}, {"NATIVEPLACE", &TUserData::NATIVEPLACE},
    {"COUNTRY", &TUserData::COUNTRY}, {"PROVINCE", &TUserData::PROVINCE}, {"CITY", &TUserData::CITY},
    {"MARRIAGESTATUS", &TUserData::MARRIAGESTATUS}, {"POLITICSSTATUS", &TUserData::POLITICSSTATUS},
    {"ENTRYDATE", &TUserData::ENTRYDATE}, {"DIMISSIONDATE", &TUserData::DIMISSIONDATE},
    {"HEALTHCONDITION", &TUserData::HEALTHCONDITION}, {"HEALTHNOTE", &TUserData::HEALTHNOTE},
    {"EXFIELD1", &TUserData::EXFIELD1}, {"EXFIELD2", &TUserData::EXFIELD2}, {"EXFIELD3", &TUserData::EXFIELD3},
    {"EXFIELD4", &TUserData::EXFIELD4}, {"EXFIELD5", &TUserData::EXFIELD5}, {"USERNOTE", &TUserData::USERNOTE},
    {"EVALUATION", &TUserData::EVALUATION}, {"FUTUREWORKPLAN", &TUserData::FUTUREWORKPLAN},
};
const IntField kInts[] = {
    {"USERID", &TUserData::USERID}, {"USERDEPT", &TUserData::USERDEPT}, {"USERTYPE", &TUserData::USERTYPE},
    {"USERPARENT", &TUserData::USERPARENT}, {"USERSTATE", &TUserData::USERSTATE},
};
const DoubleField kDoubles[] = {
    {"LEFTSIGHT", &TUserData::LEFTSIGHT}, {"RIGHTSIGHT", &TUserData::RIGHTSIGHT},
    {"USERHEIGHT", &TUserData::USERHEIGHT}, {"USERWEIGHT", &TUserData::USERWEIGHT},
};

// Dates come back as dates; the record keeps the column's text.
QString columnText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime t = value.toDateTime();
        // A time of 00:00 is taken to mean a plain date and is dropped; a value at 08:30 keeps its
        // time as 08:30:00.
        return t.time() == QTime(0, 0) ? t.date().toString(QStringLiteral("yyyy-MM-dd"))
                                       : t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString();
}
} // namespace

void TUserData::Clear()
{
    *this = TUserData();
    // A default-constructed record has USERID 0, so the mark for nobody must be set after the
    // assignment, which would overwrite it.
    USERID = -1;
}

bool TUserData::LoadUser(int userId)
{
    // The left join keeps an employee whose department has no DeptInfo row; his DEPTNAME is then
    // empty.
    const QString sql = QStringLiteral(" Select U.*, D.DeptName From UserInfo U Left Join DeptInfo D "
                                       "On U.USERDEPT = D.DEPTID  Where UserID =%1")
                            .arg(userId);
    Clear();
    data::MemTable *t = DM->dtTemp;
    if (!OpenTableBySQL(sql, t) || t->isEmpty())
        return false;
    t->first();
    // A column the result lacks gives an invalid QVariant, which the loops below turn into an
    // empty text or 0.
    const auto value = [t](const char *column) {
        return t->fieldIndex(QLatin1String(column)) >= 0 ? t->value(QLatin1String(column)) : QVariant();
    };
    for (const TextField &f : kTexts)
        this->*(f.member) = columnText(value(f.column));
    // NULL becomes 0 here, so a USERDEPT of 0 may mean that none is stored. USERID changes from -1
    // to the row's id in this loop.
    for (const IntField &f : kInts)
        this->*(f.member) = value(f.column).toInt();
    for (const DoubleField &f : kDoubles)
        this->*(f.member) = value(f.column).toDouble();
    return true;
}

} // namespace zelkor::client
