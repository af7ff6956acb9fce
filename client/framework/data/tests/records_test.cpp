// Settings, system parameters, the operation log and the operator's rights
// against the real server.
#include "client/framework/testing/clientfixture.h"

#include "client/framework/data/clienthome.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tlogdata.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/data/tuserdata.h"
#include "client/framework/data/tzkrparams.h"
#include "platform/rpc/rpcerror.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace records_test {

using namespace zelkor::client;
using zelkor::client::testing::ClientFixture;

// Drives the client's data classes and checks what they stored, partly by reading it back through
// the same classes and partly by SQL. The server tests build a ClientFixture, give up unless it is
// ok, and log in before they use a class. The two settings tests need no server and point the
// client home at a temporary directory instead. count() is the independent check: it reads into
// the shared DM->dtTemp, replacing what was there, and returns the first cell, or -1 when the read
// fails or brings no row, so a failed query can't pass for a count of 0.
int count(const QString &sql)
{
    if (!OpenTableBySQL(sql, DM->dtTemp) || DM->dtTemp->isEmpty())
        return -1;
    DM->dtTemp->first();
    return DM->dtTemp->value(0, 0).toInt();
}

TEST(TPubvars, FreshInstallationDefaultsAndAChineseRoundTrip)
{
    QTemporaryDir home;
    // The home is set before the settings object is made, so that loading and saving use the
    // temporary directory and not a real installation's file.
    SetClientHome(home.path());
    TPubvars vars;
    vars.LoadSettings();
    EXPECT_EQ(vars.AppServer, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(vars.Port, 9098);
    EXPECT_EQ(vars.AccountName, QStringLiteral("演示帐套"));
    EXPECT_EQ(vars.DefaultUserName, QStringLiteral("管理员"));
    EXPECT_EQ(vars.DBType, QStringLiteral("FireBird"));
    // The leading comma shows that the loopback address is appended after other text; what comes
    // before it is left open.
    EXPECT_TRUE(vars.AppServerList.endsWith(QStringLiteral(",127.0.0.1")));
    EXPECT_FALSE(QFile::exists(vars.IniFile));  // loading writes nothing

    vars.AccountName = QStringLiteral("分公司帐套");
    vars.DefaultUserName = QStringLiteral("张三");
    // The commas matter: INI readers such as QSettings take unquoted commas for a list, yet this
    // value has to come back as one string.
    vars.AppServerList = QStringLiteral("srv1,127.0.0.1,192.168.1.5");
    vars.SavePWD = true;
    vars.DefaultUserPwd = QStringLiteral("A1B2C3");
    vars.DBServer = QStringLiteral("db.example");
    vars.SaveSettings();
    // Writes a single key after the full save. The load below finds both this value and the saved
    // ones, so a single write must keep the rest of the file.
    vars.WriteSetting(QStringLiteral("SKIN"), QStringLiteral("DispStyle"), QStringLiteral("3"));

    // A second object holds nothing of the first, so the values below can only come from the file.
    TPubvars again;
    again.LoadSettings();
    EXPECT_EQ(again.AccountName, QStringLiteral("分公司帐套"));
    EXPECT_EQ(again.DefaultUserName, QStringLiteral("张三"));
    EXPECT_EQ(again.AppServerList, QStringLiteral("srv1,127.0.0.1,192.168.1.5"));
    EXPECT_TRUE(again.SavePWD);
    EXPECT_EQ(again.DefaultUserPwd, QStringLiteral("A1B2C3"));
    EXPECT_EQ(again.DBServer, QStringLiteral("db.example"));
    EXPECT_EQ(again.DispStyle, QStringLiteral("3"));
    QFile file(again.IniFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("分公司帐套")));  // readable UTF-8
    // The setting outlives this test, so it is cleared before the temporary directory goes at the
    // end of the scope.
    SetClientHome(QString());
}

TEST(TPubvars, AHandWrittenListAndABadPortReadSensibly)
{
    QTemporaryDir home;
    SetClientHome(home.path());
    QFile file(home.filePath(QStringLiteral("Pellard.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One case per key: an unquoted list, a port that is no number and must fall back to the
    // default 9098, and a flag written as 1.
    file.write("[LogParm]\nAppServerList=a,b,c\nPort=abc\nSavePWD=1\n");
    // Closing flushes QFile's buffer; without it LoadSettings could find an empty file.
    file.close();
    TPubvars vars;
    vars.LoadSettings();
    EXPECT_EQ(vars.AppServerList, QStringLiteral("a,b,c"));
    EXPECT_EQ(vars.Port, 9098);
    EXPECT_TRUE(vars.SavePWD);
    SetClientHome(QString());
}

TEST(TZKRParams, ReadWriteAndMissingParameters)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    TZKRParams params;
    EXPECT_EQ(params.GetParamInt(QStringLiteral("公告、待办、提醒事宜系统刷新间隔时间")), 60);
    EXPECT_EQ(params.GetParamInt(QStringLiteral("没有这个参数")), -1);
    EXPECT_EQ(params.GetParamStr(QStringLiteral("没有这个参数")), QString());
    // A missing name answers -1 without throwing, so the exception means that the parameter was
    // found and its text is not a number.
    EXPECT_THROW(params.GetParamInt(QStringLiteral("工作年计划主题格式化")), std::invalid_argument);

    // A name and a value with a quote are read as stored.
    const QString quoted = QStringLiteral("O'Neil的参数");
    f.execOnAccount(QStringLiteral("INSERT INTO SYSPARAMINFO (SYSPARAMNAME, SYSPARAMVALUE) VALUES ('O''Neil的参数', '值''一')"));
    EXPECT_EQ(params.GetParamStr(quoted), QStringLiteral("值'一"));
    f.execOnAccount(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = ' 42 ' WHERE SYSPARAMNAME = 'O''Neil的参数'"));
    // The same object answered with the old text a moment ago, so the value is read again for each
    // call; the blanks around 42 are ignored.
    EXPECT_EQ(params.GetParamInt(quoted), 42);

    params.LoadParam(QStringLiteral("菜单控制方式"));
    EXPECT_EQ(params.ParamName, QStringLiteral("菜单控制方式"));
    EXPECT_EQ(params.ParamValue, QStringLiteral("0"));
    // The object still holds the parameter loaded before, so this shows that a load that finds
    // nothing clears the name.
    params.LoadParam(QStringLiteral("没有这个参数"));
    EXPECT_TRUE(params.ParamName.isEmpty());

    f.server().core().stopPorts();
    // This name gave 42 above. With the server gone the answer is -1, the same as for a missing
    // parameter, so a caller can't tell the two apart.
    EXPECT_EQ(params.GetParamInt(quoted), -1);
}

TEST(TLogData, RowsWithQuotesAndRangesClearedAsText)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    TLogData log;
    QString result;
    log.AddLog(1, QStringLiteral("2024-05-01 10:00:00"), QStringLiteral("pc'1"), QStringLiteral("进入客户'信息"), result);
    EXPECT_EQ(result, QStringLiteral("0"));
    log.AddLog(1, QStringLiteral("2024-05-02 10:00:00"), QStringLiteral("pc"), QStringLiteral("退出"), result);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OPERLOGINFO WHERE OPERNOTE = '进入客户''信息' AND OPERDEV = 'pc''1'")), 1);

    // No time is both after 3 May and before the end of 1 May, so nothing is deleted, and an empty
    // range still counts as success.
    log.ClearLog(QStringLiteral("2024-05-03 00:00:00"), QStringLiteral("2024-05-01 23:59:59"), result);  // reversed
    EXPECT_EQ(result, QStringLiteral("0"));
    // The date prefix keeps log rows of other days out of the count.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OPERLOGINFO WHERE OPERTIME LIKE '2024-05-0%'")), 2);
    // Covers the row of 1 May at 10:00 and leaves the one of 2 May, hence a count of 1.
    log.ClearLog(QStringLiteral("2024-05-01 00:00:00"), QStringLiteral("2024-05-01 23:59:59"), result);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OPERLOGINFO WHERE OPERTIME LIKE '2024-05-0%'")), 1);

    f.server().core().stopPorts();
    // Failures come back through result and not as exceptions: ClearLog adds a text after "-1~",
    // AddLog answers a bare "-1".
    log.ClearLog(QStringLiteral("a"), QStringLiteral("b"), result);
    EXPECT_EQ(result, QStringLiteral("-1~清空日志出现异常！"));
    log.AddLog(1, QStringLiteral("t"), QStringLiteral("d"), QStringLiteral("n"), result);
    EXPECT_EQ(result, QStringLiteral("-1"));
}

TEST(TOperData, LoadsTheOperatorWithDepartmentAndRights)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    TOperData admin;
    ASSERT_TRUE(admin.LoadOperatorRights(1));
    EXPECT_EQ(admin.OperName, QStringLiteral("管理员"));
    EXPECT_EQ(admin.DeptID, 0);  // the administrator's employee has no department
    EXPECT_TRUE(admin.RightCodes.contains(QStringLiteral("9011")));
    // Codes and names are parallel lists, so an index into one must be valid in the other.
    EXPECT_EQ(admin.RightCodes.size(), admin.RightNames.size());
    EXPECT_TRUE(std::is_sorted(admin.RightCodes.begin(), admin.RightCodes.end()));

    TOperData nobody;
    EXPECT_FALSE(nobody.LoadOperatorRights(999));
    // -1 marks an object whose operator was not found.
    EXPECT_EQ(nobody.OperID, -1);
    EXPECT_TRUE(nobody.RightCodes.isEmpty());
}

TEST(TOperData, HasRightSeesGrantsAtOnceAndComparesExactText)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    EXPECT_EQ(OperData->OperID, 2);
    EXPECT_FALSE(OperData->HasRight(QStringLiteral("9011")));
    // The grant goes straight into the database, behind the client's back, so the next answer can
    // only be true if HasRight asks the server again.
    f.execOnAccount(QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (2, '9011')"));
    EXPECT_TRUE(OperData->HasRight(QStringLiteral("9011")));
    EXPECT_FALSE(OperData->HasRight(QStringLiteral(" 9011")));
}

// A check that cannot be made is no answer: the read's failure reaches the
// caller (the action's guard, which never says 无此权限 for it), and the
// operator and the rights read last stay.
TEST(TOperData, AFailedReadIsNoAnswerAndKeepsTheOperator)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // This call also brings the rights into memory, which the last check of the test relies on.
    ASSERT_TRUE(OperData->HasRight(QStringLiteral("1001")));
    f.server().core().stopPorts();
    EXPECT_THROW(OperData->HasRight(QStringLiteral("1001")), zelkor::rpc::RpcError);
    EXPECT_EQ(OperData->OperID, 1);
    EXPECT_EQ(OperData->OperName, QStringLiteral("管理员"));
    // Answers from the rights already loaded and needs no server, unlike HasRight.
    EXPECT_TRUE(OperData->HoldsLoadedRight(QStringLiteral("1001")));
}

TEST(TOperData, SavingSynchronisesRightsAndRoles)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    TOperData editor;
    // The operator is loaded first so that the save works on operator 2 and not on the one logged
    // in.
    ASSERT_TRUE(editor.LoadOperatorRights(2));
    // EditedRights is the complete wanted set, not an addition; after a save and a reload
    // DirectRights must equal it.
    editor.EditedRights = {QStringLiteral("2001"), QStringLiteral("3001")};
    editor.OperName = QStringLiteral("张三'丰");
    QString result;
    editor.SaveOperator(result);
    EXPECT_EQ(result, QStringLiteral("0"));
    ASSERT_TRUE(editor.LoadOperatorRights(2));
    EXPECT_EQ(editor.DirectRights, (QStringList{QStringLiteral("2001"), QStringLiteral("3001")}));
    EXPECT_EQ(editor.OperName, QStringLiteral("张三'丰"));

    // Stored are 2001 and 3001, wanted is 3001 alone, so the sync has to remove 2001 and keep the
    // other.
    editor.EditedRights = {QStringLiteral("3001")};
    // The roles are handed over as loaded, so that this sync asks for no change to them.
    editor.EditedRoles = editor.RoleIDs;
    editor.SyncOperatorRights(result);
    EXPECT_EQ(result, QStringLiteral("0"));
    editor.LoadOperatorRights(2);
    EXPECT_EQ(editor.DirectRights, QStringList{QStringLiteral("3001")});

    QString pwd;
    editor.SetOperatorPassword(2, QStringLiteral("AB'CD"), pwd);
    EXPECT_EQ(pwd, QStringLiteral("0"));
    // Deleting comes last because the steps above need the operator's row.
    editor.DeleteOperator(2, result);
    EXPECT_EQ(result, QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OPERINFO WHERE OPERID = 2")), 0);
}

} // namespace records_test

namespace records_test {

TEST(TUserData, LoadsAnEmployeeWithHisDepartmentOrClears)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (90, 'd90', '研发部')"));
    f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = 90, USERHEIGHT = 172.5, BIRTHDATE = '1990-03-04' "
                                   "WHERE USERID = 2"));
    TUserData user;
    // A fresh object has 0, while a failed load leaves -1, so the two states can be told apart.
    EXPECT_EQ(user.USERID, 0);
    ASSERT_TRUE(user.LoadUser(2));
    EXPECT_EQ(user.USERID, 2);
    EXPECT_EQ(user.USERNAME, QStringLiteral("张三"));
    EXPECT_EQ(user.USERDEPT, 90);
    // The name belongs to the department row 90, which the load finds through USERDEPT.
    EXPECT_EQ(user.DEPTNAME, QStringLiteral("研发部"));
    EXPECT_DOUBLE_EQ(user.USERHEIGHT, 172.5);
    EXPECT_EQ(user.BIRTHDATE, QStringLiteral("1990-03-04"));
    TUserData copy;
    copy.Assign(user);
    EXPECT_EQ(copy.DEPTNAME, QStringLiteral("研发部"));

    // The object still holds employee 2 here, so the checks below show that a failed load wipes
    // the old values.
    EXPECT_FALSE(user.LoadUser(999));
    EXPECT_EQ(user.USERID, -1);
    EXPECT_TRUE(user.USERNAME.isEmpty());
}

} // namespace records_test
