#pragma once
// TUserData: the client's copy of one employee (a USERINFO row) with the name
// of his department, as the employee picker hands it back.

#include <QString>

namespace zelkor::client {

class TUserData
{
public:
    int USERID = 0;  // -1: the record holds nobody
    QString USERNO, USERNAME, USERPYM, USERSEX;
    int USERDEPT = 0;
    QString DEPTNAME;
    QString USERDUTY, USERNATION, GRADUATESCHOOL, PROFESSION, USERDEGREE, TECHNICALTITLE, USERPOST;
    QString BIRTHDATE, BIRTHDAY;
    QString CONTACTPHONE, HOMEPHONE, USERIDNO, USERQQ, USEREMAIL, HOMEADDRESS, NATIVEPLACE, COUNTRY, PROVINCE, CITY,
        MARRIAGESTATUS, POLITICSSTATUS;
    QString ENTRYDATE, DIMISSIONDATE;
    QString HEALTHCONDITION, HEALTHNOTE;
    double LEFTSIGHT = 0, RIGHTSIGHT = 0, USERHEIGHT = 0, USERWEIGHT = 0;
    QString EXFIELD1, EXFIELD2, EXFIELD3, EXFIELD4, EXFIELD5, USERNOTE;
    int USERTYPE = 0, USERPARENT = 0, USERSTATE = 0;
    QString EVALUATION, FUTUREWORKPLAN;

    void Clear();
    void Assign(const TUserData &source) { *this = source; }
    // Loads the employee; a failed read or an unknown id clears the record.
    bool LoadUser(int userId);
};

} // namespace zelkor::client
